/*
 * Builds a live monster from a species number and a level, derives its fighting numbers and runs
 * it frame by frame. Setup goes from InitMonster through _ChangeMonster and ResetStat to
 * ChangeStateMonster, so model and level are in place before the statistics are computed. In
 * battle, Update leads to UpdateBattleState, Action and Attack, which only fires an animation
 * trigger; health drops when TakeDommage is called. Wild bonuses and potions rewrite the same
 * health, damage and timer fields that ResetStat fills, so a reset wipes them. Other objects are
 * held through Refs and tested before use, as they can vanish between frames.
 */
#include "game/monsters/base_monster.h"

#include <limits>
#include <string>

#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/tween/tweens.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/a_fight_zone.h"
#include "game/monsters/capture_bar.h"
#include "game/monsters/monster.h"
#include "game/monsters/monster_stat.h"
#include "game/monsters/wild_monster_ai.h"
#include "game/services/nv_manager.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

namespace {
// MonsterStat's own defaults, for a monster whose model could not be loaded.
constexpr int kDefaultPv = 3;
constexpr float kDefaultAttackRate = 1.5f;
constexpr float kDefaultDamage = 1.0f;
constexpr float kDefaultTauxCapture = 0.2f;

// The zone of the fight in progress, as the coordinator knows it.
AFightZone* RunningBattleZone() { return AFightZone::running ? AFightZone::running() : nullptr; }

// The implicit upcast needs the full definition of Monster, which this file includes.
AMonster* AsWorldMonster(Monster* m) { return m; }

// Ground effects are laid flat: turned 90 degrees about x.
Quaternion FlatFx() { return Quaternion::Euler({90, 0, 0}); }
}  // namespace

const char* ToString(BaseMonster::MonsterState s) {
  switch (s) {
    case BaseMonster::MonsterState::none: return "none";
    case BaseMonster::MonsterState::Follow: return "Follow";
    case BaseMonster::MonsterState::Battle: return "Battle";
    case BaseMonster::MonsterState::Wild: return "Wild";
    case BaseMonster::MonsterState::Capture: return "Capture";
  }
  return "?";
}

// Set before main, from the file that makes every monster: no Monster can
// exist while the conversion is unset, and no thread races to set it.
const bool BaseMonster::_worldViewSet = (_of = &AsWorldMonster, true);

// Membership is looked up in the follower list on each call, so there is no flag to keep in step.
// Without a player or an avatar the answer is false.
bool BaseMonster::isAlly() const {
  Player* player = PLAYER.get();
  if (!player || !player->character) return false;
  for (const Ref<Monster>& m : player->character->allyMonster())
    if (m.get() == this) return true;
  return false;
}

// The order matters: _lvl is read by the ResetStat inside _ChangeMonster, and _nav is used by
// ChangeStateMonster.
void BaseMonster::InitMonster(int id, int lvl, MonsterState state) {
  _nav = Ref<NavMeshAgent>(GetComponent<NavMeshAgent>());
  _lvl = lvl;
  _ChangeMonster(id);
  ChangeStateMonster(state);
  ListenToGameMode();
}

// Leftover experience in the record is turned into levels here, raising onLvlUp for each one. A
// record at level 3 with 7 experience pays 3, then 4, and ends at level 5 with 0.
void BaseMonster::InitMonster(const DataMonster& data, MonsterState state) {
  InitMonster(data.monsterID, data.monsterLvl, state);
  _xp = data.monsterExperience;
  int storedLvl = _lvl;
  UseXpForLevels();
  // A record saved before its experience was converted would otherwise show
  // the stored level's statistics until the next reset.
  if (_lvl != storedLvl) ResetStat();
  // The flag is not folded into _damage: damage() applies the factor when read, so this may come
  // after the statistics are set.
  _isSuperEvolve = data.isSuperEvolve;
  if (_isSuperEvolve && _stat)
    for (const Ref<GameObject>& part : _stat->seElements)
      if (part) part->SetActive(true);
}

// Swaps the species model, then looks up the parts that live in it again and recomputes the
// statistics, which also restores full health. The level, experience and state are kept.
void BaseMonster::_ChangeMonster(int id) {
  // At once, so the searches below cannot find the old model's components.
  if (GameObject* old = _visuel.get()) DestroyImmediate(old);
  _visuel.reset();
  _id = id;
  DeleteStunFX();
  PrefabRef model = RESOURCESMANAGER ? RESOURCESMANAGER->GetMonster(id) : nullptr;
  if (model) {
    GameObject* go = Instantiate(*model, transform());
    _visuel = Ref<GameObject>(go);
    _anim = Ref<Animator>(go->GetComponent<Animator>());
    // Switches on the model's second child; the count is tested first because a model may have
    // fewer children.
    if (go->transform()->childCount() > 1) go->transform()->GetChild(1)->gameObject()->SetActive(true);
  } else {
    _anim.reset();
    Debug::LogWarning("[Monster] no model for species " + std::to_string(id));
  }
  // The search includes inactive children, so parts that are switched off are found too.
  _stat = Ref<MonsterStat>(GetComponentInChildren<MonsterStat>(true));
  _wildMonsterAI = Ref<WildMonsterAI>(GetComponentInChildren<WildMonsterAI>(true));
  ResetStat();
}

void BaseMonster::ResetStat() {
  const MonsterStat* base = _stat.get();
  const float pv = static_cast<float>(base ? base->pv : kDefaultPv);
  const float damage = base ? base->damage : kDefaultDamage;
  const float lvl = static_cast<float>(_lvl);
  // At level 2 a species with 3 health gets 2 * 2 * 3 + 3 = 15, and one with 1 damage gets 1 + 1 *
  // (0.5 * 2) = 2.
  _maxPv = _pv = INCRESS_PV_LVL * lvl * pv + pv;
  // The timer starts full, so the first attack in range needs no wait.
  _attackRate = _time = base ? base->attackRate : kDefaultAttackRate;
  _damage = damage + damage * (INCRESS_DAMAGE_LVL * lvl);
  // The capture bar of the status widget (hidden until a capture) gets the
  // species' capture window.
  if (CaptureBar* bar = GetComponentInChildren<CaptureBar>(true))
    bar->SetSizeBar(base ? base->tauxCapture : kDefaultTauxCapture);
}

// Leaves the statistics alone: the caller runs ResetStat once after all levels are added.
void BaseMonster::AddLevel(int lvl) {
  _lvl += lvl;
  onLvlUp.Invoke(static_cast<float>(_lvl));
}

// Levels are converted first because both ResetStat and the gauge depend on the final level. At
// level 1 with 0 experience, a gain of 2 pays 1 for level 2 and leaves 1, a gauge of 0.5. The
// reset also refills health and drops potion boosts, even when no level is gained.
void BaseMonster::GainXp(int xp) {
  _xp += static_cast<float>(xp);
  UseXpForLevels();
  ResetStat();
  onXpGained.Invoke(GetJaugeXp(_lvl, _xp));
}

void BaseMonster::UseXpForLevels() {
  for (int n = 0; n < DataMonster::MAX_LEVELS_PER_CONVERSION; ++n) {
    // Written as a negated comparison so that a NaN experience also stops the loop. The second
    // test keeps _lvl + 1 from overflowing.
    if (!(_xp >= GetRequiredXp(_lvl)) || _lvl == std::numeric_limits<int>::max()) return;
    // The price is the level being left, so it must be paid before AddLevel raises _lvl.
    _xp -= static_cast<float>(_lvl);
    AddLevel(1);
  }
  // Reached only when every round of the loop bought a level. The unspent experience stays in _xp,
  // and the next call goes on from there.
  if (_xp >= GetRequiredXp(_lvl))
    Debug::LogWarning("[Monster] experience conversion stopped at level " + std::to_string(_lvl));
}

// Multiplies the current values, so a second call compounds until ResetStat. Health 15 becomes 30,
// an attack interval of 1.5 becomes 1.35, and damage 2 becomes 2.7.
void BaseMonster::IncressStatWildMonster() {
  _maxPv = _pv = _pv + _pv * INCRESS_PV_WILD;
  _attackRate = _time = _attackRate - _attackRate * DECRESS_ATTACKRATE_WILD;
  _damage = _damage + _damage * INCRESS_DAMAGE_WILD;
}

void BaseMonster::GetBoost(TypeEffect effect) {
  PrefabRef fx;
  switch (effect) {
    case TypeEffect::Heal:
      // No cap: a heal at full health goes above the maximum until the next reset.
      _pv += _maxPv * POTION_HEAL;
      onMonsterDamaged.Invoke(Self());
      fx = _fxHealing;
      break;
    case TypeEffect::Boost:
      // Boosts compound: damage 1 becomes 1.3, then 1.69, until the next reset.
      _damage += _damage * POTION_BOOST;
      fx = _fxDamage;
      break;
    default: return;
  }
  // The potion has already worked by now; a missing prefab only costs the visual effect.
  if (!fx) return;
  GameObject* go = Instantiate(*fx, transform());
  go->transform()->SetPosition(go->transform()->position() + Vector3::up() * 0.5f);
  // Remembered so that OnDisable can destroy it.
  _trash.emplace_back(go);
}

// The old stun effect goes first, so entering Capture twice does not leave two. Listeners are told
// after _currentState changes but before the tag and agent are updated, so they see the new state
// with the old agent settings. Battle and Capture leave the tag as it was.
void BaseMonster::ChangeStateMonster(MonsterState state) {
  DeleteStunFX();
  _currentState = state;
  onMonsterStateChanged.Invoke(state);
  NavMeshAgent* nav = _nav.get();
  switch (state) {
    case MonsterState::Follow:
      gameObject()->tag = "Untagged";
      SetNavMeshSetting(_followNavSetting.get());
      if (nav) nav->isStopped = false;
      break;
    case MonsterState::Battle:
      SetNavMeshSetting(_battleNavSetting.get());
      // The battle loop lets it walk when its target is out of reach.
      if (nav) nav->isStopped = true;
      break;
    case MonsterState::Wild:
      // The avatar starts a wild battle when it touches an object tagged "Monster".
      gameObject()->tag = "Monster";
      if (nav) nav->isStopped = false;
      SetNavMeshSetting(_wildNavSetting.get());
      break;
    case MonsterState::Capture:
      if (_fxStun) {
        GameObject* fx = Instantiate(*_fxStun, transform()->position() + Vector3::up() * FX_STUN_HEIGHT, FlatFx());
        // The effect is placed at a world position without being given the monster's transform, so
        // this reference is what DeleteStunFX uses to remove it.
        _currentFxStrun = Ref<GameObject>(fx);
      }
      break;
    case MonsterState::none: break;
  }
}

void BaseMonster::SetNavMeshSetting(const NavMeshAgentSetting* setting) {
  NavMeshAgent* nav = _nav.get();
  // Without a setting the agent keeps the values of the previous state.
  if (!setting || !nav) return;
  nav->speed = setting->speed;
  nav->angularSpeed = setting->angularSpeed;
  nav->acceleration = setting->acceleration;
}

void BaseMonster::TpMonster(Vector3 pos) {
  NavMeshAgent* nav = _nav.get();
  if (nav) nav->SetEnabled(false);
  transform()->SetPosition(pos);
  if (nav) nav->SetEnabled(true);
}

void BaseMonster::RespawnMonster() {
  Player* player = PLAYER.get();
  Character* avatar = player ? player->character.get() : nullptr;
  if (avatar) TpMonster(avatar->GetFollowPos(Self()));
}

void BaseMonster::ResetBattleMonster() {
  _target.reset();
  ResetStat();
  isWaiting = true;
}

// A target is kept while it is active and has health left; otherwise this frame goes to asking the
// zone for another, and Action starts on the next frame.
void BaseMonster::UpdateBattleState() {
  if (isWaiting) return;
  if (BaseMonster* t = _target.get(); t && t->gameObject()->activeInHierarchy() && t->pv() > 0) {
    Action();
    return;
  }
  AFightZone* zone = RunningBattleZone();
  _target = Ref<BaseMonster>(zone ? zone->GetTarget(Self()) : nullptr);
  // Nobody left to fight: idle until a zone starts the next fight.
  if (!_target) isWaiting = true;
}

void BaseMonster::Action() {
  BaseMonster* t = _target.get();
  if (!t) return;
  NavMeshAgent* nav = _nav.get();
  const Vector3 there = t->transform()->position();
  if (Vector3::Distance(transform()->position(), there) < ATTACK_RANGE) {
    transform()->LookAt(there);
    if (nav) nav->isStopped = true;
    Attack();
  } else if (nav) {
    // Undoes the stop made on entering Battle or on reaching an earlier position of the target.
    // The destination is set again each frame because the target may move.
    nav->isStopped = false;
    nav->SetDestination(there);
  }
}

void BaseMonster::Attack() {
  BaseMonster* t = _target.get();
  if (!t || t->pv() <= 0) return;
  if (_time >= _attackRate) {
    if (Animator* a = _anim.get()) a->SetTrigger("attack");
    _time = 0;
  } else {
    _time += Time::deltaTime();
  }
}

void BaseMonster::TakeDommage(float damage) {
  _pv -= damage;
  onMonsterDamaged.Invoke(Self());
  NVManager* nv = NVMANAGER.get();
  if (VibrationManager* vibes = nv ? nv->vibrationManager.get() : nullptr) vibes->LightImpact(HAPTIC_DELTA, "");
  // Read before onMonsterDead is raised, so the death effect appears where the blow landed even if
  // a listener moves the monster.
  const Vector3 at = transform()->position();
  if (_fxHit) Instantiate(*_fxHit, at + Vector3::up() * FX_HIT_HEIGHT, Quaternion::identity());
  if (_pv <= 0) {
    Shout(Random::Range(0.5f, 0.7f));
    onMonsterDead.Invoke(Self());
    if (_fxDeath) Instantiate(*_fxDeath, at + Vector3::up() * FX_DEATH_HEIGHT, FlatFx());
  }
}

void BaseMonster::Shout(float pitch) {
  if (SoundManager* s = Sounds()) s->PlayEffect("Monster" + std::to_string(_id), 1, pitch);
}

void BaseMonster::DeleteStunFX() {
  if (GameObject* fx = _currentFxStrun.get()) Destroy(fx);
  _currentFxStrun.reset();
}

// The scale stays at a thousandth afterwards, so code that shows the monster again has to set it.
void BaseMonster::Shrink(std::function<void()> then) {
  DOScale(transform(), Vector3::one() * 0.001f, AFightZone::DEAD_TIME).OnComplete(std::move(then));
}

void BaseMonster::DeadMonster() { DeadMonster(nullptr); }

void BaseMonster::DeadMonster(std::function<void()> actionOnComplete) {
  // The tween ends later, and the action itself may destroy the object, so the reference is tested
  // after the action has run.
  Ref<GameObject> go(gameObject());
  Shrink([go, action = std::move(actionOnComplete)] {
    if (action) action();
    if (go) go->SetActive(false);
  });
}

void BaseMonster::DeadMonsterWithDestroy() { DeadMonsterWithDestroy(nullptr); }

void BaseMonster::DeadMonsterWithDestroy(std::function<void()> actionOnComplete) {
  Ref<GameObject> go(gameObject());
  Shrink([go, action = std::move(actionOnComplete)] {
    if (action) action();
    if (go) Destroy(go.get());
  });
}

void BaseMonster::UpdateAIState() {
  WildMonsterAI* ai = _wildMonsterAI.get();
  CF_FAIL_NULL(ai);
  const bool roams = _currentState == MonsterState::Follow || _currentState == MonsterState::Wild;
  NavMeshAgent* nav = _nav.get();
  const bool on = roams && nav && nav->isActiveAndEnabled() && nav->isOnNavMesh();
  // SetEnabled is called only on a real change, not every frame.
  if (ai->enabled() != on) ai->SetEnabled(on);
}

void BaseMonster::Awake() {
  NVBehaviour::Awake();
  _nav = Ref<NavMeshAgent>(GetComponent<NavMeshAgent>());
}

void BaseMonster::OnEnable() {
  if (NavMeshAgent* nav = _nav.get()) nav->SetEnabled(true);
}

void BaseMonster::Start() {
  _wildMonsterAI = Ref<WildMonsterAI>(GetComponentInChildren<WildMonsterAI>(true));
  if (WildMonsterAI* ai = _wildMonsterAI.get()) ai->SetEnabled(_currentState == MonsterState::Wild);
}

void BaseMonster::Update() {
  if (_currentState == MonsterState::Battle) UpdateBattleState();
  UpdateAIState();
}

void BaseMonster::LateUpdate() {
  NavMeshAgent* nav = _nav.get();
  if (Animator* a = _anim.get()) a->SetBool("walk", nav && nav->velocity.magnitude() > WALK_SPEED);
  // Switching the agent off and on makes it look for the mesh at its present position; this
  // repeats each frame until it is on it.
  if (nav && !nav->isOnNavMesh()) {
    nav->SetEnabled(false);
    nav->SetEnabled(true);
  }
}

void BaseMonster::OnDisable() {
  for (const Ref<GameObject>& t : _trash)
    if (t) Destroy(t.get());
  _trash.clear();
  if (NavMeshAgent* nav = _nav.get()) nav->SetEnabled(false);
}

void BaseMonster::OnDestroy() {
  NVBehaviour::OnDestroy();
  StopListeningToGameMode();
}

void BaseMonster::OnGameModeChange(GameMode mode) {
  // Every wild monster of the map freezes while a fight runs.
  if (mode != GameMode::Battle && mode != GameMode::Free) return;
  NavMeshAgent* nav = _nav.get();
  if (_currentState != MonsterState::Wild || !nav || !nav->enabled()) return;
  // Battle stops the agent and Free lets it go again; the other modes returned above.
  nav->isStopped = mode == GameMode::Battle;
}

// The previous subscription is dropped first, so calling InitMonster again does not leave two
// listeners. The player is remembered in _modeSource so that removal goes to the one that issued
// the id, even if PLAYER has changed since.
void BaseMonster::ListenToGameMode() {
  StopListeningToGameMode();
  Player* player = PLAYER.get();
  if (!player) return;
  Ref<BaseMonster> self(this);
  _modeSource = Ref<Player>(player);
  _modeListener = player->onGameModeChange.AddListener([self](GameMode mode) {
    if (BaseMonster* m = self.get()) m->OnGameModeChange(mode);
  });
}

void BaseMonster::StopListeningToGameMode() {
  if (Player* player = _modeSource.get()) player->onGameModeChange.RemoveListener(_modeListener);
  _modeSource.reset();
  _modeListener = 0;
}

// Gives nullptr when this object is not a Monster.
Monster* BaseMonster::Self() { return dynamic_cast<Monster*>(this); }

Ref<Monster> BaseMonster::monster() { return Ref<Monster>(Self()); }

}  // namespace cf
