#pragma once
#include <vector>

#include "engine/core/prefab.h"
#include "game/battle/a_battle_zone.h"

namespace cf {

class EnemyTrainer;
class VirtualCamera;

// The arena of a trainer fight. It stays where the map placed it: the screen
// fades to black, avatar, team and trainer are teleported onto its markers,
// the screen clears, the trainer sends its monsters out on flying icons and
// 3 s later they fight. A win gives every owned monster the sum of the
// trainer's levels as experience and marks the trainer beaten.
class TrainerBattleZone : public ABattleZone {
 public:
  static constexpr float FADE_TIME = 0.5f;
  static constexpr float BLACK_HOLD = 0.7f;
  static constexpr float START_DELAY = 3.0f;
  static constexpr float PLACE_TIME = 0.5f;
  static constexpr float XP_TEXT_DELAY = 0.5f;
  // After a win the team lands this far from the avatar, towards world -z.
  static constexpr float TEAM_BEHIND = 3.0f;

  // Set in the scene.
  Ref<GameObject> tEnemyPos;
  Ref<GameObject> tPlayerPos;
  std::vector<Ref<GameObject>> tMonsterEnemyPos;
  std::vector<Ref<GameObject>> tMonsterAllyPos;
  PrefabRef _fxGainXp;
  Ref<VirtualCamera> vcam;

  EnemyTrainer* enemyTrainer() const { return _enemyTrainer.get(); }

  // Called by the coordinator with the zone active: the arena sequence.
  void SetUpArena(EnemyTrainer* enemy);
  void LaunchCinematic();
  void SetPosPlayer();
  void SetPosEnemy(EnemyTrainer* enemy);
  void SetPosAlly(std::vector<Ref<Monster>>& monsters);
  void StartBattle();
  void DeadMonster(Monster* m) override;
  void WinBattle();
  // Rewards and clean-up of a won fight.
  void ResetBattleZone();
  void ResetBattleZoneIfLoose() override;
  bool TrainerEnemyIsMe(const EnemyTrainer* m) const { return m && _enemyTrainer.get() == m; }

  // Deactivating the zone forgets its trainer.
  void OnDisable() override;

 private:
  // The steps of ResetBattleZone; SendEnemiesAway answers the sum of their levels.
  int SendEnemiesAway();
  void RegrowTeam(int xp);
  void RegrowAvatar();
  Ref<EnemyTrainer> _enemyTrainer;
};

}  // namespace cf
