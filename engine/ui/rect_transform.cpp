/*
 * Turns anchors, pivot and size into rectangles and keeps them in step with the Transform, which
 * can also be moved directly. Nothing is pushed when a transform moves: reads and setters compare
 * its local position and anchor reference with the values of the last sync, then correct whichever
 * side is stale. Changes of shape go through Reshape, which syncs the subtree on both sides of the
 * change. World-space reads first sync the chain of parent rectangles from the top down, because a
 * stale ancestor would shift everything below it.
 */
#include <cmath>
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace cf {

// Tries the pointer kept on the transform before the slower component search, and adds a component
// only when both find nothing. A null object gives null.
RectTransform* RectTransform::Of(GameObject* go) {
  if (!go) return nullptr;
  if (RectTransform* rt = Beside(go->transform())) return rt;
  if (auto* rt = go->GetComponent<RectTransform>()) return rt;
  return go->AddComponent<RectTransform>();
}

// The first RectTransform attached registers itself; a later one does not replace it.
void RectTransform::Attached() {
  if (Transform* t = transform(); t && !t->uiRect()) t->SetUiRect(this);
}

RectTransform* RectTransform::Beside(const Transform* t) {
  return t ? static_cast<RectTransform*>(t->uiRect()) : nullptr;
}

RectTransform* RectTransform::parentRect() const {
  Transform* t = transform();
  if (!t || !t->parent()) return nullptr;
  return Beside(t->parent());
}

Rect RectTransform::ParentRect() const {
  if (RectTransform* p = parentRect()) return p->rect();
  return Rect{};
}

Vector2 RectTransform::size() const {
  Rect r = rect();
  return {r.width, r.height};
}

Rect RectTransform::rect() const { return RectIn(ParentRect()); }

// The size depends on the parent's size but not on any position, so it needs no sync. With a
// parent 800 wide, anchors 0.25 to 0.75 and a size delta of -20, the width is 400 - 20 = 380, and
// a pivot of 0.5 puts x at -190. When the anchors coincide, the size is just sizeDelta_.
Rect RectTransform::RectIn(Rect pr) const {
  Vector2 s{pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  return Rect{-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 RectTransform::AnchorReference() const { return AnchorReferenceIn(ParentRect()); }

Vector2 RectTransform::AnchorReferenceIn(Rect pr) const {
  Vector2 mn{pr.x + anchorMin_.x * pr.width, pr.y + anchorMin_.y * pr.height};
  Vector2 mx{pr.x + anchorMax_.x * pr.width, pr.y + anchorMax_.y * pr.height};
  return {mn.x + (mx.x - mn.x) * pivot_.x, mn.y + (mx.y - mn.y) * pivot_.y};
}

void RectTransform::Sync() const { SyncIn(ParentRect()); }

// Being const, this changes only the mutable cache and the Transform. With reference 100 and
// anchored 20, local is 120; if the reference becomes 150, the object moves to 170. If instead
// something moved it to 130, anchored becomes 30. When both changed, the new position is kept and
// measured from the new reference.
void RectTransform::SyncIn(Rect parent) const {
  Transform* t = transform();
  if (!t) return;
  Vector3 lp = t->localPosition();
  Vector2 local{lp.x, lp.y};
  Vector2 ref = AnchorReferenceIn(parent);
  if (!synced_ || local != syncedLocal_) {
    // First look, or something moved the transform: the transform wins.
    anchored_ = local - ref;
    synced_ = true;
  } else if (ref != syncedRef_) {
    // The parent rectangle changed: follow the anchors.
    local = ref + anchored_;
    t->SetLocalPosition({local.x, local.y, lp.z});
  }
  syncedLocal_ = local;
  syncedRef_ = ref;
}

void RectTransform::SyncTree() { SyncTreeIn(ParentRect(), false); }

void RectTransform::SyncActiveTree() { SyncTreeIn(ParentRect(), true); }

// Goes parent first, handing its own rectangle down. A child without a RectTransform ends the walk
// on that branch, so rectangles below it are not reached.
void RectTransform::SyncTreeIn(Rect parent, bool activeOnly) {
  SyncIn(parent);
  Transform* t = transform();
  if (!t) return;
  const Rect mine = RectIn(parent);
  for (Transform* c : t->children())
    if (RectTransform* rt = Beside(c); rt && (!activeOnly || c->gameObject()->activeInHierarchy()))
      rt->SyncTreeIn(mine, activeOnly);
}

template <typename Fn>
void RectTransform::Reshape(Fn&& fn) {
  // Settles direct transform moves against the old shape. Without this, the second sync would
  // measure them from the new reference and the object would not follow its anchors.
  SyncTree();
  fn();
  SyncTree();
}

Vector2 RectTransform::anchoredPosition() const {
  Sync();
  return anchored_;
}

Vector3 RectTransform::anchoredPosition3D() const {
  Vector2 a = anchoredPosition();
  return {a.x, a.y, transform() ? transform()->localPosition().z : 0.0f};
}

// Sync comes first so that syncedRef_ is current when the local position is built from it.
void RectTransform::SetAnchoredPosition(Vector2 v) {
  Sync();
  anchored_ = v;
  Vector2 local = syncedRef_ + v;
  if (Transform* t = transform()) t->SetLocalPosition({local.x, local.y, t->localPosition().z});
  // Recorded so the next Sync does not mistake this write for an outside move, which would stop
  // the object following a reference that changed in the meantime.
  syncedLocal_ = local;
}

void RectTransform::SetAnchorMin(Vector2 v) {
  Reshape([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(Vector2 v) {
  Reshape([&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(Vector2 mn, Vector2 mx) {
  Reshape([&] {
    anchorMin_ = mn;
    anchorMax_ = mx;
  });
}
void RectTransform::SetPivot(Vector2 v) {
  Reshape([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(Vector2 v) {
  Reshape([&] { sizeDelta_ = v; });
}

Vector2 RectTransform::offsetMin() const {
  Vector2 a = anchoredPosition();
  return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
  Vector2 a = anchoredPosition();
  return {a.x + sizeDelta_.x * (1 - pivot_.x), a.y + sizeDelta_.y * (1 - pivot_.y)};
}

// Moves the lower-left corner and leaves the upper-right one in place. With anchored 0, size delta
// 100 and pivot 0.5, the offsets are -50 and 50; setting the minimum to -30 gives off 20, size 80
// and anchored 10, so the maximum is still 10 + 40 = 50.
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 off = v - offsetMin();
  Vector2 a = anchoredPosition();
  SetSizeDelta(sizeDelta_ - off);
  SetAnchoredPosition({a.x + off.x * (1 - pivot_.x), a.y + off.y * (1 - pivot_.y)});
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 off = v - offsetMax();
  Vector2 a = anchoredPosition();
  SetSizeDelta(sizeDelta_ + off);
  SetAnchoredPosition({a.x + off.x * pivot_.x, a.y + off.y * pivot_.y});
}

void RectTransform::Stretch(Vector2 insetMin, Vector2 insetMax) {
  SetAnchors({0, 0}, {1, 1});
  SetOffsetMin(insetMin);
  // Negated because a positive offsetMax reaches beyond the parent. Insets of 10 on both sides of
  // an 800 wide parent leave a width of 780.
  SetOffsetMax(-insetMax);
}

// Solves the size formula of RectIn for sizeDelta_: for a width of 380 in an 800 wide parent with
// anchors 0.25 to 0.75, the delta is -20. The result holds for the parent's present size.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float s) {
  int i = static_cast<int>(axis);
  Rect pr = ParentRect();
  float parentSize = i == 0 ? pr.width : pr.height;
  Vector2 d = sizeDelta_;
  if (i == 0)
    d.x = s - parentSize * (anchorMax_.x - anchorMin_.x);
  else
    d.y = s - parentSize * (anchorMax_.y - anchorMin_.y);
  SetSizeDelta(d);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float s) {
  const bool vertical = edge == Edge::Top || edge == Edge::Bottom;
  const bool end = edge == Edge::Top || edge == Edge::Right;
  const float anchor = end ? 1.0f : 0.0f;
  Vector2 mn = anchorMin_, mx = anchorMax_, d = sizeDelta_;
  Vector2 a = anchoredPosition();
  float& amn = vertical ? mn.y : mn.x;
  float& amx = vertical ? mx.y : mx.x;
  // With both anchors on the edge, the parent's size drops out on this axis and the delta is the
  // size itself. The other axis keeps its values.
  amn = amx = anchor;
  (vertical ? d.y : d.x) = s;
  // The inset is measured to the near side, while the anchored position is that of the pivot. For
  // Top with inset 10, size 50 and pivot 0.5, a.y is -10 - 25 = -35.
  float p = vertical ? pivot_.y : pivot_.x;
  (vertical ? a.y : a.x) = end ? -inset - s * (1 - p) : inset + s * p;
  Reshape([&] {
    anchorMin_ = mn;
    anchorMax_ = mx;
    sizeDelta_ = d;
  });
  SetAnchoredPosition(a);
}

namespace {
void CornersOf(Rect r, Vector3 out[4]) {
  out[0] = {r.x, r.y, 0};
  out[1] = {r.x, r.yMax(), 0};
  out[2] = {r.xMax(), r.yMax(), 0};
  out[3] = {r.xMax(), r.y, 0};
}
}  // namespace

void RectTransform::GetLocalCorners(Vector3 out[4]) const { CornersOf(rect(), out); }

// Each rectangle is worked out once on the way down, not again from the root for every level.
Rect RectTransform::SyncChain() const {
  const RectTransform* p = parentRect();
  // Recursion ends at the first ancestor whose parent has no RectTransform; that one is laid out
  // against a default Rect.
  const Rect parent = p ? p->SyncChain() : Rect{};
  SyncIn(parent);
  return RectIn(parent);
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  // The sync must happen before the loop below, which reads the local positions it may correct.
  CornersOf(SyncChain(), out);
  // Transform::TransformPoint for the four at once: one walk up the chain, the same arithmetic.
  for (const Transform* t = transform(); t; t = t->parent()) {
    const Quaternion r = t->localRotation();
    const Vector3 s = t->localScale(), p = t->localPosition();
    for (int i = 0; i < 4; ++i) out[i] = r * Vector3::Scale(s, out[i]) + p;
  }
}

// The result is axis-aligned, so a rotated rectangle yields a box larger than itself.
Rect RectTransform::screenRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::screenCenter() const { return screenRect().center(); }

Vector3 RectTransform::position() const {
  (void)SyncChain();
  return transform() ? transform()->position() : Vector3{};
}

// Ancestors are synced first because the world point is converted through them. The next sync sees
// the moved transform and derives anchored_ from it.
void RectTransform::SetPosition(Vector3 p) {
  (void)SyncChain();
  if (Transform* t = transform()) t->SetPosition(p);
}

Vector2 RectTransform::ScreenToLocal(Vector2 screenPoint) const {
  (void)SyncChain();
  Transform* t = transform();
  if (!t) return screenPoint;
  // Uses the object's own z, so the point starts at the depth of its pivot.
  Vector3 l = t->InverseTransformPoint({screenPoint.x, screenPoint.y, t->position().z});
  return {l.x, l.y};
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
  // A rectangle scaled flat covers no pixel (a button at scale 0 is hidden).
  if (Transform* t = transform()) {
    Vector3 s = t->lossyScale();
    if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f) return false;
  }
  Rect r = rect();
  Vector2 l = ScreenToLocal(screenPoint);
  // All four edges count as inside, so two touching rectangles both contain a point on their
  // shared edge.
  return l.x >= r.x && l.x <= r.xMax() && l.y >= r.y && l.y <= r.yMax();
}

namespace RectTransformUtility {
// Fails only for a null rect, and then leaves localPoint untouched.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, Vector2& localPoint) {
  if (!rect) return false;
  localPoint = rect->ScreenToLocal(screenPoint);
  return true;
}
bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint) {
  return rect && rect->ContainsScreenPoint(screenPoint);
}
}  // namespace RectTransformUtility

}  // namespace cf
