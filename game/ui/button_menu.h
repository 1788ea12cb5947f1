#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

class Button;

// A button of the in-game screen that opens a linked menu (the team menu,
// later the badges and the store).
class ButtonMenu : public NVBehaviour {
 public:
  Ref<Button> button;
  Ref<AMenu> linkedMenu;

  // On creation: the click action, attached once for the button's life.
  void Awake() override;
  // "SelectBackpack", game mode Menu, then the linked menu shows. Without a
  // linked menu nothing happens.
  void OnClick();
};

}  // namespace cf
