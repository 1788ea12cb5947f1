#pragma once
#include "game/framework/keep_on_screen.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

// Keeps its object facing the main camera (name plates, status widgets).
class LookAtCam : public NVBehaviour, public CameraLabel {
 public:
  void OnEnable() override { AddCameraLabel(this, this, kFacingLabelOrder); }
  void OnDisable() override { RemoveCameraLabel(this); }
  // Each frame, once the camera is posed: forward points at the camera.
  void PlaceForCamera() override;
};

}  // namespace cf
