/*
 * Holds an ability back with a countdown: a successful use starts the timer, Update runs it down
 * by frame time, and the frame that ends it fires onAbilityReady.
 */
#include "game/monsters/monster_ability_controller.h"

#include "game/monsters/monster.h"
#include "game/monsters/monster_ability.h"

namespace cf {

void MonsterAbilityController::Awake() {
  NVBehaviour::Awake();
  _user = Ref<Monster>(GetComponent<Monster>());
}

void MonsterAbilityController::Update() {
  if (_cooldownTimer <= 0) return;
  _cooldownTimer -= Time::deltaTime();
  if (_cooldownTimer <= 0) onAbilityReady.Invoke();
}

void MonsterAbilityController::UseAbility() {
  if (_cooldownTimer > 0 || !monsterAbility) return;
  monsterAbility->UseAbility(_user.get());
  // A cooldown of 0 leaves the timer idle, so the ability is usable again at once and
  // onAbilityReady does not fire.
  _cooldownTimer = monsterAbility->cooldownTime;
}

}  // namespace cf
