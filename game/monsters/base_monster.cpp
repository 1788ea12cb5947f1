#include "game/monsters/base_monster.h"

#include <limits>
#include <string>

#include "game/framework/resources_manager.h"
#include "game/monsters/monster.h"
#include "game/monsters/monster_stat.h"
#include "game/monsters/wild_monster_ai.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

namespace {
// MonsterStat's own defaults, for a monster whose model could not be loaded.
constexpr int kDefaultPv = 3;
constexpr float kDefaultAttackRate = 1.5f;
constexpr float kDefaultDamage = 1.0f;
}  // namespace

bool BaseMonster::isAlly() const {
  Player* player = PLAYER.get();
  if (!player || !player->character) return false;
  for (const Ref<Monster>& m : player->character->allyMonster())
    if (m.get() == this) return true;
  return false;
}

void BaseMonster::InitMonster(int id, int lvl, MonsterState state) {
  _lvl = lvl;
  _ChangeMonster(id);
  ChangeStateMonster(state);
  ListenToGameMode();
}

void BaseMonster::InitMonster(const DataMonster& data, MonsterState state) {
  InitMonster(data.monsterID, data.monsterLvl, state);
  _xp = data.monsterExperience;
  int storedLvl = _lvl;
  UseXpForLevels();
  // A record saved before its experience was converted would otherwise show
  // the stored level's statistics until the next reset.
  if (_lvl != storedLvl) ResetStat();
  _isSuperEvolve = data.isSuperEvolve;
  if (_isSuperEvolve && _stat)
    for (const Ref<GameObject>& part : _stat->seElements)
      if (part) part->SetActive(true);
}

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
    if (go->transform()->childCount() > 1) go->transform()->GetChild(1)->gameObject()->SetActive(true);
  } else {
    Debug::LogWarning("[Monster] no model for species " + std::to_string(id));
  }
  _stat = Ref<MonsterStat>(GetComponentInChildren<MonsterStat>(true));
  _wildMonsterAI = Ref<WildMonsterAI>(GetComponentInChildren<WildMonsterAI>(true));
  ResetStat();
}

void BaseMonster::ResetStat() {
  const MonsterStat* base = _stat.get();
  const float pv = static_cast<float>(base ? base->pv : kDefaultPv);
  const float damage = base ? base->damage : kDefaultDamage;
  const float lvl = static_cast<float>(_lvl);
  _maxPv = _pv = INCRESS_PV_LVL * lvl * pv + pv;
  _attackRate = _time = base ? base->attackRate : kDefaultAttackRate;
  _damage = damage + damage * (INCRESS_DAMAGE_LVL * lvl);
  // The capture bar's window (tauxCapture) is sized here once monsters carry
  // their status widget.
}

void BaseMonster::AddLevel(int lvl) {
  _lvl += lvl;
  onLvlUp.Invoke(static_cast<float>(_lvl));
}

void BaseMonster::GainXp(int xp) {
  _xp += static_cast<float>(xp);
  UseXpForLevels();
  ResetStat();
  onXpGained.Invoke(GetJaugeXp(_lvl, _xp));
}

void BaseMonster::UseXpForLevels() {
  for (int n = 0; n < DataMonster::MAX_LEVELS_PER_CONVERSION; ++n) {
    if (!(_xp >= GetRequiredXp(_lvl)) || _lvl == std::numeric_limits<int>::max()) return;
    _xp -= static_cast<float>(_lvl);
    AddLevel(1);
  }
  if (_xp >= GetRequiredXp(_lvl))
    Debug::LogWarning("[Monster] experience conversion stopped at level " + std::to_string(_lvl));
}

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
      _damage += _damage * POTION_BOOST;
      fx = _fxDamage;
      break;
    default:
      return;
  }
  if (!fx) return;
  GameObject* go = Instantiate(*fx, transform());
  go->transform()->SetPosition(go->transform()->position() + Vector3::up() * 0.5f);
  _trash.emplace_back(go);
}

void BaseMonster::ChangeStateMonster(MonsterState state) {
  DeleteStunFX();
  _currentState = state;
  onMonsterStateChanged.Invoke(state);
  // The avatar starts a wild battle when it touches an object tagged "Monster".
  if (state == MonsterState::Follow) gameObject()->tag = "Untagged";
  if (state == MonsterState::Wild) gameObject()->tag = "Monster";
}

void BaseMonster::TakeDommage(float damage) {
  _pv -= damage;
  onMonsterDamaged.Invoke(Self());
  if (_pv <= 0) onMonsterDead.Invoke(Self());
}

void BaseMonster::DeleteStunFX() {
  if (GameObject* fx = _currentFxStrun.get()) Destroy(fx);
  _currentFxStrun.reset();
}

void BaseMonster::OnDisable() {
  for (const Ref<GameObject>& t : _trash)
    if (t) Destroy(t.get());
  _trash.clear();
}

void BaseMonster::OnDestroy() {
  NVBehaviour::OnDestroy();
  StopListeningToGameMode();
}

void BaseMonster::OnGameModeChange(GameMode) {}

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

Monster* BaseMonster::Self() { return dynamic_cast<Monster*>(this); }

}  // namespace cf
