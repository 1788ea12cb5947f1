/*
 * Turns a press of a UI button into opening another menu: Awake hooks the click, and OnClick
 * switches the player's mode before calling Display on the linked menu.
 */
#include "game/ui/button_menu.h"

#include "engine/ui/button.h"
#include "game/services/sound_manager.h"
#include "game/world/player.h"

namespace cf {

void ButtonMenu::Awake() {
  NVBehaviour::Awake();
  // A button assigned beforehand wins; the lookup on this object only fills an empty field.
  if (!button) button = Ref<Button>(GetComponent<Button>());
  Ref<ButtonMenu> self(this);
  if (button)
    button->onClick.AddListener([self] {
      if (self) self->OnClick();
    });
}

void ButtonMenu::OnClick() {
  CF_FAIL_NULL(linkedMenu);
  if (SoundManager* s = Sounds()) s->PlayEffect("SelectBackpack");
  if (PLAYER) PLAYER->SetCurrentGameMode(GameMode::Menu);
  linkedMenu->Display();
}

}  // namespace cf
