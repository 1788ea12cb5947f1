#pragma once
#include "game/monsters/base_monster.h"

namespace cf {

// The component on every live monster object: team followers, wild monsters,
// trainers' monsters and the ones traders show.
class Monster : public BaseMonster {};

}  // namespace cf
