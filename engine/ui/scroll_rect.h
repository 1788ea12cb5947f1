#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/event_interfaces.h"

namespace cf {

class RectTransform;
class Scrollbar;

// Scrolls `content` inside `viewport` (itself when unset) by dragging, and
// keeps linked scroll bars in step both ways. Normalized positions: 0 shows
// the content's left / bottom edge, 1 its right / top edge.
//
// Clamped and Elastic both keep the content within bounds (Elastic does not
// overshoot here). Inertia carries the content on after a drag, slowing by
// decelerationRate per second (real time). The content is expected to be a
// direct child of the viewport.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float elasticity = 0.1f;
  float scrollSensitivity = 1.0f;
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  Event<Vector2> onValueChanged;
  Vector2 velocity;

  Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
  float verticalNormalizedPosition() const { return NormalizedPosition(1); }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(v, 1); }
  void StopMovement() { velocity = {}; }
  bool dragging() const { return dragging_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 private:
  struct Box {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
  };
  // The view's and the content's boxes as one look saw them.
  struct Boxes {
    Box view, content;
    bool known = false;
  };
  RectTransform* ViewRect() const;
  Box ViewBounds() const;
  Box ContentBounds() const;
  float NormalizedPosition(int axis) const;
  static float NormalizedIn(const Box& view, const Box& content, int axis);
  void SetNormalizedAxis(float v, int axis);
  // Offset that brings content bounds moved by delta back inside the view;
  // the boxes it looked at go to seen, when given.
  Vector2 CalculateOffset(Vector2 delta, Boxes* seen = nullptr) const;
  void SetContentAnchoredPosition(Vector2 p);
  // With the boxes of a look since which nothing moved, they are not worked out again.
  void UpdateScrollbars(const Boxes* still = nullptr);
  // Whether moving a bar's handle could move the view or the content (they hang from it).
  bool BarsMoveTheBoxes() const;
  void Hook(Scrollbar* bar, int axis, ListenerId& id, Ref<Scrollbar>& hooked);
  void Unhook(ListenerId& id, Ref<Scrollbar>& hooked);

  bool dragging_ = false;
  Vector2 pointerStart_, contentStart_;
  Vector2 prevPosition_;
  bool havePrev_ = false;
  ListenerId hId_ = 0, vId_ = 0;
  Ref<Scrollbar> hHooked_, vHooked_;
  bool updatingBars_ = false;
};

}  // namespace cf
