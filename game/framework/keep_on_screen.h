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

// A world-space label placed against the camera (facing it, kept on screen).
// The camera brain poses the camera after every LateUpdate, so a label placed
// there would trail the camera by a frame in a fast move: labels join this
// list while enabled and are placed right after the brain, in `order` (facing
// before nudging), each frame.
class CameraLabel {
 public:
  virtual void PlaceForCamera() = 0;

 protected:
  ~CameraLabel() = default;
};
void AddCameraLabel(Component* owner, CameraLabel* label, int order);
void RemoveCameraLabel(CameraLabel* label);
constexpr int kFacingLabelOrder = 0;
constexpr int kNudgedLabelOrder = 100;

// Keeps a world-space label (its own rectangle) inside the screen: a trainer
// at the screen's side still shows its whole line. It returns to its place
// first each frame, so it follows the camera without drifting.
class KeepOnScreen : public NVBehaviour, public CameraLabel {
 public:
  static constexpr float SCREEN_MARGIN = 8.0f;
  void OnEnable() override { AddCameraLabel(this, this, kNudgedLabelOrder); }
  void OnDisable() override { RemoveCameraLabel(this); }
  // After the camera and the facing have moved this frame.
  void PlaceForCamera() override;

 private:
  bool _baseKnown = false;
  Vector3 _base;
};

}  // namespace cf
