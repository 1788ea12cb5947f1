#pragma once
#include <string>

#include "game/framework/nv_behaviour.h"

namespace cf {

// A trigger volume that sends the avatar to another map. The avatar arrives on
// that map's spawn point nearest to where it stood.
class Portail : public NVBehaviour {
 public:
  // The map scene to load.
  std::string scene;

  // Any collider of the avatar (its object or a parent carries Character)
  // starts the change, whatever the game mode.
  void OnTriggerEnter(Collider* other) override;
};

}  // namespace cf
