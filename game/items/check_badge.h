#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

// A gate standing in a passage until the player holds the badge it names. It
// looks once, when first active: a gate opens when its map is next loaded.
class CheckBadge : public NVBehaviour {
 public:
  // The badge index that opens it.
  int badge = 0;

  void Start() override;
};

}  // namespace cf
