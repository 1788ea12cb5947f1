#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace cf {
class GameObject;
namespace content {
class GameSession;

// A player that never tires. It looks at the game the way a person looks at
// the screen (what is shown, where things are) and acts only through touches
// injected into the session: taps on buttons found by UI hit tests, and drags
// of the floating joystick. It never calls a game method.
class AutoplayBot {
 public:
  explicit AutoplayBot(std::uint64_t seed);
  // Decides and injects this frame's input; call once before each Tick.
  void Step(GameSession& session);

  const std::string& activity() const { return activity_; }
  long taps() const { return taps_; }
  long drags() const { return drags_; }

 private:
  bool TapIfShown(GameSession& s, const GameObject* go);
  void Walk(GameSession& s, Vector2 screenDirection);
  void ReleaseStick(GameSession& s);
  Vector2 ChooseDirection(GameSession& s);

  Rng rng_;
  std::string activity_ = "start";
  int cooldown_ = 0;       // frames to wait after a tap
  bool stickDown_ = false;
  Vector2 stickOrigin_;
  Vector2 stickDir_;
  int stickFrames_ = 0;
  int wanderFrames_ = 0;
  Vector2 wanderDir_{0, 1};
  long taps_ = 0, drags_ = 0;
};

}  // namespace content
}  // namespace cf
