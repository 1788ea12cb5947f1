/*
 * Holds the player's game mode, respawn position and monster roster, and keeps the roster in step
 * with the live followers. Saved records are loaded in Awake and the first ones become followers.
 * Catching, receiving or trading a monster changes the records and the team, then calls
 * SaveMonster. That method matches follower i to record i, so changes to either list must preserve
 * this order.
 */
#include "game/world/player.h"

#include <algorithm>

#include "game/framework/data_manager.h"
#include "game/framework/a_game.h"
#include "game/world/a_monster.h"
#include "game/world/main_hud.h"
#include "game/world/character.h"

namespace cf {

const char* ToString(GameMode m) {
  switch (m) {
    case GameMode::Free: return "Free";
    case GameMode::Battle: return "Battle";
    case GameMode::Menu: return "Menu";
    case GameMode::Loose: return "Loose";
    case GameMode::Trainer: return "Trainer";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "?";
}

void Player::SetCurrentGameMode(GameMode value) {
  if (value == _currentGameMode) return;
  // Stored before the announcement, so listeners that ask for the current mode already see the new
  // one.
  _currentGameMode = value;
  onGameModeChange.Invoke(value);
}

void Player::SetSpawnPoint(const GameObject* point) {
  // Only the position is copied, so the respawn place outlives the map object it came from.
  if (point) spawnPoint = point->transform()->position();
}

void Player::Awake() {
  NVBehaviour::Awake();
  InitMonsterData();
  if (MainHUD* hud = MainHUD::current.get()) {
    hud->InitListenerGameMode();
    hud->InitListenerCharacter();
  }
}

void Player::OnApplicationPause(bool paused) {
  // With nothing owned yet there is nothing to keep: a fresh installation
  // stays without a roster until its first monster.
  if (paused && !(_dataMonster.empty() && _dataHistoriqueMonster.empty())) SaveMonster();
}

void Player::OnApplicationQuit() {
  NVBehaviour::OnApplicationQuit();
  if (!(_dataMonster.empty() && _dataHistoriqueMonster.empty())) SaveMonster();
}

void Player::InitMonsterData() {
  DataManager* dm = DATAMANAGER.get();
  // Without saved monsters the roster and the history stay as they are, and no followers are made.
  if (!dm || !dm->DataMonsterExist()) return;
  _dataMonster = dm->GetDataMonster();
  if (dm->DataHistoMonsterExist()) {
    _dataHistoriqueMonster = dm->GetHistoMonster();
  } else {
    // Saved monsters without a saved history: the history is rebuilt from the roster's species and
    // handed to the data manager at once.
    _dataHistoriqueMonster.clear();
    for (const DataMonster& d : _dataMonster) _dataHistoriqueMonster.push_back(d.monsterID);
    dm->SetHistoMonster(_dataHistoriqueMonster);
  }
  InitMonsterAlly();
}

Monster* Player::CreateMonster(const DataMonster& data) {
  if (!_prefMonster) {
    Debug::LogWarning("[Player] no follower template");
    return nullptr;
  }
  Vector3 origin = character ? character->transform()->position() : Vector3::zero();
  Transform* parent = AGAME ? AGAME->transform() : nullptr;
  // The offset follows the world's forward axis, not the way the avatar faces. Without an avatar
  // it is taken from the world origin.
  GameObject* go = Instantiate(*_prefMonster, origin - Vector3::forward() * 2.5f, Quaternion::identity(), parent);
  AMonster* body = go->GetComponent<AMonster>();
  Monster* m = body ? body->monster().get() : nullptr;
  if (!m) {
    Debug::LogWarning("[Player] the follower template has no Monster");
    DestroyImmediate(go);
    return nullptr;
  }
  body->InitMonster(data, AMonster::MonsterState::Follow);
  if (character) character->AddMonster(m);
  return m;
}

void Player::InitMonsterAlly() {
  // Records beyond the team size stay in the roster without a live follower.
  const int n = std::min(MAX_SIZE_TEAM, static_cast<int>(_dataMonster.size()));
  for (int i = 0; i < n; ++i) {
    DataMonster record = _dataMonster[static_cast<std::size_t>(i)];
    CreateMonster(record);
  }
}

void Player::TryToAddMonster(Monster* caught) {
  AMonster* m = AMonster::Of(caught);
  if (!m) return;
  // A caught monster is always recorded, even if its species is already owned, and its experience
  // starts at 0.
  _dataMonster.emplace_back(m->id(), m->lvl(), 0.0f, m->isSuperEvolve());
  onAddMonster.Invoke();
  _dataHistoriqueMonster.push_back(m->id());
  // With room left, the caught object itself becomes the last follower. In a full team it is
  // destroyed and only its record remains.
  if (FollowerCount() < MAX_SIZE_TEAM)
    JoinTeam(caught, FollowerCount());
  else
    Destroy(m->gameObject());
  SaveMonster();
}

void Player::TryToAddMonster(int id, int lvl, bool isSuperEvolve) {
  // Unlike the overload for a caught monster, this one ignores a species that the roster already
  // holds.
  for (const DataMonster& d : _dataMonster)
    if (d.monsterID == id) return;
  _dataMonster.emplace_back(id, lvl, 0.0f, isSuperEvolve);
  // Copied before the event, because a listener that changes the roster could invalidate a
  // reference into the vector.
  DataMonster record = _dataMonster.back();
  onAddMonster.Invoke();
  if (FollowerCount() < MAX_SIZE_TEAM) CreateMonster(record);
  _dataHistoriqueMonster.push_back(id);
  SaveMonster();
}

// Follower i stays record i: the new monster takes the place of the first
// follower traded away, and records that move up into the team get a live
// follower. Every follower of the traded species leaves with its record.
void Player::ExchangeMonster(int myMonster, Monster* offered) {
  AMonster* NewMonster = AMonster::Of(offered);
  if (!NewMonster) return;
  std::vector<Ref<Monster>>* followers = character ? &character->allyMonster() : nullptr;

  // Stays -1 when no live follower has the traded species, for example when only a record beyond
  // the team has it.
  int place = -1;
  if (followers) {
    for (std::size_t i = 0; i < followers->size(); ++i) {
      AMonster* f = AMonster::Of((*followers)[i].get());
      if (f && f->id() == myMonster) {
        place = static_cast<int>(i);
        break;
      }
    }
  }

  // Done before the new record goes in, so trading for a monster of the same species does not
  // erase the newcomer.
  _dataMonster.erase(std::remove_if(_dataMonster.begin(), _dataMonster.end(),
                                    [&](const DataMonster& d) { return d.monsterID == myMonster; }),
                     _dataMonster.end());
  if (followers) {
    std::vector<Ref<Monster>> kept;
    for (const Ref<Monster>& ref : *followers) {
      AMonster* f = AMonster::Of(ref.get());
      if (f && f->id() == myMonster)
        Destroy(f->gameObject());
      else
        kept.push_back(ref);
    }
    *followers = std::move(kept);
  }

  // Read now, while the offered monster certainly exists: it may be destroyed further down.
  DataMonster record(NewMonster->id(), NewMonster->lvl(), 0.0f, NewMonster->isSuperEvolve());
  // Nothing before the first traded follower was removed, so its index still fits both lists. With
  // records 7, 4, 9, 5 and followers 7, 4, 9, trading 4 for 6 gives place 1, records 7, 6, 9, 5
  // and followers 7, 6, 9.
  if (place >= 0 && place <= static_cast<int>(_dataMonster.size()))
    _dataMonster.insert(_dataMonster.begin() + place, record);
  else
    _dataMonster.push_back(record);
  onAddMonster.Invoke();
  AddToHistoryOnce(NewMonster->id());

  if (place >= 0)
    JoinTeam(offered, place);
  else if (FollowerCount() < MAX_SIZE_TEAM)
    JoinTeam(offered, FollowerCount());
  else
    Destroy(NewMonster->gameObject());

  const int team = std::min(MAX_SIZE_TEAM, static_cast<int>(_dataMonster.size()));
  // The follower count is also the index of the next record to bring to life: with 2 followers,
  // record 2 is created. The break matters because a failed creation leaves the count unchanged
  // and the loop would not end.
  while (character && FollowerCount() < team) {
    DataMonster next = _dataMonster[static_cast<std::size_t>(FollowerCount())];
    if (!CreateMonster(next)) break;
  }
  SaveMonster();
}

void Player::SaveMonster() {
  if (character) {
    const auto& followers = character->allyMonster();
    // Live level, experience and evolution are copied by index up to the shorter list. Records
    // without a follower keep their stored values.
    for (std::size_t i = 0; i < followers.size() && i < _dataMonster.size(); ++i) {
      if (AMonster* m = AMonster::Of(followers[i].get())) {
        _dataMonster[i].monsterLvl = m->lvl();
        _dataMonster[i].monsterExperience = m->xp();
        _dataMonster[i].isSuperEvolve = m->isSuperEvolve();
      }
    }
  }
  // Completes the history before it is handed over, so every species in the roster appears in it.
  for (const DataMonster& d : _dataMonster) AddToHistoryOnce(d.monsterID);
  if (DataManager* dm = DATAMANAGER.get()) {
    dm->SetDataMonster(_dataMonster);
    dm->SetHistoMonster(_dataHistoriqueMonster);
  }
}

void Player::RefreshData() {
  // Hands over the records as they stand, without first copying the followers' live values as
  // SaveMonster does.
  if (DataManager* dm = DATAMANAGER.get()) dm->SetDataMonster(_dataMonster);
}

int Player::FollowerCount() const { return character ? static_cast<int>(character->allyMonster().size()) : 0; }

void Player::JoinTeam(Monster* joining, int index) {
  AMonster* m = AMonster::Of(joining);
  CF_FAIL_NULL(m);
  if (character) {
    auto& followers = character->allyMonster();
    // An index past the end means append: 5 with three followers becomes 3. Inserting beyond the
    // end of a vector would be undefined.
    index = std::clamp(index, 0, static_cast<int>(followers.size()));
    followers.insert(followers.begin() + index, m->monster());
  }
  if (AGAME) m->transform()->SetParent(AGAME->transform(), true);
  // The Follow state also makes a MonsterSpawner drop the monster from its zone, so a replacement
  // can be spawned.
  m->ChangeStateMonster(AMonster::MonsterState::Follow);
}

void Player::AddToHistoryOnce(int id) {
  // Existing entries are left alone, so duplicates pushed directly by the TryToAddMonster methods
  // remain.
  if (std::find(_dataHistoriqueMonster.begin(), _dataHistoriqueMonster.end(), id) == _dataHistoriqueMonster.end())
    _dataHistoriqueMonster.push_back(id);
}

}  // namespace cf
