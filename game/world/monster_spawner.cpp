/*
 * Fills an area with wild monsters and keeps their number up. InitSpawner makes one pass over the
 * spawn table, records the total and starts RepeatUpdate, which calls UpdateSpawner at a fixed
 * period. _monsterZone holds the monsters still counted; ForgetLeftMonsters prunes it before the
 * shortfall is measured. SpawnMonster draws and checks a point, then creates and registers the
 * monster.
 */
#include "game/world/monster_spawner.h"

#include <algorithm>

#include "engine/nav/nav_mesh.h"
#include "engine/tween/tweens.h"
#include "game/framework/data_manager.h"
#include "game/world/a_monster.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

void MonsterSpawner::Start() {
  if (isRunning) InitSpawner();
}

void MonsterSpawner::OnEnable() {
  // Before the first fill this does nothing, since InitSpawner starts the loop itself. The
  // _repeating test keeps a second loop from running beside the first.
  if (_initDone && !_repeating) StartCoroutine(RepeatUpdate());
}

void MonsterSpawner::OnDisable() {
  // Frame tasks end with the object; OnEnable starts the top-up again.
  _repeating = false;
  ForgetLeftMonsters();
}

void MonsterSpawner::InitSpawner() {
  isRunning = true;
  for (const StructSpawnMonster& entry : _dataSpawn)
    for (int i = 0; i < entry.nbMonster; ++i) SpawnMonster(entry);
  // The table's total, also when a spawn had to be skipped: the top-up
  // retries it once the area is usable again.
  _maxMonsterInZone = 0;
  // A negative count spawns nothing above and adds nothing here: entries of 3, -1 and 2 give a
  // total of 5.
  for (const StructSpawnMonster& entry : _dataSpawn) _maxMonsterInZone += std::max(0, entry.nbMonster);
  _initDone = true;
  if (!_repeating) StartCoroutine(RepeatUpdate());
}

Task MonsterSpawner::RepeatUpdate() {
  _repeating = true;
  for (;;) {
    // Runs before the wait, so a spawner that is enabled again tops up at once and not a period
    // later.
    UpdateSpawner();
    co_await WaitForSeconds{UPDATE_PERIOD};
  }
}

void MonsterSpawner::ForgetLeftMonsters() {
  _monsterZone.erase(std::remove_if(_monsterZone.begin(), _monsterZone.end(),
                                    [](const Ref<Monster>& ref) {
                                      // An entry goes when its monster no longer exists or when
                                      // its state is Follow, which Player::JoinTeam sets on a
                                      // caught monster.
                                      const AMonster* m = AMonster::Of(ref.get());
                                      return !m || m->currentState() == AMonster::MonsterState::Follow;
                                    }),
                     _monsterZone.end());
}

void MonsterSpawner::UpdateSpawner() {
  if (!isRunning) return;
  ForgetLeftMonsters();
  if (_dataSpawn.empty()) return;
  // With a total of 5 and 3 monsters left, two are spawned. A zero or negative result skips the
  // loop.
  const int missing = _maxMonsterInZone - static_cast<int>(_monsterZone.size());
  for (int i = 0; i < missing; ++i) {
    // Each entry is equally likely whatever its nbMonster, so top-ups keep the total but not the
    // table's mix of species.
    const int pick = Random::Range(0, static_cast<int>(_dataSpawn.size()));
    SpawnMonster(_dataSpawn[static_cast<std::size_t>(pick)]);
  }
}

Monster* MonsterSpawner::SpawnMonster(const StructSpawnMonster& data) {
  if (!_prefabMonster) {
    Debug::LogWarning("[MonsterSpawner] " + gameObject()->name + ": no monster template");
    return nullptr;
  }
  bool found = false;
  int nearAvatar = 0;
  Vector3 point;
  // GetSpawnPoint already redraws up to MAX_SPAWN_ATTEMPTS times for distance, so one spawn may
  // cost 32 x 32 = 1024 draws before it is given up.
  for (int attempt = 0; attempt < MAX_SPAWN_ATTEMPTS && !found; ++attempt) {
    point = GetSpawnPoint();
    // GetSpawnPoint can return a point that is too near once its draws run out, hence this second
    // test. The tally reaches the maximum only if every attempt failed this way, which selects the
    // log text below.
    if (!FarFromCharacter(point))
      ++nearAvatar;
    else
      found = ValideSpawnPoint(point);
  }
  if (!found) {
    ++_skippedSpawns;
    // Say which way the area failed, so the content can be mended.
    const std::string why =
        nearAvatar == MAX_SPAWN_ATTEMPTS
            ? "the whole area lies within " + std::to_string(static_cast<int>(MIN_DISTANCE_TO_CHARACTER)) +
                  " units of the avatar"
            : "no point of the area at least " + std::to_string(static_cast<int>(MIN_DISTANCE_TO_CHARACTER)) +
                  " units from the avatar is on the navigation mesh";
    Debug::LogWarning("[MonsterSpawner] " + gameObject()->name + ": " + why + " (" +
                      std::to_string(MAX_SPAWN_ATTEMPTS) + " tries); spawn of species " +
                      std::to_string(data.idMonster) + " skipped");
    return nullptr;
  }
  GameObject* go = Instantiate(*_prefabMonster, point, Quaternion::identity(), transform());
  AMonster* body = go ? go->GetComponent<AMonster>() : nullptr;
  Monster* m = body ? body->monster().get() : nullptr;
  if (!m) {
    Debug::LogWarning("[MonsterSpawner] " + gameObject()->name + ": the monster template has no Monster");
    // The instance already hangs under the spawner, so a template without a Monster must not leave
    // it behind.
    if (go) DestroyImmediate(go);
    return nullptr;
  }
  // Starts at a hundredth of its size and grows to full size over one second.
  go->transform()->SetLocalScale(Vector3::one() * 0.01f);
  DOScale(go->transform(), 1.0f, 1.0f);
  const int loop = dataManager() ? dataManager()->GetLoopNumber() : 0;
  const int bonus = LEVEL_BONUS_PER_LOOP * loop;
  // The integer range excludes its upper bound, hence the + 1. Levels 5 to 8 in loop 2 get a bonus
  // of 180, so Range(185, 189) yields 185 to 188.
  const int lvl = Random::Range(data.minLevel + bonus, data.maxLevel + bonus + 1);
  body->InitMonster(data.idMonster, lvl, AMonster::MonsterState::Wild);
  _monsterZone.push_back(body->monster());
  return m;
}

Vector3 MonsterSpawner::GetSpawnPoint() {
  const Vector3 centre = transform()->position();
  Vector3 candidate;
  for (int attempt = 0; attempt < MAX_SPAWN_ATTEMPTS; ++attempt) {
    const float dx = Random::Range(-_volumeSize.x / 2, _volumeSize.x / 2);
    const float dz = Random::Range(-_volumeSize.z / 2, _volumeSize.z / 2);
    // The height is fixed at 0 while the distance test is three-dimensional, so the avatar's own
    // height counts towards the minimum distance.
    candidate = Vector3(centre.x + dx, 0, centre.z + dz);
    if (FarFromCharacter(candidate)) break;
  }
  return candidate;
}

bool MonsterSpawner::ValideSpawnPoint(Vector3 pos) {
  NavMeshPath path;
  // A path from the point to itself serves as the test of whether the navigation mesh can be
  // reached there.
  return NavMesh::CalculatePath(pos, pos, NavMesh::AllAreas, path);
}

bool MonsterSpawner::FarFromCharacter(Vector3 pos) const {
  Character* c = PLAYER ? PLAYER->character.get() : nullptr;
  if (!c) return true;
  return Vector3::Distance(pos, c->transform()->position()) >= MIN_DISTANCE_TO_CHARACTER;
}

}  // namespace cf
