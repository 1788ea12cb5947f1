#pragma once
#include <vector>

#include "game/framework/nv_behaviour.h"
#include "game/monsters/data_monster.h"
#include "game/world/game_mode.h"

namespace cf {

class Character;
class EvolutionSystem;

// The player's roster, history, game mode and respawn point.
class Player : public NVBehaviour {
 public:
  static constexpr int MAX_SIZE_TEAM = 3;

  Ref<Character> character;
  Ref<EvolutionSystem> evolutionSystem;
  PrefabRef _prefMonster;
  Event<> onAddMonster;
  Event<GameMode> onGameModeChange;
  Vector3 spawnPoint;

  std::vector<DataMonster>& dataMonster() { return _dataMonster; }
  std::vector<int>& dataHistoriqueMonster() { return _dataHistoriqueMonster; }
  GameMode currentGameMode() const { return _currentGameMode; }
  // A real change stores the mode, then raises onGameModeChange.
  void SetCurrentGameMode(GameMode value);
  void SetSpawnPoint(const GameObject* point);

  template <typename T>
  static std::vector<T>& Swap(std::vector<T>& list, int indexA, int indexB) {
    std::swap(list.at(static_cast<std::size_t>(indexA)), list.at(static_cast<std::size_t>(indexB)));
    return list;
  }
  void SwapToDataMonster(int a, int b) { Swap(_dataMonster, a, b); }

 protected:
  GameMode _currentGameMode = GameMode::Free;
  std::vector<DataMonster> _dataMonster;
  std::vector<int> _dataHistoriqueMonster;
};

}  // namespace cf
