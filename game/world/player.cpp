#include "game/world/player.h"

namespace cf {

const char* ToString(GameMode m) {
  switch (m) {
    case GameMode::Free: return "Free";
    case GameMode::Battle: return "Battle";
    case GameMode::Menu: return "Menu";
    case GameMode::Loose: return "Loose";
    case GameMode::Trainer: return "Trainer";
  }
  return "?";
}

void Player::SetCurrentGameMode(GameMode value) {
  if (value == _currentGameMode) return;
  _currentGameMode = value;
  onGameModeChange.Invoke(value);
}

void Player::SetSpawnPoint(const GameObject* point) {
  if (point) spawnPoint = point->transform()->position();
}

}  // namespace cf
