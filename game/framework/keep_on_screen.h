#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

class Camera;
class RectTransform;

// Slides mover along the camera's right until rect's world rectangle lies
// inside the screen with margin pixels to spare at each side (centred when it
// is wider than that). Returns false when nothing sensible can be done (rect
// behind the camera or degenerate). One call can land a little short under
// perspective: call it again to settle; moved tells whether it slid anything.
bool NudgeOnScreen(RectTransform* rect, Transform* mover, Camera* camera, float margin, bool* moved = nullptr);

// The camera the game's world is seen through (the rig's, else the main one).
Camera* WorldCamera();

// Keeps a world-space label (its own rectangle) inside the screen: a trainer
// at the screen's side still shows its whole line. It returns to its place
// first each frame, so it follows the camera without drifting.
class KeepOnScreen : public NVBehaviour {
 public:
  static constexpr float SCREEN_MARGIN = 8.0f;
  // After the camera and the facing have moved this frame.
  int executionOrder() const override { return 100; }
  void LateUpdate() override;

 private:
  bool _baseKnown = false;
  Vector3 _base;
};

}  // namespace cf
