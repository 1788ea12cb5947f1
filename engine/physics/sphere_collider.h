#pragma once
#include "engine/physics/collider.h"

namespace cf {

// A sphere around center (local), radius scaled by the largest axis of the lossy scale.
class SphereCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;

  SphereCollider() = default;
  explicit SphereCollider(float r, Vector3 c = {}) : center(c), radius(r) {}
  ShapeParams shapeParams() const final;
};

}  // namespace cf
