#pragma once
#include <cstdint>
#include <string>

#include "game/framework/nv_behaviour.h"

namespace cf {

// One end of a passage between two maps. Leaving through it loads the other
// map and puts the avatar on the end there that has the same identifier.
class SceneTransition : public NVBehaviour {
 public:
  enum class DestinationIdentifier : std::int32_t { A = 0, B = 1, C = 2, D = 3, E = 4 };

  // Where the avatar stands when it arrives through this end.
  Ref<GameObject> spawnPoint;
  DestinationIdentifier destinationIdentifier = DestinationIdentifier::A;
  // Leaving through this end starts a new loop of the world.
  bool isLast = false;
  // The map scene to load.
  std::string transitionScene;

  // Wired to a scene event by the content (a trigger volume at the passage).
  void Transition();

  // The first active end with this identifier in the loaded map, or nullptr.
  static SceneTransition* FindArrival(DestinationIdentifier id);
};

const char* ToString(SceneTransition::DestinationIdentifier id);

}  // namespace cf
