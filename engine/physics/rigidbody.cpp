/*
 * Passes pose reads and writes straight to the object's Transform, and raises the PhysicsWorld's
 * body epoch whenever a body wakes or is destroyed.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace cf {

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }
void Rigidbody::MovePosition(Vector3 p) { transform()->SetPosition(p); }
void Rigidbody::MoveRotation(Quaternion q) { transform()->SetRotation(q); }

// Colliders look their body up again when the set of bodies changes.
void Rigidbody::Awake() { gameObject()->world().Module<PhysicsWorld>().BodiesChanged(); }

// A null module is accepted here, unlike in Awake: without a PhysicsWorld there is no epoch to
// raise.
void Rigidbody::OnDestroy() {
  if (auto* pw = gameObject()->world().FindModule<PhysicsWorld>()) pw->BodiesChanged();
}

}  // namespace cf
