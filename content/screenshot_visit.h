#pragma once
#include <optional>
#include <string>

#include "engine/core/math.h"

namespace cf::content {

class GameSession;

// Takes a freshly booted game to one spot of one map, for screenshots of the
// world (each map's corners): a starter, play, the map, the avatar set down
// there. It calls the game directly, so it is for pictures only, never for a
// recorded or replayed run.
class ScreenshotVisit {
 public:
  ScreenshotVisit(std::string map, Vector3 at) : map_(std::move(map)), at_(at) {}
  // "Map2:-30:28" -> Map2 at (-30, 0, 28); nothing for another form.
  static std::optional<ScreenshotVisit> Parse(const std::string& text);
  // Call before each frame; true once the avatar stands there.
  bool Step(GameSession& session);

 private:
  std::string map_;
  Vector3 at_;
  bool asked_ = false, placed_ = false;
};

}  // namespace cf::content
