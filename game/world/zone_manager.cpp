/*
 * On start, measures the distance from the avatar to each spawner below this object, switches them
 * all off, then switches the nearest back on.
 */
#include "game/world/zone_manager.h"

#include "game/world/character.h"
#include "game/world/monster_spawner.h"
#include "game/world/player.h"

namespace cf {

void ZoneManager::Start() {
  MonsterSpawner* closest = GetClosestSpawner();
  if (!closest) {
    Debug::LogError("[ZoneManager] " + gameObject()->name + " has no spawner");
    return;
  }
  // Switching off comes first; the other order would switch the chosen spawner off again.
  DeactivateAllZones();
  ActivateZone(closest);
}

void ZoneManager::ActivateZone(MonsterSpawner* zoneSpawner) {
  if (zoneSpawner) zoneSpawner->gameObject()->SetActive(true);
}

void ZoneManager::DeactivateAllZones() {
  for (MonsterSpawner* s : GetZonesSpawners()) s->gameObject()->SetActive(false);
}

std::vector<MonsterSpawner*> ZoneManager::GetZonesSpawners() const {
  // Inactive spawners must be included, or those already switched off could not be found again.
  return gameObject()->GetComponentsInChildren<MonsterSpawner>(true);
}

MonsterSpawner* ZoneManager::GetClosestSpawner() const {
  Character* c = PLAYER ? PLAYER->character.get() : nullptr;
  const Vector3 from = c ? c->transform()->position() : transform()->position();
  MonsterSpawner* best = nullptr;
  float bestDistance = 0;
  for (MonsterSpawner* s : GetZonesSpawners()) {
    const float d = Vector3::Distance(from, s->transform()->position());
    // The first spawner is taken without comparing, so the initial 0 is not mistaken for a
    // distance.
    if (!best || d < bestDistance) {
      best = s;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace cf
