#pragma once
#include <vector>

#include "game/framework/nv_behaviour.h"

namespace cf {

class Button;
class Image;
class MenuStart;

// The home screen: play and settings buttons, and the starter choice on a first launch.
class MenuHome : public AMenu {
 public:
  Ref<Button> bPlay;
  Ref<Button> bSetting;
  Ref<MenuStart> menuStart;

  // Shows the starter choice on a first launch, else the full-size play button.
  void Display() override;
  // When first active: play (after an ad opportunity) and settings.
  void Start() override;
};

}  // namespace cf
