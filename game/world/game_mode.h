#pragma once
#include <cstdint>

namespace cf {
// What the player is doing; announced by Player.onGameModeChange.
enum class GameMode : std::int32_t { Free = 0, Battle = 1, Menu = 2, Loose = 3, Trainer = 4 };
const char* ToString(GameMode m);
}  // namespace cf
