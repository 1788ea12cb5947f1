#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/prefab.h"
#include "game/framework/nv_behaviour.h"
#include "game/base/data_monster.h"
#include "game/monsters/type_effect.h"
#include "game/world/a_monster.h"
#include "game/world/game_mode.h"

namespace cf {

class Animator;
class Monster;
class MonsterStat;
class NavMeshAgent;
class NavMeshAgentSetting;
class WildMonsterAI;

// Every live monster: its species, level, experience and the statistics that
// follow from them, the wild battle bonus and the potions. The species model
// (from the resource catalogue) is instantiated as a child and replaced when
// the species changes.
//
// It is always in one state. Following and Wild monsters are steered by the
// WildMonsterAI in their hierarchy, switched on exactly while the agent is on
// the navigation mesh. In Battle a monster fights on its own: it asks the zone
// of the running fight for a target, walks up to it and triggers its attack
// animation on its attack timer; the blow lands on the animation's hit frame
// (EventAnimMonster). Capture shows a stun effect. Deaths are only reported:
// the zones decide what follows.
class BaseMonster : public AMonster {
 public:
  static constexpr float ATTACK_RANGE = 1.0f;
  static constexpr float INCRESS_PV_LVL = 2.0f;
  static constexpr float INCRESS_DAMAGE_LVL = 0.5f;
  static constexpr float INCRESS_PV_WILD = 1.0f;
  static constexpr float INCRESS_DAMAGE_WILD = 0.35f;
  static constexpr float DECRESS_ATTACKRATE_WILD = 0.1f;
  // Share of maximum health a heal potion gives, and damage share of a boost.
  static constexpr float POTION_HEAL = 0.3f;
  static constexpr float POTION_BOOST = 0.3f;
  static constexpr float SUPER_EVOLVE_DAMAGE = 1.5f;
  // An agent moving faster than this plays the walk animation.
  static constexpr float WALK_SPEED = 0.5f;
  // Where effects appear, above the monster's position.
  static constexpr float FX_HIT_HEIGHT = 1.0f;
  static constexpr float FX_DEATH_HEIGHT = 0.1f;
  static constexpr float FX_STUN_HEIGHT = 1.3f;
  static constexpr float HAPTIC_DELTA = 0.03f;

  // Set in the monster template.
  PrefabRef _fxDeath;
  PrefabRef _fxHit;
  PrefabRef _fxStun;
  PrefabRef _fxHealing;
  PrefabRef _fxDamage;
  std::shared_ptr<NavMeshAgentSetting> _followNavSetting;
  std::shared_ptr<NavMeshAgentSetting> _wildNavSetting;
  std::shared_ptr<NavMeshAgentSetting> _battleNavSetting;
  // While true the monster does nothing in battle; arenas clear it.
  bool isWaiting = true;

  // The new level, once per level gained.
  Event<float> onLvlUp;
  // The experience gauge fill after a gain and its level-ups.
  Event<float> onXpGained;
  // Health changed by a hit or a heal.
  Event<Monster*> onMonsterDamaged;
  // Every state entry, also of the current state.
  Event<MonsterState> onMonsterStateChanged;
  // A hit left health at or below 0.
  Event<Monster*> onMonsterDead;

  int id() const override { return _id; }
  int lvl() const override { return _lvl; }
  float xp() const override { return _xp; }
  float maxPv() const { return _maxPv; }
  float pv() const { return _pv; }
  // Effective damage of one hit: super-evolved monsters hit half again as hard.
  float damage() const { return _isSuperEvolve ? _damage * SUPER_EVOLVE_DAMAGE : _damage; }
  float attackRate() const { return _attackRate; }
  float attackTimer() const { return _time; }
  bool isAlive() const { return _pv > 0; }
  // In the avatar's list of followers.
  bool isAlly() const;
  bool isSuperEvolve() const override { return _isSuperEvolve; }
  void SetIsSuperEvolve(bool value) { _isSuperEvolve = value; }
  MonsterStat* stat() const { return _stat.get(); }
  NavMeshAgent* nav() const { return _nav.get(); }
  BaseMonster* target() const { return _target.get(); }
  MonsterState currentState() const override { return _currentState; }
  // The current instance of the species model.
  GameObject* visuel() const { return _visuel.get(); }
  Animator* anim() const { return _anim.get(); }
  WildMonsterAI* wildMonsterAI() const { return _wildMonsterAI.get(); }
  Ref<Monster> monster() override;
  // The stun effect shown in the Capture state, or nullptr.
  GameObject* currentFxStun() const { return _currentFxStrun.get(); }
  const std::vector<Ref<GameObject>>& trash() const { return _trash; }

  void InitMonster(int id, int lvl, MonsterState state) override;
  // As above from a saved record, then its experience and super-evolved look.
  void InitMonster(const DataMonster& data, MonsterState state) override;
  void ChangeMonster(int id) { _ChangeMonster(id); }
  // Health, damage and attack rate from the species and the level; full health.
  void ResetStat();
  void AddLevel(int lvl);
  // Adds experience, levels up, resets the statistics, raises onXpGained.
  void GainXp(int xp);
  void UseXpForLevels();
  static float GetRequiredXp(int lvl) { return static_cast<float>(lvl); }
  static float GetJaugeXp(int lvl, float xp) { return xp / static_cast<float>(lvl); }
  // The bonus of a wild opponent when its battle starts.
  void IncressStatWildMonster();
  void GetBoost(TypeEffect effect);

  // Enters state: its agent setting, tag and effects. Also when the state
  // does not change (onMonsterStateChanged is raised every time).
  void ChangeStateMonster(MonsterState state) override;
  // Copies speed, angular speed and acceleration onto the agent.
  void SetNavMeshSetting(const NavMeshAgentSetting* setting);
  // Agent off, position set, agent on: the agent lands on the mesh there.
  void TpMonster(Vector3 pos) override;
  // To this monster's follow point behind the avatar.
  void RespawnMonster();
  // Out of a fight: no target, statistics reset, waiting.
  void ResetBattleMonster();

  // The battle loop, every frame in the Battle state.
  void UpdateBattleState();
  void Action();
  void Attack();
  void TakeDommage(float damage);
  // The species' cry, "Monster" + id.
  void Shout(float pitch);
  void DeleteStunFX();

  // Shrink over AFightZone::DEAD_TIME, then switch the object off (or destroy
  // it); the action runs first.
  void DeadMonster();
  void DeadMonster(std::function<void()> actionOnComplete);
  void DeadMonsterWithDestroy();
  void DeadMonsterWithDestroy(std::function<void()> actionOnComplete);

  // The AI steers exactly while the monster follows or roams on the mesh.
  void UpdateAIState();

  // On creation: the agent on its own object.
  void Awake() override;
  // Enables the agent.
  void OnEnable() override;
  // First frame: the AI of the hierarchy starts on for a wild monster.
  void Start() override;
  // The battle loop, then the AI switch.
  void Update() override;
  // The walk animation follows the agent's speed; an agent that is off the
  // mesh is put back onto it.
  void LateUpdate() override;
  // Potion effects it spawned go with it whenever it is disabled; the agent
  // is disabled too.
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  virtual void _ChangeMonster(int id);
  // The player's game mode changed (listened to from InitMonster on): wild
  // monsters freeze during battles once they walk on an agent.
  virtual void OnGameModeChange(GameMode mode);

  int _id = 0;
  int _lvl = 1;
  float _xp = 0;
  float _maxPv = 0;
  float _pv = 3;
  float _attackRate = 1.5f;
  float _time = 1.5f;
  float _damage = 1.0f;
  bool _isSuperEvolve = false;
  MonsterState _currentState = MonsterState::none;
  Ref<GameObject> _visuel;
  Ref<Animator> _anim;
  Ref<NavMeshAgent> _nav;
  Ref<MonsterStat> _stat;
  Ref<WildMonsterAI> _wildMonsterAI;
  Ref<BaseMonster> _target;
  Ref<GameObject> _currentFxStrun;
  std::vector<Ref<GameObject>> _trash;

 private:
  // The world's conversion to AMonster (AMonster::Of).
  static const bool _worldViewSet;
  void ListenToGameMode();
  void StopListeningToGameMode();
  void Shrink(std::function<void()> then);
  Monster* Self();
  Ref<Player> _modeSource;
  ListenerId _modeListener = 0;
};

const char* ToString(BaseMonster::MonsterState s);

}  // namespace cf
