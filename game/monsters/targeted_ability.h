#pragma once
#include "engine/core/prefab.h"
#include "game/monsters/monster_ability.h"

namespace cf {

// An ability aimed at the user's opponent, with its effect and the delay
// before it lands.
class TargetedAbility : public MonsterAbility {
 public:
  PrefabRef fxAbility;
  float hitDelay = 0;

  void UseAbility(Monster* user) override;
  // The user's current target when it is a Monster, otherwise nullptr.
  virtual Monster* AcquireTarget(Monster* user);
};

}  // namespace cf
