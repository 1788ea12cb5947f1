/*
 * Answers navigation queries and registers meshes through the current world's NavMeshWorld. A
 * query first locates its starting point, which picks the mesh, and then works on that mesh alone.
 * Removal and validity checks tolerate a missing world or module, while the other calls go through
 * Nav() and need a current world.
 */
#include "engine/nav/nav_mesh.h"

#include <cmath>

#include "engine/nav/nav_mesh_world.h"

namespace cf {

namespace {
NavMeshWorld& Nav() { return World::Current().Module<NavMeshWorld>(); }

// Area 3 gives 1 << 3 = 8.
int AreaBit(const NavMeshData& m, int poly) { return 1 << m.poly(poly).area; }
}  // namespace

bool NavMeshDataInstance::valid() const {
  World* w = World::CurrentOrNull();
  NavMeshWorld* nav = w ? w->FindModule<NavMeshWorld>() : nullptr;
  return nav && id != 0 && nav->Find(id) != nullptr;
}

void NavMeshDataInstance::Remove() {
  if (World* w = World::CurrentOrNull())
    if (NavMeshWorld* nav = w->FindModule<NavMeshWorld>()) nav->Remove(id);
  // Cleared even when there was no world or module, so this handle is invalid from here on. Other
  // copies keep their id.
  id = 0;
}

NavMeshDataInstance NavMesh::AddNavMeshData(std::shared_ptr<NavMeshData> data) {
  return NavMeshDataInstance{Nav().Add(std::move(data))};
}

void NavMesh::RemoveNavMeshData(NavMeshDataInstance instance) { instance.Remove(); }

void NavMesh::RemoveAllNavMeshData() {
  if (World* w = World::CurrentOrNull())
    if (NavMeshWorld* nav = w->FindModule<NavMeshWorld>()) nav->Clear();
}

NavMeshDataInstance NavMesh::SetActive(std::shared_ptr<NavMeshData> data) {
  NavMeshWorld& nav = Nav();
  // Has to come before Add, or the new mesh would be dropped with the old ones.
  nav.Clear();
  return NavMeshDataInstance{nav.Add(std::move(data))};
}

bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
  hit = NavMeshHit{};
  hit.distance = INFINITY;
  NavMeshWorld::Location at;
  // Height alone is left unlimited because the last argument already bounds the full distance. On
  // failure hit keeps its infinite distance.
  if (!Nav().Locate(sourcePosition, maxDistance, INFINITY, maxDistance, areaMask, at)) return false;
  hit.position = at.point;
  hit.normal = Vector3::up();
  hit.distance = at.distance;
  hit.mask = AreaBit(*at.instance->data, at.poly);
  hit.hit = true;
  return true;
}

bool NavMesh::CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path) {
  // Cleared first so that each early return leaves PathInvalid and no old corners.
  path.ClearCorners();
  NavMeshWorld& nav = Nav();
  NavMeshWorld::Location from;
  if (!nav.Locate(sourcePosition, kQueryHorizontal, kQueryVertical, INFINITY, areaMask, from)) return false;
  const NavMeshData& mesh = *from.instance->data;
  NavQueryFilter filter = nav.Filter(areaMask);
  NavMeshData::Nearest to;
  // Searches only the mesh the source is on, so a target on another registered mesh fails here
  // unless this one is also within range.
  if (!mesh.FindNearest(targetPosition, kQueryHorizontal, kQueryVertical, INFINITY, filter, to)) return false;
  // nav.path is a buffer the agents' planning also fills, so its polygons must be used before
  // another path is planned.
  NavPathResult r = mesh.FindPath(from.poly, from.point, to.poly, to.point, filter, nav.path);
  if (r == NavPathResult::None) return false;
  // A partial path stops in the last polygon reached, at its point closest to the target.
  Vector3 end = r == NavPathResult::Complete ? to.point : mesh.ClosestPointOnPoly(nav.path.back(), to.point);
  mesh.StraightPath(from.point, end, nav.path.data(), static_cast<int>(nav.path.size()), path.corners);
  path.status = r == NavPathResult::Complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
  return true;
}

bool NavMesh::Raycast(Vector3 sourcePosition, Vector3 targetPosition, NavMeshHit& hit, int areaMask) {
  hit = NavMeshHit{};
  NavMeshWorld& nav = Nav();
  NavMeshWorld::Location from;
  if (!nav.Locate(sourcePosition, kQueryHorizontal, kQueryVertical, INFINITY, areaMask, from)) {
    // Starting off the mesh counts as blocked at once.
    hit.position = sourcePosition;
    hit.hit = true;
    return true;
  }
  const NavMeshData& mesh = *from.instance->data;
  NavMeshData::Walk w = mesh.MoveAlongSurface(from.poly, from.point, targetPosition, nav.Filter(areaMask), false);
  hit.position = w.reached;
  hit.normal = w.blocked ? w.wallNormal : Vector3::up();
  float dx = w.reached.x - from.point.x, dz = w.reached.z - from.point.z;
  // Ground-plane length only: moving 3 in x and 4 in z gives 5, whatever the height change.
  hit.distance = std::sqrt(dx * dx + dz * dz);
  // The polygon where the walk ended, not the one it started on.
  hit.mask = AreaBit(mesh, w.poly);
  hit.hit = w.blocked;
  return w.blocked;
}

void NavMesh::SetAreaCost(int areaIndex, float cost) { Nav().SetAreaCost(areaIndex, cost); }
float NavMesh::GetAreaCost(int areaIndex) { return Nav().GetAreaCost(areaIndex); }

}  // namespace cf
