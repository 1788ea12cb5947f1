#pragma once
#include <cstring>

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace cf {

// Setters that leave alone a transform already standing exactly there: its
// stamp then stays, so what others worked out from it stays good. They do the
// very arithmetic of Transform's own setters, and compare bit for bit.
template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Transform::SetRotation unless it would set the rotation it has.
inline void SetRotationUnlessThere(Transform* t, Quaternion q) {
  const Transform* p = t->parent();
  const Quaternion local = p ? Quaternion::Inverse(p->rotation()) * q : q;
  if (!SameBits(t->localRotation(), local.normalized())) t->SetLocalRotation(local);
}

// Transform::SetPositionAndRotation unless it would set the pose it has.
inline void SetPoseUnlessThere(Transform* t, Vector3 position, Quaternion rotation) {
  const Transform* p = t->parent();
  const Vector3 local = p ? p->InverseTransformPoint(position) : position;
  const Quaternion turn = p ? Quaternion::Inverse(p->rotation()) * rotation : rotation;
  if (SameBits(t->localPosition(), local) && SameBits(t->localRotation(), turn.normalized())) return;
  t->SetLocalPosition(local);
  t->SetLocalRotation(turn);
}

}  // namespace cf
