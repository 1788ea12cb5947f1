#pragma once
#include "game/base/world_hook.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class Monster;

// What a fighting monster asks of the place its fight runs in. The battle
// zones and their coordinator are built on top of the monsters: ABattleZone
// implements this, and the coordinator plugs in the zone of the running fight.
class AFightZone : public NVBehaviour {
 public:
  // Seconds a monster takes to shrink away when it leaves a fight.
  static constexpr float DEAD_TIME = 0.5f;

  // The zone of the fight in progress, as the coordinator knows it: nullptr
  // between fights, and empty until a coordinator sets it. Kept per world.
  static inline WorldHook<AFightZone, AFightZone*()> running;

  // The opponent `monster` should attack, or nullptr when there is none.
  virtual Monster* GetTarget(Monster* monster) = 0;
};

}  // namespace cf
