#pragma once
#include <vector>

#include "game/framework/nv_behaviour.h"

namespace cf {

// A map's arrival points. When the map loads, the avatar and its followers
// go to the one nearest to the avatar, which becomes the respawn point.
class Map : public NVBehaviour {
 public:
  std::vector<Ref<GameObject>> spawnPoints;

  // On creation, when the map's objects are made: places the avatar.
  void Awake() override;
  // Smallest 3D distance, the first listed on a tie; nullptr without points.
  GameObject* GetClosestSpawnPoint(Vector3 pos) const;
};

}  // namespace cf
