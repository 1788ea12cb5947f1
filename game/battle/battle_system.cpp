/*
 * Runs the life of a fight: a request picks the nearest zone, wakes it, lets it build its arena
 * and puts the player in Battle mode, and EndBattle takes the mode and the zone reference back.
 * ConnectHooks installs callbacks that look the coordinator up when called. The field state is the
 * guard: StartWildBattle and StartTrainerBattle go ahead only while it is None, and it leaves None
 * only once a zone has been found.
 */
#include "game/battle/battle_system.h"

#include "game/battle/enemy_trainer.h"
#include "game/battle/menu_battle.h"
#include "game/battle/trainer_battle_zone.h"
#include "game/battle/wild_battle_zone.h"
#include "game/framework/nv_scene_manager.h"
#include "game/monsters/monster.h"
#include "game/services/sound_manager.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

const char* ToString(BattleSystem::State s) {
  switch (s) {
    case BattleSystem::State::None: return "None";
    case BattleSystem::State::TrainerBattle: return "TrainerBattle";
    case BattleSystem::State::WildBattle: return "WildBattle";
  }
  return "?";
}

void BattleSystem::Awake() {
  NVBehaviour::Awake();
  // A duplicate returns before ConnectHooks and never registers. Start and OnDestroy compare
  // instance with this for the same reason: a dying duplicate must leave the slot to the first
  // coordinator.
  if (instance && instance.get() != this) {
    Destroy(this);
    return;
  }
  instance = Ref<BattleSystem>(this);
  ConnectHooks();
}

void BattleSystem::Start() {
  if (instance.get() == this) ConnectHooks();
}

void BattleSystem::OnDestroy() {
  if (instance.get() == this) instance.reset();
  NVBehaviour::OnDestroy();
}

void BattleSystem::ConnectHooks() {
  // Both go through Instance, so they stay right whichever coordinator is
  // registered, and do nothing once none is.
  // The world save reads and restores the beaten trainers of the loaded maps
  // (a source set beforehand, by a test, stays).
  if (!NvSceneManager::trainerSource)
    NvSceneManager::trainerSource = [] {
      std::vector<NvSceneManager::TrainerView> out;
      for (EnemyTrainer* t : FindObjectsOfType<EnemyTrainer>(true)) {
        // The callback keeps a Ref instead of the raw pointer, so marking a trainer that has been
        // destroyed since does nothing.
        Ref<EnemyTrainer> ref(t);
        out.push_back({t->gameObject()->name, t->looser(), t->arenaChampion, [ref] {
                         if (ref) ref->SetLooser(true);
                       }});
      }
      return out;
    };
  AFightZone::running = []() -> AFightZone* {
    BattleSystem* bs = Instance();
    return bs ? bs->battleZone.get() : nullptr;
  };
  Character::startWildBattle = [](Monster* m) {
    if (BattleSystem* bs = Instance()) bs->StartWildBattle(m);
  };
  if (MenuBattle::current) {
    MenuBattle::current->isFightRunning = [] {
      BattleSystem* bs = Instance();
      return bs && bs->state != State::None;
    };
  }
}

void BattleSystem::StartWildBattle(Monster* m) {
  if (state == State::None) _StartWildBattle(m);
}

void BattleSystem::_StartWildBattle(Monster* m) {
  if (!m) return;
  WildBattleZone* zone = GetClosestWildBattleZone(m->transform()->position());
  if (!zone) {
    Debug::LogWarning("[BattleSystem] no wild battle zone in the loaded scenes: no fight");
    return;
  }
  // The battle menu may have been built since this coordinator woke.
  ConnectHooks();
  state = State::WildBattle;
  if (SoundManager* s = Sounds()) s->PlayEffect("Woosh");
  zone->gameObject()->SetActive(true);
  // The zone moves to the avatar before SetupArena, so its child markers are already around the
  // avatar when the arena is built.
  if (PLAYER && PLAYER->character) zone->transform()->SetPosition(PLAYER->character->transform()->position());
  zone->SetupArena(m);
  battleZone = Ref<ABattleZone>(zone);
  if (PLAYER) PLAYER->SetCurrentGameMode(GameMode::Battle);
}

void BattleSystem::StartTrainerBattle(EnemyTrainer* trainer) {
  if (state == State::None) _StartTrainerBattle(trainer);
}

void BattleSystem::_StartTrainerBattle(EnemyTrainer* trainer) {
  if (!trainer) return;
  TrainerBattleZone* zone = GetClosestTrainerBattleZone(trainer->transform()->position());
  if (!zone) {
    Debug::LogWarning("[BattleSystem] no trainer battle zone in the loaded scenes: no fight");
    return;
  }
  ConnectHooks();
  state = State::TrainerBattle;
  zone->gameObject()->SetActive(true);
  zone->SetUpArena(trainer);
  // Must come before the mode switch: on Battle, EnemyTrainer::OnGameModeChange reads battleZone
  // to learn whether a trainer fight runs, and without it the bystanders would stay visible.
  battleZone = Ref<ABattleZone>(zone);
  if (PLAYER) PLAYER->SetCurrentGameMode(GameMode::Battle);
}

void BattleSystem::EndBattle() {
  if (state == State::None) return;
  // Cleared before the mode changes, so code reacting to Free already reads None, while battleZone
  // still names the finished zone until the last line.
  state = State::None;
  if (PLAYER) PLAYER->SetCurrentGameMode(GameMode::Free);
  battleZone.reset();
}

WildBattleZone* BattleSystem::GetClosestWildBattleZone(Vector3 worldPos) {
  return GetClosestZone<WildBattleZone>(worldPos);
}

TrainerBattleZone* BattleSystem::GetClosestTrainerBattleZone(Vector3 worldPos) {
  return GetClosestZone<TrainerBattleZone>(worldPos);
}

}  // namespace cf
