#pragma once
#include "engine/core/math.h"

namespace cf {

// A half line: origin plus a unit direction. Cameras make them from screen
// points; physics casts them.
struct Ray {
  Vector3 origin;
  Vector3 direction = Vector3::forward();
  Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace cf
