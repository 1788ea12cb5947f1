#pragma once

namespace cf {

// Where content sits inside its rectangle (texts, layout groups).
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// Horizontal fraction of an anchor: 0 left, 0.5 centre, 1 right.
inline float AnchorFractionX(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
// Vertical fraction measured from the top: 0 upper, 0.5 middle, 1 lower.
inline float AnchorFractionFromTop(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

}  // namespace cf
