#pragma once
#include <vector>

#include "game/framework/nv_behaviour.h"

namespace cf {

class Image;
class Button;
class StarterButton;

// The starter choice of the home menu, shown on the very first launch.
class MenuStart : public AMenu {
 public:
  Ref<GameObject> _group;
  std::vector<int> _listStarter;
  std::vector<Ref<StarterButton>> _listButtons;

  void Display() override;
  void Hide() override;
  void InitMenu();
  // The chosen button grows, the others shrink away, the starter joins at level 5.
  void OnSelect(GameObject* g, int id);
};

// One starter on the home menu: its icon and species.
class StarterButton : public NVBehaviour {
 public:
  Ref<Image> _iconMonster;
  int _idMonster = 0;
  void InitButton(int idMonster);
};

}  // namespace cf
