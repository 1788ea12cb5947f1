/*
 * Keeps at most one mesh registration per surface: adding drops the previous one first, and an id
 * of zero means none is held, so repeated removal does nothing.
 */
#include "engine/nav/nav_mesh_surface.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_world.h"

namespace cf {

void NavMeshSurface::AddData() {
  RemoveData();
  if (!navMeshData || !gameObject()) return;
  instance_.id = gameObject()->world().Module<NavMeshWorld>().Add(navMeshData);
}

void NavMeshSurface::RemoveData() {
  if (instance_.id == 0) return;
  if (gameObject())
    if (NavMeshWorld* nav = gameObject()->world().FindModule<NavMeshWorld>()) nav->Remove(instance_.id);
  instance_.id = 0;
}

}  // namespace cf
