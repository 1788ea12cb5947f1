#pragma once
// Navigation queries on the current world's registered meshes.
//
// A map registers its mesh when it loads (NavMeshSurface does this in
// OnEnable, or call NavMesh::AddNavMeshData / SetActive yourself) and removes
// it when it unloads. Several meshes may be registered at once; a query uses
// the one nearest to its starting point. Everything is synchronous.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/nav_mesh_data.h"

namespace cf {

enum class NavMeshPathStatus {
  PathComplete,  // reaches the target
  PathPartial,   // the target cannot be reached; ends at the reachable point nearest to it
  PathInvalid,   // no path (start or target not on the mesh)
};

class NavMeshPath {
 public:
  // Start, turning points and end, on the mesh surface.
  std::vector<Vector3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  void ClearCorners() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
};

struct NavMeshHit {
  Vector3 position;
  Vector3 normal;  // up for a point on the mesh; for a ray, the wall's normal into the mesh
  float distance = 0;
  int mask = 0;  // area bit of the polygon
  bool hit = false;
};

// A registration of a mesh in the current world.
struct NavMeshDataInstance {
  int id = 0;
  bool valid() const;
  void Remove();
};

class NavMesh {
 public:
  static constexpr int AllAreas = -1;
  // Path ends and ray starts must be this close to the mesh: within this
  // distance in the ground plane and this height difference.
  static constexpr float kQueryHorizontal = 0.5f;
  static constexpr float kQueryVertical = 1.0f;

  static NavMeshDataInstance AddNavMeshData(std::shared_ptr<NavMeshData> data);
  static void RemoveNavMeshData(NavMeshDataInstance instance);
  static void RemoveAllNavMeshData();
  // Makes data the only registered mesh (null: none).
  static NavMeshDataInstance SetActive(std::shared_ptr<NavMeshData> data);

  // Nearest point on the mesh within maxDistance (3D) of sourcePosition.
  static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
  // A path from source to target. False (PathInvalid) when source or target
  // is not on or next to one mesh (see kQueryHorizontal / kQueryVertical).
  // A target in a part of the mesh that cannot be reached from source gives
  // true with PathPartial, ending at the reachable point nearest to it.
  // CalculatePath(p, p, ...) is true exactly when p is on or next to the mesh.
  static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path);
  // Walks a straight line over the mesh from source towards target. True when
  // a wall stops it before the target (hit.position is where); false when the
  // target is reached (hit.position is then the target on the mesh).
  static bool Raycast(Vector3 sourcePosition, Vector3 targetPosition, NavMeshHit& hit, int areaMask);

  // Path cost multiplier per area type (1 by default, at least 1).
  static void SetAreaCost(int areaIndex, float cost);
  static float GetAreaCost(int areaIndex);
};

}  // namespace cf
