#pragma once
#include "engine/physics/collider.h"

namespace cf {

// A box of size (local, full edge lengths) around center, turned and scaled with the object.
class BoxCollider : public Collider {
 public:
  Vector3 center;
  Vector3 size = Vector3::one();

  BoxCollider() = default;
  explicit BoxCollider(Vector3 s, Vector3 c = {}) : center(c), size(s) {}
  ShapeParams shapeParams() const final;
};

}  // namespace cf
