/*
 * Forwards each free query or setting to the PhysicsWorld module of the current world and holds no
 * simulation state of its own. The overloads differ only in how they take the ray and return the
 * result. List results are filled by the world, which clears the list it is given before it
 * writes. The non-allocating overlap goes through a per-thread scratch list, and CheckSphere is
 * built on top of it.
 */
#include "engine/physics/physics.h"

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace cf {

// A default-made hit has no collider, so both accessors answer null for it instead of
// dereferencing.
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

namespace Physics {

namespace {
// Looked up again on every call, so a query or setting follows whichever world is current at that
// moment.
PhysicsWorld& Scene() { return World::Current().Module<PhysicsWorld>(); }
}  // namespace

bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask, QTI q) {
  return Scene().Raycast(origin, direction, maxDistance, layerMask, q, &hit);
}
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QTI q) {
  return Scene().Raycast(origin, direction, maxDistance, layerMask, q, nullptr);
}
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QTI q) {
  return Scene().Raycast(ray.origin, ray.direction, maxDistance, layerMask, q, &hit);
}
bool Raycast(const Ray& ray, float maxDistance, int layerMask, QTI q) {
  return Scene().Raycast(ray.origin, ray.direction, maxDistance, layerMask, q, nullptr);
}

std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QTI q) {
  std::vector<RaycastHit> out;
  Scene().RaycastAll(origin, direction, maxDistance, layerMask, q, out);
  return out;
}
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask, QTI q) {
  return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, q);
}

bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                QTI q) {
  return Scene().SphereCast(origin, radius, direction, maxDistance, layerMask, q, &hit);
}

std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask, QTI q) {
  std::vector<Collider*> out;
  Scene().OverlapSphere(position, radius, layerMask, q, out);
  return out;
}

int OverlapSphereNonAlloc(Vector3 position, float radius, Collider** results, int size, int layerMask, QTI q) {
  if (!results || size <= 0) return 0;
  // The scratch list is reused so a query every frame does not allocate.
  static thread_local std::vector<Collider*> found;
  Scene().OverlapSphere(position, radius, layerMask, q, found);
  // With 5 colliders found and room for 3, the first 3 by creation are copied and 3 is returned,
  // so a full buffer may mean that more were found.
  int n = std::min(size, static_cast<int>(found.size()));
  for (int i = 0; i < n; ++i) results[i] = found[static_cast<std::size_t>(i)];
  return n;
}

int OverlapSphereNonAlloc(Vector3 position, float radius, std::vector<Collider*>& results, int layerMask, QTI q) {
  return OverlapSphereNonAlloc(position, radius, results.data(), static_cast<int>(results.size()), layerMask, q);
}

bool CheckSphere(Vector3 position, float radius, int layerMask, QTI q) {
  Collider* one = nullptr;
  // One slot is enough for a yes or no, but the whole overlap query still runs before the result
  // is cut to it.
  return OverlapSphereNonAlloc(position, radius, &one, 1, layerMask, q) > 0;
}

void IgnoreLayerCollision(int layer1, int layer2, bool ignore) { Scene().IgnoreLayerCollision(layer1, layer2, ignore); }
bool GetIgnoreLayerCollision(int layer1, int layer2) { return Scene().GetIgnoreLayerCollision(layer1, layer2); }

bool queriesHitTriggers() { return Scene().queriesHitTriggers; }
void SetQueriesHitTriggers(bool value) { Scene().queriesHitTriggers = value; }
bool autoSyncTransforms() { return Scene().autoSyncTransforms; }
void SetAutoSyncTransforms(bool value) { Scene().autoSyncTransforms = value; }
void SyncTransforms() { Scene().SyncTransforms(); }

}  // namespace Physics
}  // namespace cf
