#pragma once
#include <vector>

#include "game/framework/nv_behaviour.h"

namespace cf {

class Button;
class MenuStart;

// The home screen: play and settings buttons, and the starter choice on a first launch.
class MenuHome : public AMenu {
 public:
  Ref<Button> bPlay;
  Ref<Button> bSetting;
  Ref<MenuStart> menuStart;

  void Display() override;
};

// The starter choice panel of the home menu.
class MenuStart : public AMenu {
 public:
  Ref<GameObject> _group;
  std::vector<int> _listStarter;
};

}  // namespace cf
