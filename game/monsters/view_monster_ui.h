#pragma once
#include "engine/core/prefab.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

// The register's detail view: the species' evolution step (this species, an
// arrow with the evolution level, the evolved species) beside the 3D preview.
class ViewMonsterUI : public AMenu {
 public:
  int id = 0;
  Ref<GameObject> _group;
  // The arrow between the two species; its first text reads the level.
  PrefabRef _arrow;
  Ref<GameObject> _notEvolveText;

  void Display() override;
  void Hide() override;
  void Init();
};

}  // namespace cf
