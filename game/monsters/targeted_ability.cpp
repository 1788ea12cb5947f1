/*
 * Finds the opponent an ability is aimed at; using the ability has no effect.
 */
#include "game/monsters/targeted_ability.h"

#include "game/monsters/monster.h"

namespace cf {

void TargetedAbility::UseAbility(Monster*) {}

Monster* TargetedAbility::AcquireTarget(Monster* user) {
  return user ? dynamic_cast<Monster*>(user->target()) : nullptr;
}

}  // namespace cf
