#include "game/framework/keep_on_screen.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

namespace cf {

bool NudgeOnScreen(RectTransform* rect, Transform* mover, Camera* camera, float margin, bool* moved) {
  if (moved) *moved = false;
  if (!rect || !mover || !camera) return false;
  Vector3 corners[4], screen[4];
  rect->GetWorldCorners(corners);
  camera->WorldToScreenPoints(corners, screen, 4);
  float minX = 1e30f, maxX = -1e30f;
  for (const Vector3& sp : screen) {
    if (sp.z <= 0) return false;  // behind the camera
    minX = std::min(minX, sp.x);
    maxX = std::max(maxX, sp.x);
  }
  const float worldWidth = Vector3::Distance(corners[0], corners[3]);
  if (worldWidth <= 0 || maxX - minX <= 0) return false;
  const float screenW = static_cast<float>(camera->pixelWidth());
  float shift = 0;  // pixels to the right
  if (maxX - minX > screenW - 2 * margin)
    shift = screenW * 0.5f - (minX + maxX) * 0.5f;
  else if (minX < margin)
    shift = margin - minX;
  else if (maxX > screenW - margin)
    shift = screenW - margin - maxX;
  if (shift != 0) {
    const float worldPerPixel = worldWidth / (maxX - minX);
    mover->SetPosition(mover->position() + camera->transform()->right() * (shift * worldPerPixel));
    if (moved) *moved = true;
  }
  return true;
}

Camera* WorldCamera() {
  Cam* cam = NVBehaviour::CAM.get();
  return cam && cam->nvCamera ? cam->nvCamera.get() : Camera::main();
}

void KeepOnScreen::LateUpdate() {
  Camera* camera = WorldCamera();
  RectTransform* rt = RectTransform::Of(gameObject());
  if (!camera || !rt) return;
  if (!_baseKnown) {
    _base = transform()->localPosition();
    _baseKnown = true;
  }
  transform()->SetLocalPosition(_base);
  // A pass that moved nothing would be repeated exactly by the next one.
  bool moved = true;
  for (int i = 0; i < 3 && moved; ++i)
    if (!NudgeOnScreen(rt, transform(), camera, SCREEN_MARGIN, &moved)) break;
}

}  // namespace cf
