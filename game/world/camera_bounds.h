#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

// A map's bounds for the cameras that follow the avatar: while the map is
// loaded, no follow camera leaves [min, max] on world x and z, so none looks
// back at the map from outside its edge.
class CameraBounds : public NVBehaviour {
 public:
  Vector2 min{-30, -30};
  Vector2 max{30, 30};

  void OnEnable() override;
  void OnDisable() override;
  // Confines every following camera now (a camera made later joins at the next map).
  void Apply(bool on);
};

}  // namespace cf
