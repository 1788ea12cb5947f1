#pragma once
// The trainer content: the people who challenge the avatar, the flying icon
// that carries their monsters, the badge gates and the badge menu.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/prefab.h"
#include "game/base/data_monster.h"

namespace cf {
class EnemyTrainer;
class MenuGame;
class MenuBadge;
class NavMeshData;
class NavMeshSurface;
}  // namespace cf

namespace cf::content {

// One trainer placed in a map: its id (the object is "EnemyTrainer" + id), the
// text keys of its name and line, where it stands, its look and its team.
struct TrainerSpec {
  std::string id;
  Vector3 position;
  int look = 0;
  bool isMan = true;
  std::vector<DataMonster> team;
  bool arenaChampion = false;
  int badge = 0;
};

// Radius of an ordinary trainer's spotting volume.
inline constexpr float kTrainerSightRadius = 4.5f;

// The trainer's object under parent (or in the active scene): agent, body,
// spotting volume (ordinary trainers only), model, the "!" and its line.
EnemyTrainer* AddTrainer(Transform* parent, const TrainerSpec& spec);
// The icon that carries a trainer monster into the arena.
PrefabRef LauncherMonsterTrainerTemplate();
// The badge menu of the in-game screen, and its button on the HUD's left column.
MenuBadge* BuildBadgeMenu(MenuGame* menuGame);

// Keeps a map's navigation mesh in step with its badge gate: while the gate
// stands, the map's mesh leaves out the passages it blocks; once the gate is
// switched off (its badge is held) the mesh without them takes its place.
class GateNavMesh : public Component {
 public:
  Ref<NavMeshSurface> surface;
  std::shared_ptr<NavMeshData> openData;
  void OnDisable() override;
};

}  // namespace cf::content
