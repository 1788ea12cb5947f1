#pragma once
#include <vector>

#include "engine/core/math.h"

namespace cf {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One point where two colliders meet. normal points from the other collider
// towards this one; separation is minus the interpenetration depth.
struct ContactPoint {
  Vector3 point;
  Vector3 normal;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  float separation = 0;
};

// What OnCollisionEnter receives: the other side of the contact. The pointers
// are valid during the callback; keep a Ref to hold any of them longer.
struct Collision {
  Collider* collider = nullptr;  // the other collider
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Rigidbody* rigidbody = nullptr;  // the other collider's body, if any
  std::vector<ContactPoint> contacts;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  ContactPoint GetContact(int index) const {
    return index >= 0 && index < contactCount() ? contacts[static_cast<std::size_t>(index)] : ContactPoint{};
  }
};

}  // namespace cf
