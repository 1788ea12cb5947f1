#pragma once
#include <string>

#include "engine/core/asset.h"

namespace cf {

class Monster;

// A special move a monster could use, with its cooldown. No monster uses one
// yet: using it does nothing.
class MonsterAbility : public Asset {
 public:
  std::string abilityName;
  std::string activeTime;
  float cooldownTime = 0;

  virtual void UseAbility(Monster* user);
};

}  // namespace cf
