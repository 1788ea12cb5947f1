/*
 * Answers clip and hit queries from the object's RectTransform; without one, the clip is a default
 * Rect and every point is rejected.
 */
#include "engine/ui/mask.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace cf {

Rect RectMask2D::clipRect() const {
  auto* rt = gameObject()->GetComponent<RectTransform>();
  return rt ? rt->screenRect() : Rect{};
}

bool RectMask2D::IsRaycastLocationValid(Vector2 p) const {
  auto* rt = gameObject()->GetComponent<RectTransform>();
  return rt && rt->ContainsScreenPoint(p);
}

}  // namespace cf
