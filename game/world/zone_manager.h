#pragma once
#include <vector>

#include "game/framework/nv_behaviour.h"

namespace cf {

class MonsterSpawner;

// Holds a map's spawners (its descendants, active or not) and keeps only the
// one nearest to the avatar running.
class ZoneManager : public NVBehaviour {
 public:
  // When first active: the spawner nearest to the avatar is the only one
  // left active. Content creates the manager before its spawners, so this
  // runs before any spawner starts.
  void Start() override;

  void ActivateZone(MonsterSpawner* zoneSpawner);
  void DeactivateAllZones();
  std::vector<MonsterSpawner*> GetZonesSpawners() const;
  // Nearest to the avatar (first in descendant order on a tie); nullptr when
  // there are no spawners.
  MonsterSpawner* GetClosestSpawner() const;
};

}  // namespace cf
