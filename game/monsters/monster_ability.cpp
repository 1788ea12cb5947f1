/*
 * Gives abilities a default use that has no effect; subclasses may override it.
 */
#include "game/monsters/monster_ability.h"

namespace cf {

void MonsterAbility::UseAbility(Monster*) {}

}  // namespace cf
