#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

// The register's 3D preview: the species model turning on a stage of its own
// (this object, with its camera), far out of the main camera's reach.
class PreviewMonster : public AMenu {
 public:
  // The in-game preview of this world, set where the in-game screen is built.
  static inline WorldSlot<PreviewMonster> current;
  Ref<GameObject> _pivotCam;
  Ref<GameObject> _spawnMonster;
  // The team menu, hidden while the preview shows (set in the scene).
  Ref<AMenu> _menuInventory;
  int id = 0;

  void Display() override;
  void Hide() override;
  void InitMonster();
};

}  // namespace cf
