/*
 * Arranges the children of a group in a row, column or grid, and sizes rectangles to their
 * content. Enabled groups and fitters register with the world's event system. LayoutIfChanged
 * compares a signature of the inputs with the one from the last layout and calls SetLayout only on
 * a difference. The layouts gather their children through EachRectChild, ask the Child helpers for
 * sizes and write the results through SetChildAlongAxis, with axis 0 measured from the left and
 * axis 1 from the top.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace cf {

namespace {
float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetAxis(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
}  // namespace

// ---- LayoutGroup -------------------------------------------------------------

void LayoutGroup::Awake() { RectTransform::Of(gameObject()); }

void LayoutGroup::OnEnable() {
  MarkLayoutForRebuild();
  EventSystem::Of(gameObject()->world()).RegisterLayoutGroup(this);
}

void LayoutGroup::OnDisable() {
  // Find can return null, and then there is no registration to remove.
  if (auto* es = EventSystem::Find(gameObject()->world())) es->UnregisterLayoutGroup(this);
}

// Visits direct children only, in hierarchy order. Inactive objects, objects without a
// RectTransform and those whose enabled LayoutElement asks to be ignored take no space. fn gets a
// null element when the child has none.
template <typename Fn>
void LayoutGroup::EachRectChild(Fn&& fn) const {
  for (Transform* c : transform()->children()) {
    GameObject* g = c->gameObject();
    if (!g->activeInHierarchy()) continue;
    auto* rt = g->GetComponent<RectTransform>();
    if (!rt) continue;
    auto* le = g->GetComponent<LayoutElement>();
    if (le && le->enabled() && le->ignoreLayout) continue;
    fn(rt, le);
  }
}

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
  std::vector<RectTransform*> out;
  EachRectChild([&](RectTransform* rt, LayoutElement*) { out.push_back(rt); });
  return out;
}

// Flattens what the layout depends on into numbers that can be compared cheaply. Instance ids are
// included so that swapping two children of equal size still counts as a change. A new setting
// that affects the arrangement has to be added here or in AppendSettings, or changing it will
// leave the old arrangement in place.
void LayoutGroup::BuildSignature(std::vector<float>& sig) const {
  sig.clear();
  auto* own = gameObject()->GetComponent<RectTransform>();
  Vector2 s = own ? own->size() : Vector2{};
  sig.insert(sig.end(),
             {s.x, s.y, static_cast<float>(padding.left), static_cast<float>(padding.right),
              static_cast<float>(padding.top), static_cast<float>(padding.bottom), static_cast<float>(childAlignment)});
  AppendSettings(sig);
  EachRectChild([&](RectTransform* c, LayoutElement* le) {
    Vector2 d = c->sizeDelta(), p = c->pivot();
    sig.insert(sig.end(), {static_cast<float>(c->gameObject()->GetInstanceID()), d.x, d.y, p.x, p.y});
    if (le)
      sig.insert(sig.end(), {le->minWidth, le->minHeight, le->preferredWidth, le->preferredHeight, le->flexibleWidth,
                             le->flexibleHeight});
  });
}

bool LayoutGroup::LayoutIfChanged() {
  // Asked twice a frame for every group: the buffers are kept, not made anew.
  BuildSignature(scratch_);
  // A built signature holds at least the group's own seven values, so an empty one means there is
  // nothing to compare with and the layout must run.
  if (!signature_.empty() && scratch_ == signature_) return false;
  SetLayout();
  // Taken again after the layout, because SetLayout may have changed the children's sizeDelta.
  // Keeping the earlier signature would make the group's own writes look like a change on the next
  // pass.
  BuildSignature(signature_);
  return true;
}

// Places one child on one axis and keeps its other axis as it was. pos is the distance from the
// parent's left or top edge to the child's near edge.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  if (!child) return;
  // Anchored to the left edge (axis 0) or the top edge (axis 1).
  Vector2 mn = child->anchorMin(), mx = child->anchorMax();
  SetAxis(mn, axis, axis == 0 ? 0.0f : 1.0f);
  SetAxis(mx, axis, axis == 0 ? 0.0f : 1.0f);
  // Anchors and size are written only when they differ, which spares the setters' work on a child
  // already in place.
  if (mn != child->anchorMin() || mx != child->anchorMax()) child->SetAnchors(mn, mx);
  Vector2 d = child->sizeDelta();
  SetAxis(d, axis, size);
  if (d != child->sizeDelta()) child->SetSizeDelta(d);
  Vector2 a = child->anchoredPosition();
  float p = Axis(child->pivot(), axis);
  // The anchored position refers to the pivot, and y grows upwards while pos grows downwards. With
  // pos 10 and pivot 0.5, a width of 100 gives x = 60 and a height of 40 gives y = -30.
  SetAxis(a, axis, axis == 0 ? pos + size * p : -pos - size * (1 - p));
  child->SetAnchoredPosition(a);
}

// Finds where the block of children starts, padding included. A width of 300 with 10 of padding on
// each side and 200 required leaves 80 spare, so a fraction of 0.5 gives 10 + 40 = 50. When the
// children need more than there is, the spare part is negative and a centred block sticks out on
// both sides.
float LayoutGroup::GetStartOffset(int axis, float required) const {
  auto* own = gameObject()->GetComponent<RectTransform>();
  float size = own ? Axis(own->size(), axis) : 0;
  float available = size - (axis == 0 ? padding.horizontal() : padding.vertical());
  float frac = axis == 0 ? AnchorFractionX(childAlignment) : AnchorFractionFromTop(childAlignment);
  return (axis == 0 ? padding.left : padding.top) + (available - required) * frac;
}

// The first source that has an answer wins: an enabled LayoutElement with a value of 0 or more,
// then an enabled group on the child, then the child's present size. Negative element values mean
// unset.
float LayoutGroup::ChildPreferred(RectTransform* child, int axis) {
  if (auto* le = child->gameObject()->GetComponent<LayoutElement>(); le && le->enabled()) {
    float v = axis == 0 ? le->preferredWidth : le->preferredHeight;
    if (v >= 0) return v;
  }
  // This recurses through nested groups, since their preferred size may in turn be computed from
  // their own children.
  if (auto* g = child->gameObject()->GetComponent<LayoutGroup>(); g && g->enabled())
    return Axis(g->preferredSize(), axis);
  return Axis(child->size(), axis);
}

// Without a set minimum the child may shrink to 0.
float LayoutGroup::ChildMin(RectTransform* child, int axis) {
  if (auto* le = child->gameObject()->GetComponent<LayoutElement>(); le && le->enabled()) {
    float v = axis == 0 ? le->minWidth : le->minHeight;
    if (v >= 0) return v;
  }
  return 0;
}

// The result is a weight for sharing out spare room, not a length; 0 means the child takes none.
float LayoutGroup::ChildFlexible(RectTransform* child, int axis) {
  if (auto* le = child->gameObject()->GetComponent<LayoutElement>(); le && le->enabled()) {
    float v = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
    if (v >= 0) return v;
  }
  return 0;
}

// ---- Horizontal / vertical ----------------------------------------------------

void HorizontalOrVerticalLayoutGroup::AppendSettings(std::vector<float>& sig) const {
  sig.insert(sig.end(), {spacing, static_cast<float>(childForceExpandWidth), static_cast<float>(childForceExpandHeight),
                         static_cast<float>(childControlWidth), static_cast<float>(childControlHeight),
                         static_cast<float>(reverseArrangement)});
}

// Adds up the children along the main axis and takes the largest across it. Widths of 50 and 70
// with spacing 10 make a row 130 wide before padding.
Vector2 HorizontalOrVerticalLayoutGroup::Preferred(bool vertical) const {
  const int main = vertical ? 1 : 0, cross = 1 - main;
  auto children = rectChildren();
  float along = 0, across = 0;
  for (RectTransform* c : children) {
    along += ChildPreferred(c, main);
    across = std::max(across, ChildPreferred(c, cross));
  }
  // The check matters because the count is unsigned: with no children, subtracting 1 would wrap to
  // a huge number. An empty group prefers just its padding.
  if (!children.empty()) along += spacing * static_cast<float>(children.size() - 1);
  Vector2 out;
  SetAxis(out, main, along + (main == 0 ? padding.horizontal() : padding.vertical()));
  SetAxis(out, cross, across + (cross == 0 ? padding.horizontal() : padding.vertical()));
  return out;
}

// Serves rows and columns with the same steps by naming the axes main and cross. It first settles
// the sizes along the main axis, then shrinks them or shares out spare room, and finally places
// each child on both axes.
void HorizontalOrVerticalLayoutGroup::Layout(bool vertical) {
  auto children = rectChildren();
  if (reverseArrangement) std::reverse(children.begin(), children.end());
  // Leaving here also keeps n - 1 below from wrapping around.
  if (children.empty()) return;
  auto* own = gameObject()->GetComponent<RectTransform>();
  const Vector2 size = own->size();
  const int main = vertical ? 1 : 0, cross = 1 - main;
  const bool controlMain = vertical ? childControlHeight : childControlWidth;
  const bool controlCross = vertical ? childControlWidth : childControlHeight;
  const bool expandMain = vertical ? childForceExpandHeight : childForceExpandWidth;
  const bool expandCross = vertical ? childForceExpandWidth : childForceExpandHeight;
  const float padMain = main == 0 ? padding.horizontal() : padding.vertical();
  const float padCross = cross == 0 ? padding.horizontal() : padding.vertical();
  const float innerMain = Axis(size, main) - padMain;
  const float innerCross = Axis(size, cross) - padCross;
  const std::size_t n = children.size();

  // Sizes along the main axis.
  std::vector<float> sizes(n), slots(n);
  float total = spacing * static_cast<float>(n - 1);
  float flexSum = 0;
  std::vector<float> flex(n);
  for (std::size_t i = 0; i < n; ++i) {
    sizes[i] = controlMain ? ChildPreferred(children[i], main) : Axis(children[i]->size(), main);
    flex[i] = ChildFlexible(children[i], main);
    // Forced expansion gives each child a weight of at least 1, so children without a flexible
    // size also take a share.
    if (expandMain) flex[i] = std::max(flex[i], 1.0f);
    flexSum += flex[i];
    total += sizes[i];
  }
  float spare = innerMain - total;
  if (controlMain && spare < 0) {
    // Not enough room: shrink towards the minimum sizes.
    float shrinkable = 0;
    for (std::size_t i = 0; i < n; ++i) shrinkable += sizes[i] - ChildMin(children[i], main);
    // Each child gives up the same fraction of what it has above its minimum. Sizes 100 and 60
    // with minimums 40 and 0 can lose 120; if 30 is missing, k is 0.25 and they become 85 and 45.
    // The cap at 1 stops at the minimums, and whatever still doesn't fit overflows.
    float k = shrinkable > 0 ? std::min(1.0f, -spare / shrinkable) : 0;
    for (std::size_t i = 0; i < n; ++i) sizes[i] -= (sizes[i] - ChildMin(children[i], main)) * k;
    spare = 0;
  }
  slots = sizes;
  if (spare > 0 && flexSum > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      // Spare room of 60 with weights 1 and 2 is split into 20 and 40.
      float extra = spare * flex[i] / flexSum;
      slots[i] += extra;
      if (controlMain) sizes[i] += extra;
    }
  }
  // Summed again from the slots, as shrinking or sharing may have changed them. If the slots fill
  // the inner length, the start offset comes down to the padding; otherwise the alignment moves
  // the whole block.
  float used = spacing * static_cast<float>(n - 1);
  for (float s : slots) used += s;
  const float mainFrac = main == 0 ? AnchorFractionX(childAlignment) : AnchorFractionFromTop(childAlignment);
  const float crossFrac = cross == 0 ? AnchorFractionX(childAlignment) : AnchorFractionFromTop(childAlignment);
  float pos = GetStartOffset(main, used);
  for (std::size_t i = 0; i < n; ++i) {
    RectTransform* c = children[i];
    // Inside a slot wider than the child, the child sits by the alignment.
    float inSlot = (slots[i] - sizes[i]) * mainFrac;
    SetChildAlongAxis(c, main, pos + inSlot, sizes[i]);
    // A controlled child fills the cross axis when expansion is on, and otherwise gets its
    // preferred size, limited to the inner space. expandCross has no effect on an uncontrolled
    // child.
    float crossSize = controlCross ? (expandCross ? innerCross : std::min(ChildPreferred(c, cross), innerCross))
                                   : Axis(c->size(), cross);
    float crossPos = (cross == 0 ? padding.left : padding.top) + (innerCross - crossSize) * crossFrac;
    SetChildAlongAxis(c, cross, crossPos, crossSize);
    pos += slots[i] + spacing;
  }
}

// ---- Grid ---------------------------------------------------------------------

void GridLayoutGroup::AppendSettings(std::vector<float>& sig) const {
  sig.insert(sig.end(), {static_cast<float>(startCorner), static_cast<float>(startAxis), cellSize.x, cellSize.y,
                         spacing.x, spacing.y, static_cast<float>(constraint), static_cast<float>(constraintCount)});
}

// Works out columns and rows for n children, counting an empty group as one cell. A fixed
// constraint sets one of them directly; otherwise the group's current size decides how many cells
// fit along the start axis. The other number is a division rounded up: 7 children in 3 columns
// need (7 + 2) / 3 = 3 rows.
void GridLayoutGroup::GridShape(int n, int& columns, int& rows) const {
  auto* own = gameObject()->GetComponent<RectTransform>();
  const Vector2 size = own ? own->size() : Vector2{};
  auto fit = [](float space, float cell, float gap) {
    // A line of cells has one gap fewer than cells, so one gap is added to the space before
    // dividing: 320 with cells of 100 and gaps of 10 gives 330 / 110 = 3. The small extra term
    // keeps an exact fit from being rounded down, and the minimum of 1 covers a space narrower
    // than a cell.
    return std::max(1, static_cast<int>(std::floor((space + gap + 0.001f) / (cell + gap))));
  };
  const int cnt = std::max(n, 1);
  const int k = std::max(1, constraintCount);
  if (constraint == Constraint::FixedColumnCount) {
    columns = k;
    rows = (cnt + columns - 1) / columns;
  } else if (constraint == Constraint::FixedRowCount) {
    rows = k;
    columns = (cnt + rows - 1) / rows;
  } else if (startAxis == Axis::Horizontal) {
    columns = fit(size.x - padding.horizontal(), cellSize.x, spacing.x);
    rows = (cnt + columns - 1) / columns;
  } else {
    rows = fit(size.y - padding.vertical(), cellSize.y, spacing.y);
    columns = (cnt + rows - 1) / rows;
  }
}

Vector2 GridLayoutGroup::preferredSize() const {
  int n = static_cast<int>(rectChildren().size());
  int cols = 1, rows = 1;
  GridShape(n, cols, rows);
  if (n > 0) {
    // A line with room for more cells than there are children counts only the cells in use.
    if (startAxis == Axis::Horizontal)
      cols = std::min(cols, n);
    else
      rows = std::min(rows, n);
  }
  return {padding.horizontal() + cols * cellSize.x + std::max(0, cols - 1) * spacing.x,
          padding.vertical() + rows * cellSize.y + std::max(0, rows - 1) * spacing.y};
}

void GridLayoutGroup::SetLayout() {
  auto children = rectChildren();
  const int n = static_cast<int>(children.size());
  if (n == 0) return;
  int cols = 1, rows = 1;
  GridShape(n, cols, rows);
  // perMain is how many children go on one line before the next starts. countX and countY are the
  // cells really occupied, so alignment works on the visible block: 5 children in 3 columns occupy
  // 3 by 2.
  int perMain, countX, countY;
  if (startAxis == Axis::Horizontal) {
    perMain = cols;
    countX = std::clamp(cols, 1, n);
    countY = std::clamp(rows, 1, (n + perMain - 1) / perMain);
  } else {
    perMain = rows;
    countY = std::clamp(rows, 1, n);
    countX = std::clamp(cols, 1, (n + perMain - 1) / perMain);
  }
  const Vector2 required{countX * cellSize.x + (countX - 1) * spacing.x,
                         countY * cellSize.y + (countY - 1) * spacing.y};
  const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
  // Uses the numeric value of startCorner: an odd value mirrors the columns and 2 or 3 mirrors the
  // rows, so the order of its enumerators matters.
  const int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
  for (int i = 0; i < n; ++i) {
    int x, y;
    if (startAxis == Axis::Horizontal) {
      x = i % perMain;
      y = i / perMain;
    } else {
      x = i / perMain;
      y = i % perMain;
    }
    // Mirroring within the occupied cells keeps the block where it is. In 3 columns, child 3 sits
    // at x = 0 of the second row and moves to x = 2.
    if (cornerX == 1) x = countX - 1 - x;
    if (cornerY == 1) y = countY - 1 - y;
    SetChildAlongAxis(children[static_cast<std::size_t>(i)], 0, start.x + (cellSize.x + spacing.x) * x, cellSize.x);
    SetChildAlongAxis(children[static_cast<std::size_t>(i)], 1, start.y + (cellSize.y + spacing.y) * y, cellSize.y);
  }
}

// ---- ContentSizeFitter ----------------------------------------------------------

void ContentSizeFitter::Awake() { RectTransform::Of(gameObject()); }

void ContentSizeFitter::OnEnable() { EventSystem::Of(gameObject()->world()).RegisterFitter(this); }

void ContentSizeFitter::OnDisable() {
  if (auto* es = EventSystem::Find(gameObject()->world())) es->UnregisterFitter(this);
}

// Sizes the object's own rectangle, each axis on its own. An enabled LayoutElement is asked first
// and an enabled group on the same object second; if neither gives a value of 0 or more, the axis
// is left alone.
void ContentSizeFitter::SetLayout() {
  auto* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) return;
  auto* group = gameObject()->GetComponent<LayoutGroup>();
  if (group && !group->enabled()) group = nullptr;
  auto* le = gameObject()->GetComponent<LayoutElement>();
  for (int axis = 0; axis < 2; ++axis) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) continue;
    float target = -1;
    if (mode == FitMode::PreferredSize) {
      if (le && le->enabled()) target = axis == 0 ? le->preferredWidth : le->preferredHeight;
      if (target < 0 && group) target = Axis(group->preferredSize(), axis);
    } else {
      if (le && le->enabled()) target = axis == 0 ? le->minWidth : le->minHeight;
      // A group's minimum here is its padding alone, without the children.
      if (target < 0 && group) target = axis == 0 ? group->padding.horizontal() : group->padding.vertical();
    }
    if (target < 0) continue;
    // Differences within rounding are ignored, so a rectangle that already fits isn't written
    // again on each pass.
    if (std::fabs(Axis(rt->size(), axis) - target) > 1e-4f)
      rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                    target);
  }
}

// ---- LayoutRebuilder -------------------------------------------------------------

namespace LayoutRebuilder {
void MarkLayoutForRebuild(RectTransform* rt) {
  if (!rt) return;
  for (auto* g : rt->gameObject()->GetComponentsInChildren<LayoutGroup>(true)) g->MarkLayoutForRebuild();
}
void ForceRebuildLayoutImmediate(RectTransform* rt) {
  if (!rt) return;
  // Marking comes first because LayoutIfChanged would otherwise skip groups whose signature still
  // matches. The pass that follows belongs to the whole world, not just to the objects under rt.
  MarkLayoutForRebuild(rt);
  EventSystem::Of(rt->gameObject()->world()).UpdateLayout();
}
}  // namespace LayoutRebuilder

}  // namespace cf
