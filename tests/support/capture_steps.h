#pragma once
// Playing the capture's timing game from a test: taps land where a thumb would
// (the middle of the screen, off every button) at a chosen cursor position.
#include <cmath>
#include <functional>

#include "content/session.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui.h"
#include "game/battle/battle_system.h"
#include "game/monsters/capture_bar.h"
#include "game/battle/menu_capture.h"
#include "game/battle/wild_battle_zone.h"
#include "game/flow/game.h"
#include "game/flow/menus.h"

namespace cf::testing {

inline WildBattleZone* CaptureZone() {
  BattleSystem* bs = BattleSystem::Instance();
  return bs ? dynamic_cast<WildBattleZone*>(bs->battleZone.get()) : nullptr;
}

inline MenuCapture* CapturePanel() {
  Game* g = NVBehaviour::GAME.get();
  return g && g->menuGame ? g->menuGame->menuCapture.get() : nullptr;
}

inline bool StepUntilTrue(content::GameSession& s, const std::function<bool()>& pred, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    if (pred()) return true;
    s.Step(1);
  }
  return pred();
}

// Steps until the zone aims (taps would be attempts).
inline bool WaitForAiming(content::GameSession& s, float seconds = 8) {
  return StepUntilTrue(
      s, [] { return CaptureZone() && CaptureZone()->captureMode(); }, seconds);
}

// A thumb on the screen's middle, where no button is: the stick's touch.
inline void TapScreen(content::GameSession& s) {
  const Vector2 p{Screen::width() * 0.5f, Screen::height() * 0.55f};
  s.InjectTouch(3, TouchPhase::Began, p);
  s.Step(1);
  s.InjectTouch(3, TouchPhase::Ended, p);
  s.Step(1);
}

// Waits for the cursor to be inside (hit) or outside (miss) the window, then taps.
inline bool TapWhen(content::GameSession& s, bool inside) {
  WildBattleZone* z = CaptureZone();
  if (!z || !z->captureBar()) return false;
  CaptureBar* bar = z->captureBar();
  // Clear of the window's edges: the touch lands a frame later, the cursor moves on meanwhile.
  auto clear = [&] {
    const float off = std::abs(bar->slider()->value() - 0.5f) - bar->windowWidth() * 0.5f;
    return bar->isMoving() && (inside ? off < -0.06f : off > 0.06f);
  };
  if (!StepUntilTrue(s, clear, 4)) return false;
  TapScreen(s);
  return true;
}

// A missed try, then the give-up button: the fight closes without a capture.
inline bool DeclineCapture(content::GameSession& s) {
  if (!WaitForAiming(s) || !TapWhen(s, false)) return false;
  MenuCapture* panel = CapturePanel();
  if (!panel || !ui::TapObject(s.world(), panel->butNoThank->gameObject())) return false;
  s.Step(3);
  return true;
}

}  // namespace cf::testing
