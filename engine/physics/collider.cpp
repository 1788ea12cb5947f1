/*
 * Links collider components to the physics world and to the geometry routines. Enabling registers
 * a collider with its world's PhysicsWorld, while disabling and destruction each notify that
 * module if it is found. The geometric queries rebuild the world shape from shapeParams and the
 * transform on every call, so they see current field values and do not depend on registration.
 */
#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"

namespace cf {

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

geom::Shape Collider::worldShape() const { return geom::MakeShape(shapeParams(), *transform()); }

Bounds Collider::bounds() const { return geom::ShapeBounds(worldShape()); }

Vector3 Collider::ClosestPoint(Vector3 position) const { return geom::ClosestPoint(worldShape(), position); }

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  // Normalizing makes t a world distance, comparable with maxDistance. A zero direction is a miss,
  // and hit is left untouched on any miss.
  Vector3 d = ray.direction.normalized();
  if (d == Vector3::zero()) return false;
  float t;
  Vector3 n;
  if (!geom::Raycast(worldShape(), ray.origin, d, maxDistance, t, n)) return false;
  hit = RaycastHit{ray.origin + d * t, n, t, const_cast<Collider*>(this)};
  return true;
}

void Collider::OnEnable() { gameObject()->world().Module<PhysicsWorld>().Add(this); }

void Collider::OnDisable() {
  if (auto* pw = gameObject()->world().FindModule<PhysicsWorld>()) pw->Remove(this);
}

void Collider::OnDestroy() {
  if (auto* pw = gameObject()->world().FindModule<PhysicsWorld>()) pw->Destroyed(this);
}

ShapeParams SphereCollider::shapeParams() const {
  ShapeParams p;
  p.kind = ShapeParams::Kind::Sphere;
  p.center = center;
  p.radius = radius;
  return p;
}

ShapeParams BoxCollider::shapeParams() const {
  ShapeParams p;
  p.kind = ShapeParams::Kind::Box;
  p.center = center;
  p.size = size;
  return p;
}

ShapeParams CapsuleCollider::shapeParams() const {
  ShapeParams p;
  p.kind = ShapeParams::Kind::Capsule;
  p.center = center;
  p.radius = radius;
  p.height = height;
  p.direction = direction;
  return p;
}

}  // namespace cf
