/*
 * Turns the object towards the camera's position when there is one.
 */
#include "game/world/look_at_cam.h"

namespace cf {

void LookAtCam::PlaceForCamera() {
  if (Cam* c = CAM.get()) transform()->LookAt(c->transform()->position());
}

}  // namespace cf
