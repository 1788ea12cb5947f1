#pragma once
#include <vector>

#include "engine/core/prefab.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class Monster;

// Keeps a rectangle of the map populated with wild monsters: fills it when it
// starts, then tops it up to the same number every 5 seconds, replacing the
// monsters that were destroyed or caught. Levels rise by 90 per world loop.
class MonsterSpawner : public NVBehaviour {
 public:
  // One entry of the spawn table.
  struct StructSpawnMonster {
    int idMonster = 0;
    int nbMonster = 1;
    int minLevel = 1;
    int maxLevel = 1;  // inclusive
  };

  static constexpr float UPDATE_PERIOD = 5.0f;
  static constexpr float MIN_DISTANCE_TO_CHARACTER = 10.0f;
  static constexpr int LEVEL_BONUS_PER_LOOP = 90;
  // Draws of a point in the area, and tries of a drawn point against the
  // navigation mesh, before a spawn is given up: an area the content placed
  // badly costs a log line, never a frozen frame.
  static constexpr int MAX_SPAWN_ATTEMPTS = 32;

  PrefabRef _prefabMonster;
  // x by z, centred on the spawner; y is unused.
  Vector3 _volumeSize{10, 0, 10};
  std::vector<StructSpawnMonster> _dataSpawn;
  bool isRunning = false;

  const std::vector<Ref<Monster>>& monsterZone() const { return _monsterZone; }
  int maxMonsterInZone() const { return _maxMonsterInZone; }
  // Spawns given up because no point could be found, since the start.
  int skippedSpawns() const { return _skippedSpawns; }

  // When first active: starts when isRunning is set in the scene.
  void Start() override;
  // A spawner woken again keeps its 5-second top-up going.
  void OnEnable() override;
  // Forgets the monsters that are gone or have joined the team.
  void OnDisable() override;

  void InitSpawner();
  void UpdateSpawner();
  // One monster from a table entry, under the spawner; nullptr (logged) when
  // no point of the area is usable.
  Monster* SpawnMonster(const StructSpawnMonster& data);
  // A point of the area at height 0, at least MIN_DISTANCE_TO_CHARACTER from
  // the avatar when one of MAX_SPAWN_ATTEMPTS draws is.
  Vector3 GetSpawnPoint();
  // On or next to the navigation mesh.
  bool ValideSpawnPoint(Vector3 pos);

 protected:
  std::vector<Ref<Monster>> _monsterZone;
  int _maxMonsterInZone = 0;

 private:
  bool FarFromCharacter(Vector3 pos) const;
  void ForgetLeftMonsters();
  Task RepeatUpdate();
  bool _initDone = false;
  bool _repeating = false;
  int _skippedSpawns = 0;
};

}  // namespace cf
