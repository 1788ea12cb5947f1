/*
 * Places the avatar when a map is created: the nearest spawn point is stored in the player, and
 * the avatar is then respawned there. Without a player, an avatar or a live spawn point, nothing
 * moves.
 */
#include "game/world/map.h"

#include "engine/nav/nav_mesh_agent.h"

#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

void Map::Awake() {
  NVBehaviour::Awake();
  Player* p = player();
  if (!p || !p->character) return;
  GameObject* point = GetClosestSpawnPoint(p->character->transform()->position());
  if (!point) {
    Debug::LogError("[Map] " + gameObject()->name + " has no spawn point");
    return;
  }
  // Must come first: the steps below read the position this stores in spawnPoint.
  p->SetSpawnPoint(point);
  // The avatar waits with its agent off until a map gives it ground; a fight
  // keeps it off on purpose.
  NavMeshAgent* nav = p->character->GetComponent<NavMeshAgent>();
  if (nav && !nav->enabled() && p->currentGameMode() != GameMode::Battle) {
    // Moved before the agent is enabled, so that it wakes on this map's ground.
    p->character->transform()->SetPosition(p->spawnPoint);
    nav->SetEnabled(true);
  }
  p->character->RespawnCharacter(p->spawnPoint);
}

GameObject* Map::GetClosestSpawnPoint(Vector3 pos) const {
  GameObject* best = nullptr;
  float bestDistance = 0;
  for (const Ref<GameObject>& r : spawnPoints) {
    GameObject* g = r.get();
    if (!g) continue;
    const float d = Vector3::Distance(pos, g->transform()->position());
    // The first live point is taken whatever its distance, so the initial 0 is never compared.
    if (!best || d < bestDistance) {
      best = g;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace cf
