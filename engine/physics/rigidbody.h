#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cf {

// Marks a body for contacts. Colliders on this object and on its descendants
// (down to the next Rigidbody) belong to it: their contacts are also delivered
// to this object's components, and they never report contacts among themselves.
//
// Nothing is simulated: contacts are detected, not resolved, and navigation
// moves things. isKinematic and useGravity are kept for game code that sets
// them; neither changes which contacts are reported.
class Rigidbody : public Component {
 public:
  bool isKinematic = false;
  bool useGravity = true;
  float mass = 1.0f;

  Vector3 position() const;
  Quaternion rotation() const;
  // Moves the object at once (there is no simulation to interpolate).
  void MovePosition(Vector3 p);
  void MoveRotation(Quaternion q);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace cf
