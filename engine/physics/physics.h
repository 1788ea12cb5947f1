#pragma once
// Physics queries and settings on the current world, with the names game code
// uses. Including this brings the colliders, Rigidbody, Collision and LayerMask.
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/core/ray.h"

namespace cf {

// Whether a query reports trigger colliders. UseGlobal follows
// Physics::queriesHitTriggers(), which is true unless changed.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// A ray or sphere cast's hit. collider is valid until that collider is destroyed.
struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;

  Transform* transform() const;
  Rigidbody* rigidbody() const;
};

// Queries see the colliders as they are when called: transforms moved since the
// last step are brought up to date first (see SetAutoSyncTransforms). Results
// are ordered: casts by distance, overlaps by collider creation. Rays and
// swept spheres that start inside a collider do not report it.
namespace Physics {

inline constexpr int IgnoreRaycastLayer = 1 << 2;
inline constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
inline constexpr int AllLayers = ~0;

using QTI = QueryTriggerInteraction;

bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
             int layerMask = DefaultRaycastLayers, QTI q = QTI::UseGlobal);
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
             int layerMask = DefaultRaycastLayers, QTI q = QTI::UseGlobal);
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
             QTI q = QTI::UseGlobal);
bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
             QTI q = QTI::UseGlobal);
// Every hit along the ray, nearest first.
std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                                   int layerMask = DefaultRaycastLayers, QTI q = QTI::UseGlobal);
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                   int layerMask = DefaultRaycastLayers, QTI q = QTI::UseGlobal);
// The first collider a sphere of this radius meets when swept along the ray.
bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                int layerMask = DefaultRaycastLayers, QTI q = QTI::UseGlobal);

// Colliders touching or inside the sphere.
std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask = AllLayers, QTI q = QTI::UseGlobal);
// Same, into a caller's buffer: stores at most size colliders (the first by
// creation) and returns how many it stored.
int OverlapSphereNonAlloc(Vector3 position, float radius, Collider** results, int size, int layerMask = AllLayers,
                          QTI q = QTI::UseGlobal);
// The buffer's size is its capacity; it is not resized.
int OverlapSphereNonAlloc(Vector3 position, float radius, std::vector<Collider*>& results, int layerMask = AllLayers,
                          QTI q = QTI::UseGlobal);
bool CheckSphere(Vector3 position, float radius, int layerMask = DefaultRaycastLayers, QTI q = QTI::UseGlobal);

// Layer collision matrix of the current world: ignored layer pairs report no contacts.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);

bool queriesHitTriggers();
void SetQueriesHitTriggers(bool value);
// With auto sync off, queries see transforms as of the last step or SyncTransforms.
bool autoSyncTransforms();
void SetAutoSyncTransforms(bool value);
void SyncTransforms();

}  // namespace Physics
}  // namespace cf
