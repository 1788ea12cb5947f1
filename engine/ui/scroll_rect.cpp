/*
 * Scrolls the content by changing its anchored position, with all limits measured in the view's
 * local space. Drag handlers place the content directly; LateUpdate then derives a velocity from
 * how far it moved, lets it coast after release, corrects overshoot, reports movement and
 * refreshes the scroll bars. Bars also drive the content through listeners, and updatingBars_
 * keeps the two directions from feeding each other.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace cf {

namespace {
float Get(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetAxis(Vector2& v, int axis, float x) { (axis == 0 ? v.x : v.y) = x; }
}  // namespace

void ScrollRect::Awake() { RectTransform::Of(gameObject()); }

// Without a viewport the object's own rectangle is the view; Awake makes sure there is one.
RectTransform* ScrollRect::ViewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return gameObject()->GetComponent<RectTransform>();
}

ScrollRect::Box ScrollRect::ViewBounds() const {
  RectTransform* v = ViewRect();
  if (!v) return {};
  Rect r = v->rect();
  return {{r.x, r.y}, {r.xMax(), r.yMax()}};
}

// Measures the content's world corners in view space, so its scale and rotation count.
ScrollRect::Box ScrollRect::ContentBounds() const {
  RectTransform* c = content.get();
  RectTransform* v = ViewRect();
  if (!c || !v) return {};
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  // Starts inside out, so the first corner replaces both ends.
  Box b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (auto& w : corners) {
    Vector3 l = v->transform()->InverseTransformPoint(w);
    b.min = {std::min(b.min.x, l.x), std::min(b.min.y, l.y)};
    b.max = {std::max(b.max.x, l.x), std::max(b.max.y, l.y)};
  }
  // Content smaller than the view behaves as if it filled it, around its pivot.
  Box view = ViewBounds();
  // For a view 100 tall and content 60 tall with pivot 1, the excess of 40 all goes below and the
  // top stays put.
  Vector2 excess = view.size() - b.size();
  Vector2 pv = c->pivot();
  for (int a = 0; a < 2; ++a)
    if (Get(excess, a) > 0) {
      SetAxis(b.min, a, Get(b.min, a) - Get(excess, a) * Get(pv, a));
      SetAxis(b.max, a, Get(b.max, a) + Get(excess, a) * (1 - Get(pv, a)));
    }
  return b;
}

float ScrollRect::NormalizedPosition(int axis) const {
  Box view = ViewBounds(), c = ContentBounds();
  return NormalizedIn(view, c, axis);
}

// 0 means the lower or left edges meet, 1 the upper or right ones. With the view at 0 to 100 and
// the content at -50 to 250, 200 is hidden and the position is 50 / 200 = 0.25.
float ScrollRect::NormalizedIn(const Box& view, const Box& c, int axis) {
  float hidden = Get(c.size(), axis) - Get(view.size(), axis);
  // With nothing to scroll there is no range to divide by, so the answer is one end or the other.
  if (hidden <= 1e-4f) return Get(view.min, axis) > Get(c.min, axis) ? 1.0f : 0.0f;
  return (Get(view.min, axis) - Get(c.min, axis)) / hidden;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  SetNormalizedAxis(p.x, 0);
  SetNormalizedAxis(p.y, 1);
}

// The inverse of NormalizedIn: for 0.25 with 200 hidden and a view minimum of 0, the content's
// minimum goes to -50. The value is not clamped here.
void ScrollRect::SetNormalizedAxis(float v, int axis) {
  RectTransform* c = content.get();
  if (!c) return;
  Box view = ViewBounds(), cb = ContentBounds();
  float hidden = Get(cb.size(), axis) - Get(view.size(), axis);
  float targetMin = Get(view.min, axis) - v * hidden;
  float shift = targetMin - Get(cb.min, axis);
  // Returning here also leaves any velocity running; a real jump below clears it.
  if (std::fabs(shift) < 1e-4f) return;
  Vector2 a = c->anchoredPosition();
  SetAxis(a, axis, Get(a, axis) + shift);
  c->SetAnchoredPosition(a);
  velocity = {};
  UpdateScrollbars();
}

// Returns the correction to add after delta so that no gap opens inside the view. With the view at
// 0 to 100 and content at -50 to 250, a delta of 80 would put the minimum at 30, so the result is
// -30. Unrestricted movement returns before seen is filled.
Vector2 ScrollRect::CalculateOffset(Vector2 delta, Boxes* seen) const {
  Vector2 off;
  if (movementType == MovementType::Unrestricted) return off;
  Box view = ViewBounds(), c = ContentBounds();
  if (seen) *seen = {view, c, true};
  for (int a = 0; a < 2; ++a) {
    if (a == 0 ? !horizontal : !vertical) continue;
    float mn = Get(c.min, a) + Get(delta, a), mx = Get(c.max, a) + Get(delta, a);
    if (mn > Get(view.min, a))
      SetAxis(off, a, Get(view.min, a) - mn);
    else if (mx < Get(view.max, a))
      SetAxis(off, a, Get(view.max, a) - mx);
  }
  return off;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
  RectTransform* c = content.get();
  if (!c) return;
  Vector2 cur = c->anchoredPosition();
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p != cur) c->SetAnchoredPosition(p);
}

void ScrollRect::OnEnable() {
  Hook(horizontalScrollbar.get(), 0, hId_, hHooked_);
  Hook(verticalScrollbar.get(), 1, vId_, vHooked_);
  // Makes the first LateUpdate only record the position, so a move made while disabled yields
  // neither velocity nor an event.
  havePrev_ = false;
}

void ScrollRect::OnDisable() {
  Unhook(hId_, hHooked_);
  Unhook(vId_, vHooked_);
  dragging_ = false;
  velocity = {};
}

void ScrollRect::Hook(Scrollbar* bar, int axis, ListenerId& id, Ref<Scrollbar>& hooked) {
  // Drops the earlier listener first, so hooking again never leaves two registered through this
  // id.
  Unhook(id, hooked);
  if (!bar) return;
  // The listener holds a handle instead of a raw pointer, and does nothing once this object is
  // gone.
  Ref<ScrollRect> self(this);
  id = bar->onValueChanged.AddListener([self, axis](float v) {
    ScrollRect* s = self.get();
    if (!s || s->updatingBars_) return;
    s->SetNormalizedAxis(v, axis);
  });
  // Remembers the bar that holds the listener, since the public field may later name another one.
  hooked = bar;
}

void ScrollRect::Unhook(ListenerId& id, Ref<Scrollbar>& hooked) {
  if (Scrollbar* b = hooked.get()) b->onValueChanged.RemoveListener(id);
  hooked.reset();
  id = 0;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left || !content) return;
  RectTransform* v = ViewRect();
  pointerStart_ = v->ScreenToLocal(e.position);
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != PointerEventData::InputButton::Left || !content) return;
  RectTransform* v = ViewRect();
  // Measured in the view rather than the content, which moves under the pointer.
  Vector2 cursor = v->ScreenToLocal(e.position);
  // Works from the start of the drag instead of adding up steps, so clamping causes no drift: a
  // cursor going from 10 to 35 takes content from 100 to 125.
  Vector2 target = contentStart_ + (cursor - pointerStart_);
  Vector2 delta = target - content->anchoredPosition();
  Vector2 off = CalculateOffset(delta);
  SetContentAnchoredPosition(target + off);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  // The velocity is kept, for LateUpdate to coast on.
  dragging_ = false;
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  // Scroll bars linked after OnEnable are picked up here.
  if (horizontalScrollbar.get() != hHooked_.get()) Hook(horizontalScrollbar.get(), 0, hId_, hHooked_);
  if (verticalScrollbar.get() != vHooked_.get()) Hook(verticalScrollbar.get(), 1, vId_, vHooked_);
  const float dt = gameObject()->world().time().unscaledDeltaTime;
  Vector2 pos = c->anchoredPosition();
  Boxes still;  // the boxes of a look after which nothing moved
  if (dragging_) {
    if (havePrev_ && dt > 0) {
      Vector2 v = (pos - prevPosition_) / dt;
      // Smooths the speed over frames: at dt 0.02 the new sample has a weight of 0.2.
      velocity = Vector2::Lerp(velocity, v, dt * 10);
    }
  } else if (dt > 0) {
    if (inertia && velocity.sqrMagnitude() > 0) {
      // The rate is the share of speed left after one second, whatever the frame rate: 0.25 leaves
      // half after 0.5 seconds.
      float k = std::pow(decelerationRate, dt);
      velocity *= k;
      if (std::fabs(velocity.x) < 1) velocity.x = 0;
      if (std::fabs(velocity.y) < 1) velocity.y = 0;
      Vector2 step = velocity * dt;
      Vector2 off = CalculateOffset(step);
      // An axis that reached its limit stops, while the other may coast on.
      if (off.x != 0) velocity.x = 0;
      if (off.y != 0) velocity.y = 0;
      SetContentAnchoredPosition(pos + step + off);
    } else {
      velocity = {};
      // Even at rest the limits are checked, since the view or content may have been resized.
      Vector2 off = CalculateOffset({}, &still);
      if (off.x != 0 || off.y != 0) {
        SetContentAnchoredPosition(pos + off);
        still = {};
      }
    }
  }
  Vector2 now = c->anchoredPosition();
  if (havePrev_ && now != prevPosition_) {
    onValueChanged.Invoke(normalizedPosition());
    still = {};  // a listener may move anything
  }
  // Stores the position read before the listeners ran, so a move made by one of them is reported
  // in the next frame.
  prevPosition_ = now;
  havePrev_ = true;
  UpdateScrollbars(still.known ? &still : nullptr);
}

// Climbs from the view and from the content to the root, looking for either bar's handle.
bool ScrollRect::BarsMoveTheBoxes() const {
  const Transform* view = ViewRect() ? ViewRect()->transform() : nullptr;
  const Transform* moved = content ? content->transform() : nullptr;
  for (const Scrollbar* bar : {horizontalScrollbar.get(), verticalScrollbar.get()}) {
    const RectTransform* handle = bar ? bar->handleRect.get() : nullptr;
    if (!handle) continue;
    for (const Transform* start : {view, moved})
      for (const Transform* t = start; t; t = t->parent())
        if (t == handle->transform()) return true;
  }
  return false;
}

void ScrollRect::UpdateScrollbars(const Boxes* still) {
  if (!content) return;
  Box view, c;
  if (still) {
    view = still->view;
    c = still->content;
  } else {
    view = ViewBounds();
    c = ContentBounds();
  }
  // A bar moves its own handle only: unless the view or the content hangs
  // from a handle, the boxes seen above stay true while the bars move.
  const bool fresh = BarsMoveTheBoxes();
  // SetSize and the value change below may reach our own listener, which ignores them while this
  // is set.
  updatingBars_ = true;
  for (int a = 0; a < 2; ++a) {
    Scrollbar* bar = (a == 0 ? horizontalScrollbar : verticalScrollbar).get();
    if (!bar) continue;
    float cs = Get(c.size(), a);
    // The handle shows the visible share: a view of 100 over content of 400 gives 0.25.
    bar->SetSize(cs > 0 ? Mathf::Clamp01(Get(view.size(), a) / cs) : 1.0f);
    // Read after SetSize, so a fresh measurement includes the handle's change.
    bar->SetValueWithoutNotify(fresh ? NormalizedPosition(a) : NormalizedIn(view, c, a));
  }
  updatingBars_ = false;
}

}  // namespace cf
