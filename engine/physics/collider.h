#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/geometry.h"

namespace cf {

class Rigidbody;
struct Ray;
struct RaycastHit;

// Base of the sphere, box and capsule colliders. A collider takes part in
// contacts and queries while it is enabled and its object is active in the
// hierarchy; its world shape follows the transform (position, rotation, lossy
// scale) and its object's layer. Shape fields and isTrigger may be changed at
// any time; the next physics step or query sees the change.
//
// Contacts are detected, never resolved: nothing is pushed apart. Which pairs
// report, when, and to whom (this object's components, and those of the
// Rigidbody's object it belongs to) is set out in physics_world.h.
class Collider : public Component {
 public:
  // A trigger reports OnTriggerEnter / OnTriggerExit instead of collisions.
  bool isTrigger = false;

  // The Rigidbody on this object or its nearest ancestor that has one, or nullptr.
  Rigidbody* attachedRigidbody() const;
  // World axis-aligned bounds of the current shape.
  Bounds bounds() const;
  // The point of this collider nearest to position (position itself when inside).
  Vector3 ClosestPoint(Vector3 position) const;
  // Casts a ray against this collider alone, ignoring layers and the trigger flag.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  // The shape in this object's local frame.
  virtual ShapeParams shapeParams() const = 0;
  geom::Shape worldShape() const;

  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 private:
  friend class PhysicsWorld;
  int proxy_ = -1;  // slot in the physics world while registered
};

}  // namespace cf
