#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

// Steers a monster in the world (roaming, chasing, following). The monster
// looks it up in its hierarchy and switches it on or off with its state; the
// steering itself comes with the navigation agents.
class WildMonsterAI : public NVBehaviour {};

}  // namespace cf
