#pragma once
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace cf {

// Setters that leave alone a transform already standing exactly there: its
// stamp then stays, so what others worked out from it stays good. They store
// what Transform's own setters would, and compare bit for bit (a rotation is
// kept normalised, so the check is on the normalised value).

// Transform::SetRotation unless it would set the rotation it has.
inline void SetRotationUnlessThere(Transform* t, Quaternion q) {
  const Quaternion local = t->LocalRotationFor(q);
  if (!SameBits(t->localRotation(), local.normalized())) t->SetLocalRotation(local);
}

// Transform::SetPositionAndRotation unless it would set the pose it has.
inline void SetPoseUnlessThere(Transform* t, Vector3 position, Quaternion rotation) {
  const Vector3 local = t->LocalPositionFor(position);
  const Quaternion turn = t->LocalRotationFor(rotation);
  if (SameBits(t->localPosition(), local) && SameBits(t->localRotation(), turn.normalized())) return;
  t->SetLocalPosition(local);
  t->SetLocalRotation(turn);
}

}  // namespace cf
