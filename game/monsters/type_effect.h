#pragma once
#include <cstdint>

namespace cf {
// The two potions a player can throw at a team monster.
enum class TypeEffect : std::int32_t { Heal = 0, Boost = 1 };
}  // namespace cf
