#include "game/framework/keep_on_screen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/ui/rect_transform.h"

namespace cf {

bool NudgeOnScreen(RectTransform* rect, Transform* mover, Camera* camera, float margin, bool* moved) {
  if (moved) *moved = false;
  if (!rect || !mover || !camera) return false;
  Vector3 corners[4], screen[4];
  Rect pixels;
  rect->GetWorldCorners(corners);
  camera->WorldToScreenPoints(corners, screen, 4, &pixels);
  float minX = 1e30f, maxX = -1e30f;
  for (const Vector3& sp : screen) {
    if (sp.z <= 0) return false;  // behind the camera
    minX = std::min(minX, sp.x);
    maxX = std::max(maxX, sp.x);
  }
  const float worldWidth = Vector3::Distance(corners[0], corners[3]);
  if (worldWidth <= 0 || maxX - minX <= 0) return false;
  // camera->pixelWidth(), from the rectangle the points were just made with.
  const float screenW = static_cast<float>(static_cast<int>(std::lround(pixels.width)));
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

namespace {

// The world's labels, placed by one render hook right after the camera brain.
class CameraLabels : public WorldModule {
 public:
  explicit CameraLabels(World& w) : world_(w) {
    hook_ = w.AddHook(
        FramePhase::Render, [this] { Place(); }, RenderModule::kCameraPosedHookOrder);
  }
  ~CameraLabels() override { world_.RemoveHook(hook_); }

  void Add(Component* owner, CameraLabel* label, int order) {
    Remove(label);
    // After every label of the same order: equal orders keep their joining order.
    auto at =
        std::upper_bound(labels_.begin(), labels_.end(), order, [](int o, const Entry& e) { return o < e.order; });
    labels_.insert(at, Entry{Ref<Component>(owner), label, order});
  }
  void Remove(CameraLabel* label) {
    labels_.erase(std::remove_if(labels_.begin(), labels_.end(), [&](const Entry& e) { return e.label == label; }),
                  labels_.end());
  }

 private:
  struct Entry {
    Ref<Component> owner;
    CameraLabel* label;
    int order;
  };
  void Place() {
    // A label may switch others off (or itself): walk a copy, skipping the gone.
    const auto labels = labels_;
    for (const Entry& e : labels) {
      Component* owner = e.owner.get();
      if (!owner || !owner->isActiveAndEnabled()) continue;
      world_.Guard("CameraLabel", [&] { e.label->PlaceForCamera(); });
    }
  }
  World& world_;
  World::HookId hook_ = 0;
  std::vector<Entry> labels_;
};

}  // namespace

void AddCameraLabel(Component* owner, CameraLabel* label, int order) {
  World::Current().Module<CameraLabels>().Add(owner, label, order);
}

void RemoveCameraLabel(CameraLabel* label) {
  if (auto* labels = World::Current().FindModule<CameraLabels>()) labels->Remove(label);
}

void KeepOnScreen::PlaceForCamera() {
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
