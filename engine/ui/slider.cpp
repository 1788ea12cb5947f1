/*
 * Keeps the values of two draggable controls and places their parts by setting anchors as
 * fractions of the parent. In both, pointer input is converted to a value and passed to Set, which
 * limits it, stops if nothing changed, then stores it, moves the visuals and notifies listeners. A
 * grab offset taken when the handle is caught is subtracted during the drag, so the handle keeps
 * its place under the pointer.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace cf {

namespace {
float Get(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetAxis(Vector2& v, int axis, float x) { (axis == 0 ? v.x : v.y) = x; }
}  // namespace

// ---- Slider ------------------------------------------------------------------

float Slider::ClampValue(float v) const {
  // Sorting the two ends lets min_ lie above max_: with min 10 and max 0, an input of 12 becomes
  // 10.
  v = Mathf::Clamp(v, std::min(min_, max_), std::max(min_, max_));
  if (whole_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  float c = ClampValue(v);
  // Compared after clamping, so dragging on past an end does not notify again. Since value_ is
  // stored before Invoke, a listener that sets the same value back returns here instead of
  // recursing.
  if (c == value_) return;
  value_ = c;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float v) {
  min_ = v;
  Set(value_, true);
  // Needed even if Set returned early, because the same value can sit elsewhere in the new range:
  // 5 in 0..10 is at 0.5, but in 0..20 at 0.25.
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
  whole_ = on;
  Set(value_, true);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // An empty range has no meaningful position, so it reports 0 rather than dividing by a width
  // near zero.
  if (Mathf::Approximately(min_, max_)) return 0;
  return Mathf::InverseLerp(min_, max_, value_);
}

void Slider::SetNormalizedValue(float v) { SetValue(min_ + (max_ - min_) * Mathf::Clamp01(v)); }

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Assigned directly instead of through Set, so enabling the slider does not run onValueChanged.
  value_ = ClampValue(value_);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const int a = axis();
  if (RectTransform* fill = fillRect.get()) {
    Vector2 mn{0, 0}, mx{1, 1};
    auto* img = fill->gameObject()->GetComponent<Image>();
    if (img && img->type == Image::Type::Filled) {
      img->SetFillAmount(n);
    } else if (reversed()) {
      // The fill grows from the far end: at 0.25 it spans anchors 0.75 to 1.
      SetAxis(mn, a, 1 - n);
    } else {
      SetAxis(mx, a, n);
    }
    if (fill->anchorMin() != mn || fill->anchorMax() != mx) fill->SetAnchors(mn, mx);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 mn{0, 0}, mx{1, 1};
    float p = reversed() ? 1 - n : n;
    // Both anchors meet at one point along the axis and stay at 0 and 1 across it.
    SetAxis(mn, a, p);
    SetAxis(mx, a, p);
    if (handle->anchorMin() != mn || handle->anchorMax() != mx) handle->SetAnchors(mn, mx);
  }
}

// The handle's parent comes first because the handle's anchors are fractions of that rectangle, so
// a pointer position within it maps straight to a value. With neither parent the result is null
// and UpdateDrag does nothing.
RectTransform* Slider::ClickRect() const {
  if (RectTransform* h = handleRect.get())
    if (RectTransform* p = h->parentRect()) return p;
  if (RectTransform* f = fillRect.get())
    if (RectTransform* p = f->parentRect()) return p;
  return nullptr;
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
  // Reset on each left press, so a press beside the handle brings the value right to the pointer.
  offset_ = {};
  RectTransform* h = handleRect.get();
  if (h && h->ContainsScreenPoint(e.position)) {
    // Grabbing the handle off-centre must not make it jump.
    Vector2 l = h->ScreenToLocal(e.position);
    Rect r = h->rect();
    offset_ = l - r.center();
  } else {
    UpdateDrag(e);
  }
}

void Slider::OnDrag(PointerEventData& e) {
  if (!IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
  UpdateDrag(e);
}

void Slider::UpdateDrag(PointerEventData& e) {
  RectTransform* click = ClickRect();
  if (!click) return;
  const int a = axis();
  Rect r = click->rect();
  float span = a == 0 ? r.width : r.height;
  if (span <= 0) return;
  Vector2 l = click->ScreenToLocal(e.position) - offset_;
  // With a width of 200 and r.x at -100, a local x of -50 gives (-50 + 100) / 200 = 0.25, or 0.75
  // when reversed.
  float v = Mathf::Clamp01((Get(l, a) - (a == 0 ? r.x : r.y)) / span);
  SetNormalizedValue(reversed() ? 1 - v : v);
}

// ---- Scrollbar ------------------------------------------------------------------

void Scrollbar::Set(float v, bool notify) {
  v = Mathf::Clamp01(v);
  // Five steps lie 0.25 apart: 0.6 becomes round(2.4) / 4 = 0.5. One step is excluded, as it would
  // divide by zero.
  if (numberOfSteps > 1) v = std::round(v * (numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Scrollbar::SetSize(float s) {
  s = Mathf::Clamp01(s);
  if (s == size_) return;
  size_ = s;
  UpdateVisuals();
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

RectTransform* Scrollbar::Container() const {
  RectTransform* h = handleRect.get();
  return h ? h->parentRect() : nullptr;
}

void Scrollbar::UpdateVisuals() {
  RectTransform* h = handleRect.get();
  if (!h) return;
  const int a = axis();
  Vector2 mn{0, 0}, mx{1, 1};
  // The handle takes up size_ of the track, so the value only covers the rest. Value 0.25 with
  // size 0.2 gives 0.2, hence anchors 0.2 to 0.4, or 0.6 to 0.8 when reversed.
  float movement = value_ * (1 - size_);
  if (reversed()) {
    SetAxis(mn, a, 1 - movement - size_);
    SetAxis(mx, a, 1 - movement);
  } else {
    SetAxis(mn, a, movement);
    SetAxis(mx, a, movement + size_);
  }
  if (h->anchorMin() != mn || h->anchorMax() != mx) h->SetAnchors(mn, mx);
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
  RectTransform* h = handleRect.get();
  if (!h || h->ContainsScreenPoint(e.position)) return;
  // Which side of the handle the press is on, in the direction of growing value.
  Vector2 l = h->ScreenToLocal(e.position);
  float side = Get(l, axis()) < Get(h->rect().center(), axis()) ? -1.0f : 1.0f;
  if (reversed()) side = -side;
  // Set clamps the result, so a page past either end stops there.
  SetValue(value_ + side * size_);
}

void Scrollbar::OnBeginDrag(PointerEventData& e) {
  dragFromHandle_ = false;
  offset_ = {};
  if (!IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
  RectTransform* h = handleRect.get();
  // Tested at the press position, since the pointer may have left that spot by the time the drag
  // begins.
  if (h && h->ContainsScreenPoint(e.pressPosition)) {
    Vector2 l = h->ScreenToLocal(e.pressPosition);
    offset_ = l - h->rect().center();
    dragFromHandle_ = true;
  }
}

void Scrollbar::OnDrag(PointerEventData& e) {
  if (!IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
  RectTransform* c = Container();
  RectTransform* h = handleRect.get();
  if (!c || !h) return;
  const int a = axis();
  Rect cr = c->rect();
  Vector2 cursor = c->ScreenToLocal(e.position) - offset_;
  // Handle's lower corner relative to the container's lower corner.
  float corner = Get(cursor, a) - (a == 0 ? cr.x : cr.y) - Get(h->size(), a) * 0.5f;
  // Travel left to the handle: a 200 wide container with size 0.2 leaves 160, so a corner at 40
  // means 0.25. A handle of size 1 leaves none, and the drag is ignored.
  float remaining = (a == 0 ? cr.width : cr.height) * (1 - size_);
  if (remaining <= 0) return;
  float v = corner / remaining;
  SetValue(reversed() ? 1 - v : v);
}

}  // namespace cf
