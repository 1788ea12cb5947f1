#pragma once
#include <memory>

#include "game/framework/nv_behaviour.h"

namespace cf {

class Monster;
class MonsterAbility;

// Lets the monster on its object use one ability, then counts down its
// cooldown and announces when it is ready again.
class MonsterAbilityController : public NVBehaviour {
 public:
  enum class AbilityState : int { Ready = 0, Active = 1, CoolDown = 2 };

  std::shared_ptr<MonsterAbility> monsterAbility;
  // Once, on the frame the cooldown runs out.
  Event<> onAbilityReady;

  float cooldownTimer() const { return _cooldownTimer; }
  Monster* user() const { return _user.get(); }

  // On creation: the monster on the same object.
  void Awake() override;
  void Update() override;
  // Uses the ability when the cooldown is over; otherwise nothing.
  void UseAbility();

 private:
  Ref<Monster> _user;
  float _cooldownTimer = 0;
};

}  // namespace cf
