#include "game/world/character.h"

#include "game/monsters/monster.h"

namespace cf {

void Character::AddMonster(Monster* m) { _allyMonster.emplace_back(m); }

}  // namespace cf
