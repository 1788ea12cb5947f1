#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/world_slot.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class ABattleZone;
class EnemyTrainer;
class Monster;
class TrainerBattleZone;
class WildBattleZone;

// The one coordinator that starts and ends fights: it knows whether a fight
// runs and in which zone, picks the zone nearest to where the fight was
// triggered, wakes it, lets it set itself up and switches the game mode.
class BattleSystem : public NVBehaviour {
 public:
  enum class State : std::int32_t { None = 0, TrainerBattle = 1, WildBattle = 2 };

  // The registered coordinator, or nullptr.
  // The current world's coordinator (each game session has its own).
  static BattleSystem* Instance() { return instance.get(); }

  State state = State::None;
  Ref<ABattleZone> battleZone;

  // On creation: the first coordinator registers itself, a later one destroys
  // itself. The registered one plugs into the avatar's wild-monster contact
  // and tells the battle menu whether a fight runs.
  void Awake() override;
  // When first active: the battle menu may have been built after this woke.
  void Start() override;
  void OnDestroy() override;

  // Starts a wild fight against m, unless a fight is running.
  void StartWildBattle(Monster* m);
  // The fight itself. Without a wild zone in the loaded scenes it logs and
  // starts nothing, so no state is left without a zone.
  void _StartWildBattle(Monster* m);
  // Starts a fight against trainer, unless a fight is running.
  void StartTrainerBattle(EnemyTrainer* trainer);
  // The nearest trainer zone is woken where it stands. Without one it logs
  // and starts nothing.
  void _StartTrainerBattle(EnemyTrainer* trainer);
  // Back to no fight and the mode Free; nothing at all outside a fight.
  void EndBattle();

  // The wild zone nearest to worldPos (inactive ones included), or nullptr.
  WildBattleZone* GetClosestWildBattleZone(Vector3 worldPos);
  TrainerBattleZone* GetClosestTrainerBattleZone(Vector3 worldPos);

  // The zone of kind T nearest to worldPos among every loaded one, inactive
  // included; at equal distance the one found first. nullptr when there is none.
  template <typename T>
  static T* GetClosestZone(Vector3 worldPos) {
    T* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (T* zone : FindObjectsOfType<T>(true)) {
      const float d = Vector3::Distance(zone->transform()->position(), worldPos);
      if (d < bestDistance) {
        bestDistance = d;
        best = zone;
      }
    }
    return best;
  }

 private:
  void ConnectHooks();
  // The current world's coordinator (each game session has its own).
  static inline WorldSlot<BattleSystem> instance;
};

const char* ToString(BattleSystem::State s);

}  // namespace cf
