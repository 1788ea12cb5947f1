#pragma once
// What every part of the bot shares to read the screen and touch it. Each part
// touches with a finger of its own, so that a tap never lifts the stick or a
// held potion aim; the capture and the team menu never run together and share one.
#include "engine/core/engine.h"

namespace cf::content {

inline constexpr int kMenuFinger = 6;
inline constexpr int kCaptureFinger = kMenuFinger;
inline constexpr int kTapFinger = 7;
inline constexpr int kStickFinger = 8;
inline constexpr int kAimFinger = 9;

inline bool Shown(const GameObject* go) { return go && go->activeInHierarchy(); }
template <class T>
bool Shown(const Ref<T>& r) {
  return r && r->gameObject()->activeInHierarchy();
}

}  // namespace cf::content
