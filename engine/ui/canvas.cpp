/*
 * Fits root screen-space canvases to the screen and works out their scale factor. PlaceOnScreen
 * takes the factor from an enabled CanvasScaler, then sets transform and rect so the canvas covers
 * the screen at screen size divided by that factor. World structure versions and a transform stamp
 * tell it when cached lookups and the last placement still hold. Enabling a canvas registers it
 * with the event system before placing it.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace cf {

RectTransform* Canvas::rectTransform() const { return RectTransform::Of(gameObject()); }

// The walk up the parents is repeated only when the world's structure version changes, so callers
// can ask often.
bool Canvas::isRootCanvas() const {
  const std::uint64_t version = gameObject()->world().structureVersion();
  if (rootKnown_ && version == rootVersion_) return isRoot_;
  Transform* p = transform()->parent();
  isRoot_ = !p || !p->gameObject()->GetComponentInParent<Canvas>(true);
  rootVersion_ = version;
  rootKnown_ = true;
  return isRoot_;
}

Canvas* Canvas::rootCanvas() const {
  const Canvas* c = this;
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (auto* up = p->gameObject()->GetComponent<Canvas>()) c = up;
  return const_cast<Canvas*>(c);
}

void Canvas::Awake() { RectTransform::Of(gameObject()); }

void Canvas::OnEnable() {
  EventSystem::Of(gameObject()->world()).RegisterCanvas(this);
  UpdateScreenGeometry();
}

void Canvas::OnDisable() {
  if (auto* es = EventSystem::Find(gameObject()->world())) es->UnregisterCanvas(this);
}

void Canvas::UpdateScreenGeometry() {
  if (!isScreenSpace() || !isRootCanvas()) return;
  PlaceOnScreen(true);
}

Canvas::ScreenShape Canvas::ScreenShape::Now() { return {Screen::width(), Screen::height(), Screen::dpi()}; }

void Canvas::PlaceOnScreen(bool syncTree, const ScreenShape& shape) {
  if (!isScreenSpace()) return;
  const int width = shape.width, height = shape.height;
  const float dpi = shape.dpi;
  const std::uint64_t structure = gameObject()->world().structureVersion();
  if (!placedKnown_ || structure != placed_.structure) {
    scaler_ = gameObject()->GetComponent<CanvasScaler>();
    rect_ = rectTransform();
  }
  if (scaler_ && scaler_->enabled())
    scaleFactor = scaler_->ComputeScaleFactor({static_cast<float>(width), static_cast<float>(height)}, dpi);
  // The negated test also catches NaN, and keeps the division by scaleFactor below from dividing
  // by zero.
  if (!(scaleFactor > 0)) scaleFactor = 1.0f;
  RectTransform* rt = rect_;
  Transform* t = transform();
  const Vector2 screen{static_cast<float>(width), static_cast<float>(height)};
  const Vector2 size = screen / scaleFactor;
  const bool rectPlaced = rt->anchorMin() == Vector2{} && rt->anchorMax() == Vector2{} &&
                          rt->pivot() == Vector2{0.5f, 0.5f} && rt->sizeDelta() == size;
  // The transform stamp covers a move of the canvas or anything above it; the
  // structure version a reparent that could leave the stamp's sum the same.
  Placed now{structure, t->changeStamp(), shape, scaleFactor};
  if (!syncTree && rectPlaced && placedKnown_ && now == placed_) return;

  Vector3 parentScale = t->parent() ? t->parent()->lossyScale() : Vector3::one();
  // Cancels the parent's scale: a factor of 2 under a parent scaled 0.5 gives a local scale of 4,
  // so 2 overall. A parent axis of 0 leaves the factor as it is instead of giving infinity.
  auto div = [](float a, float b) { return b == 0 ? a : a / b; };
  Vector3 scale{div(scaleFactor, parentScale.x), div(scaleFactor, parentScale.y), div(scaleFactor, parentScale.z)};
  if (t->localScale() != scale) t->SetLocalScale(scale);
  if (t->rotation() != Quaternion::identity()) t->SetRotation(Quaternion::identity());
  Vector3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
  if (t->position() != centre) t->SetPosition(centre);

  if (rt->anchorMin() != Vector2{} || rt->anchorMax() != Vector2{}) rt->SetAnchors({}, {});
  if (rt->pivot() != Vector2{0.5f, 0.5f}) rt->SetPivot({0.5f, 0.5f});
  // A size change walks the whole tree itself (SetSizeDelta reshapes).
  if (rt->sizeDelta() != size)
    rt->SetSizeDelta(size);
  else if (syncTree)
    rt->SyncActiveTree();
  // Read again because the writes above can change the stamp; keeping the earlier one would make
  // the next call see a move and place everything again.
  now.stamp = t->changeStamp();
  placed_ = now;
  placedKnown_ = true;
}

void Canvas::ForceUpdateCanvases() {
  EventSystem& es = EventSystem::Of(World::Current());
  es.MarkLayoutDirty();
  es.UpdateLayout();
}

float CanvasScaler::Compute(Vector2 screen, float dpi) const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize: return scaleFactor;
    case ScaleMode::ConstantPhysicalSize: return dpi > 0 ? dpi / 96.0f : 1.0f;
    case ScaleMode::ScaleWithScreenSize: break;
  }
  // Keeps zero out of the divisions and logarithms below.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  const float rw = screen.x / referenceResolution.x, rh = screen.y / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(rw, rh);
    case ScreenMatchMode::Shrink: return std::max(rw, rh);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  const float m = Mathf::Clamp01(matchWidthOrHeight);
  const float lw = std::log2(rw), lh = std::log2(rh);
  // Blends in log space so that doubling and halving cancel: ratios 2 and 0.5 with m 0.5 have logs
  // 1 and -1, which meet at 0 and give 1, where a plain average would give 1.25.
  return std::exp2(lw + (lh - lw) * m);
}

}  // namespace cf
