#pragma once
#include <string>
#include <vector>

#include "game/framework/nv_behaviour.h"
#include "game/base/data_monster.h"
#include "game/world/game_mode.h"

namespace cf {

class Character;
class EvolutionSystem;
class Monster;

// The player's roster, history, game mode and respawn point.
//
// The roster is the list of owned monsters in roster order; its first
// MAX_SIZE_TEAM records walk behind the avatar as live monsters, follower i
// being record i. The history lists every species ever owned. Both are loaded
// once, on creation, and rewritten to the save after every change, on pause
// and at quit.
class Player : public NVBehaviour {
 public:
  static constexpr int MAX_SIZE_TEAM = 3;

  Ref<Character> character;
  Ref<EvolutionSystem> evolutionSystem;
  // The follower body, instantiated for every team monster.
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

  // On creation: loads the roster and creates the followers.
  void Awake() override;
  void ClaimServiceSlot() override { Claim(PLAYER, this); }
  // Pausing saves the roster.
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void InitMonsterData();
  // The live follower of a record, 2.5 units behind the avatar along -z,
  // under the Game object; appended to the avatar's followers.
  Monster* CreateMonster(const DataMonster& data);
  void InitMonsterAlly();
  // A caught or received monster: always a new record; it follows when the
  // team has room, otherwise only its record stays.
  void TryToAddMonster(Monster* m);
  // A monster given by species: ignored when that species is already owned.
  void TryToAddMonster(int id, int lvl, bool isSuperEvolve);
  // A trade: every owned monster of species myMonster leaves, NewMonster joins.
  void ExchangeMonster(int myMonster, Monster* NewMonster);
  // Copies the followers' live level, experience and flag into their records,
  // completes the history, writes both.
  void SaveMonster();
  // Writes the roster as it is, without the followers' live values.
  void RefreshData();

  // Exchanges two entries in place. An index outside the list (a drop on a
  // slot that has no monster) leaves the list as it is.
  template <typename T>
  static std::vector<T>& Swap(std::vector<T>& list, int indexA, int indexB) {
    const auto inside = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < list.size(); };
    if (!inside(indexA) || !inside(indexB)) {
      Debug::LogWarning("[Player] swap outside the list: " + std::to_string(indexA) + ", " + std::to_string(indexB));
      return list;
    }
    std::swap(list[static_cast<std::size_t>(indexA)], list[static_cast<std::size_t>(indexB)]);
    return list;
  }
  void SwapToDataMonster(int a, int b) { Swap(_dataMonster, a, b); }

 protected:
  GameMode _currentGameMode = GameMode::Free;
  std::vector<DataMonster> _dataMonster;
  std::vector<int> _dataHistoriqueMonster;

 private:
  int FollowerCount() const;
  // A monster that joins the team lives under the Game object, so it outlives
  // the map it was met in.
  void JoinTeam(Monster* m, int index);
  void AddToHistoryOnce(int id);
};

}  // namespace cf
