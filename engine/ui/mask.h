#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cf {

// Clips its subtree to its own rectangle: descendants outside it are neither
// drawn there nor hit there (a scrolled-away list item cannot be tapped).
class RectMask2D : public Component {
 public:
  // The clip rectangle in screen pixels.
  Rect clipRect() const;
  bool IsRaycastLocationValid(Vector2 screenPoint) const;
};

// The same clip, with the object's own graphic as the visible mask shape.
// With showMaskGraphic false the graphic itself is not drawn.
class Mask : public RectMask2D {
 public:
  bool showMaskGraphic = true;
};

}  // namespace cf
