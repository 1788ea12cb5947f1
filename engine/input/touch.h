#pragma once
#include "engine/core/math.h"

namespace cf {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger as seen by this frame. Positions are screen pixels with the
// origin at the bottom-left corner and y going up, the same space as UI
// positions on a screen-space canvas.
struct Touch {
  int fingerId = 0;
  Vector2 position;
  // Where the finger came down.
  Vector2 rawPosition;
  // Movement since the previous frame (zero on the frame it began).
  Vector2 deltaPosition;
  // Real seconds since the previous frame's snapshot.
  float deltaTime = 0;
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;

  bool ended() const { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }
};

}  // namespace cf
