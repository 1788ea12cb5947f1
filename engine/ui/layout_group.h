#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_types.h"

namespace cf {

class RectTransform;

// Per-child layout overrides. Negative values mean "not set".
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

// Places the active children of its object (those with a RectTransform and
// not ignoring layout), in sibling order. Children are anchored to the
// group's top-left corner and sized/positioned along both axes.
//
// Layout runs in the event system's layout pass (start of the Input phase and
// before Render), and only when something it depends on changed: the group's
// settings or size, or the children's set, activity or sizes. A tween that
// moves a child therefore keeps its effect until the next real change.
class LayoutGroup : public Component {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // The children laid out: active, with a RectTransform, not ignoring layout.
  std::vector<RectTransform*> rectChildren() const;
  // Size that fits the children, in canvas units (for ContentSizeFitter).
  virtual Vector2 preferredSize() const = 0;
  // Lays the children out now.
  virtual void SetLayout() = 0;

  void MarkLayoutForRebuild() { signature_.clear(); }
  // Lays out when something changed since the last time; returns whether it did.
  bool LayoutIfChanged();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Puts child at pos (from the left for axis 0, from the top for axis 1) with this size.
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  static float ChildPreferred(RectTransform* child, int axis);
  static float ChildMin(RectTransform* child, int axis);
  static float ChildFlexible(RectTransform* child, int axis);
  virtual void AppendSettings(std::vector<float>& sig) const = 0;

 private:
  template <typename Fn>
  void EachRectChild(Fn&& fn) const;
  void BuildSignature(std::vector<float>& sig) const;
  std::vector<float> signature_;
  std::vector<float> scratch_;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  // When on, the group sets the children's size on that axis (preferred size,
  // plus a share of the spare room by flexibility); when off it keeps their size.
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool reverseArrangement = false;

 protected:
  void Layout(bool vertical);
  Vector2 Preferred(bool vertical) const;
  void AppendSettings(std::vector<float>& sig) const override;
};

// Children side by side, left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  Vector2 preferredSize() const override { return Preferred(false); }
  void SetLayout() override { Layout(false); }
};

// Children stacked, top to bottom.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  Vector2 preferredSize() const override { return Preferred(true); }
  void SetLayout() override { Layout(true); }
};

// Children in a grid of equal cells, filled along startAxis from startCorner.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  // Columns and rows for n children in the current rectangle.
  void GridShape(int n, int& columns, int& rows) const;
  Vector2 preferredSize() const override;
  void SetLayout() override;

 protected:
  void AppendSettings(std::vector<float>& sig) const override;
};

// Sizes its rectangle to its layout group's preferred size on the chosen axes
// (in the layout pass, deepest fitters first).
class ContentSizeFitter : public Component {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayout();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

namespace LayoutRebuilder {
// Runs the layout pass now, relaying out every group under rt.
void ForceRebuildLayoutImmediate(RectTransform* rt);
void MarkLayoutForRebuild(RectTransform* rt);
}  // namespace LayoutRebuilder

}  // namespace cf
