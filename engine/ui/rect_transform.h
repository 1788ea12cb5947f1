#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cf {

class GameObject;

// The rectangle of a UI object, kept next to its Transform.
//
// The Transform stays the truth for where the object is: on a screen-space
// canvas the canvas root sits at the screen centre scaled by its scale factor,
// so a UI object's transform position is the screen pixel position of its
// pivot (origin bottom-left), and tweens that move transform.position.x / .y
// move UI in screen pixels. The anchors, pivot and size describe the rectangle
// around that pivot in the parent's rectangle:
//
//   anchor reference = lerp(parent point at anchorMin, parent point at anchorMax, pivot)
//   localPosition.xy = anchor reference + anchoredPosition
//   rect size        = parent size * (anchorMax - anchorMin) + sizeDelta
//
// When the parent rectangle changes size, anchoredPosition is kept (the object
// follows its anchors); when something moves the transform directly,
// anchoredPosition follows the transform. Units are canvas units (reference
// pixels); world values are screen pixels.
class RectTransform : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left, Right, Top, Bottom };

  // The object's RectTransform, added when missing (UI components require one).
  static RectTransform* Of(GameObject* go);

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  Vector2 anchoredPosition() const;
  Vector3 anchoredPosition3D() const;
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 v);
  void SetSizeDelta(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  // Offsets of the lower-left and upper-right corners from their anchors.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // Stretches to the parent's rectangle with these insets (left, bottom) and (right, top).
  void Stretch(Vector2 insetMin = {}, Vector2 insetMax = {});

  // The rectangle in local space: its origin is the pivot.
  Rect rect() const;
  Vector2 size() const;
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // Corners in local / world (screen pixel) space: bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(Vector3 out[4]) const;
  void GetWorldCorners(Vector3 out[4]) const;
  // Screen-space bounds of the world corners.
  Rect screenRect() const;
  Vector2 screenCenter() const;
  // The pivot's world (screen pixel) position: the transform's position.
  Vector3 position() const;
  void SetPosition(Vector3 p);

  // Screen point -> this rectangle's local space (origin at the pivot).
  Vector2 ScreenToLocal(Vector2 screenPoint) const;
  bool ContainsScreenPoint(Vector2 screenPoint) const;

  // Parent's RectTransform, or nullptr when the parent has none (or there is no parent).
  RectTransform* parentRect() const;

  // Makes the Transform and anchoredPosition agree for this object and its
  // descendants (run after a parent resized). Cheap when nothing changed.
  void SyncTree();
  // The same for the active part of the tree only: the per-frame layout pass.
  // An inactive subtree catches up when it is activated (that bumps the
  // hierarchy version, which brings the pass back), or on its first read.
  void SyncActiveTree();

  // The RectTransform kept beside t, if any (no component search).
  static RectTransform* Beside(const Transform* t);

 protected:
  void Attached() override;

 private:
  Rect ParentRect() const;
  Vector2 AnchorReference() const;
  void Sync() const;
  // The same, given the parent's rectangle: a tree walk passes it down
  // instead of climbing to the root again for every node.
  Rect RectIn(Rect parent) const;
  Vector2 AnchorReferenceIn(Rect parent) const;
  void SyncIn(Rect parent) const;
  void SyncTreeIn(Rect parent, bool activeOnly);
  // Brings every rectangle from the topmost down to this one up to date; this one's rectangle.
  Rect SyncChain() const;
  // Syncs this subtree before and after a change to the rectangle's shape.
  template <typename Fn>
  void Reshape(Fn&& fn);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100.0f, 100.0f};
  mutable Vector2 anchored_;
  mutable Vector2 syncedLocal_;
  mutable Vector2 syncedRef_;
  mutable bool synced_ = false;
};

namespace RectTransformUtility {
// Screen point -> local point of rect; false when the point cannot be mapped.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, Vector2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint);
}  // namespace RectTransformUtility

}  // namespace cf
