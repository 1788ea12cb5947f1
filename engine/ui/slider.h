#pragma once
#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace cf {

class RectTransform;

// A value between minValue and maxValue, shown by a fill and a handle and
// set by pressing or dragging along the bar. value is always kept within range
// (and rounded with wholeNumbers); onValueChanged runs when it changes.
//
// The fill stretches from the start of its parent to the value (or, for a
// Filled image, sets its fillAmount); the handle is anchored at the value.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  Event<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool on);
  float normalizedValue() const;
  void SetNormalizedValue(float v);

  // Places the fill and the handle for the current value.
  void UpdateVisuals();

  void OnEnable() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

 private:
  int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
  float ClampValue(float v) const;
  void Set(float v, bool notify);
  void UpdateDrag(PointerEventData& e);
  RectTransform* ClickRect() const;

  float value_ = 0, min_ = 0, max_ = 1;
  bool whole_ = false;
  Vector2 offset_;
};

// A scroll position (0..1) with a handle of relative `size` (0..1) sliding in its parent.
class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  // 0 or 1: continuous; otherwise the value snaps to that many positions.
  int numberOfSteps = 0;
  Event<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float size() const { return size_; }
  void SetSize(float s);

  void UpdateVisuals();

  void OnEnable() override;
  // Pressing beside the handle moves it one page (its size) towards the pointer.
  void OnPointerDown(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

 private:
  int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
  void Set(float v, bool notify);
  RectTransform* Container() const;

  float value_ = 0, size_ = 0.2f;
  Vector2 offset_;
  bool dragFromHandle_ = false;
};

}  // namespace cf
