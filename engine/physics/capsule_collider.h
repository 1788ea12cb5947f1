#pragma once
#include "engine/physics/collider.h"

namespace cf {

// A capsule along a local axis (direction 0 = x, 1 = y, 2 = z). height is the
// full length including the caps; a height below twice the radius makes a sphere.
class CapsuleCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;

  CapsuleCollider() = default;
  CapsuleCollider(float r, float h, int dir = 1, Vector3 c = {}) : center(c), radius(r), height(h), direction(dir) {}
  ShapeParams shapeParams() const final;
};

}  // namespace cf
