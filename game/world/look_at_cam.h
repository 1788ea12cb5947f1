#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

// Keeps its object facing the main camera (name plates, status widgets).
class LookAtCam : public NVBehaviour {
 public:
  // After every frame, once the camera has moved: forward points at the camera.
  void LateUpdate() override;
};

}  // namespace cf
