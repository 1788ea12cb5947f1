/*
 * Shows one species as a clickable icon and passes its number on when clicked. InitImage sets the
 * number and the icon, SetButton wires the click, and Discover recolours the parts for a known or
 * unknown species.
 */
#include "game/monsters/button_monster_dex.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/menu_monster_dex.h"
#include "game/monsters/preview_monster.h"
#include "game/monsters/view_monster_ui.h"

namespace cf {

void ButtonMonsterDex::Awake() {
  NVBehaviour::Awake();
  // A reference that is already set is kept.
  if (!button) button = Ref<Button>(GetComponent<Button>());
  if (!_image) _image = Ref<Image>(GetComponent<Image>());
}

void ButtonMonsterDex::InitImage(int speciesId) {
  id = speciesId;
  if (iIconMonster && RESOURCESMANAGER) iIconMonster->sprite = RESOURCESMANAGER->GetMonsterIcon(speciesId);
}

// Listeners add up, so a second call makes both actions run. The number is read at the click, so a
// later InitImage is respected, and the action runs last, once the new number is passed on.
void ButtonMonsterDex::SetButton(std::function<void()> a) {
  CF_FAIL_NULL(button);
  Ref<ButtonMonsterDex> self(this);
  button->onClick.AddListener([self, a] {
    if (!self) return;
    if (PreviewMonster::current) PreviewMonster::current->id = self->id;
    if (MenuMonsterDex* dex = MenuMonsterDex::current.get(); dex && dex->viewMonsterUI())
      dex->viewMonsterUI()->id = self->id;
    if (a) a();
  });
}

void ButtonMonsterDex::Discover(bool discover) {
  if (iIconMonster) iIconMonster->color = discover ? Color(1, 1, 1, 1) : Color(0, 0, 0, 1);
  if (_image) _image->color = discover ? Color(1, 1, 1, 1) : Color(0.5f, 0.5f, 0.5f, 1);
  if (iCircle) {
    iCircle->color = discover ? Color(0, 1, 0, 1) : Color(0, 0, 0, 1);
    Transform* ring = iCircle->transform();
    if (ring->childCount() > 1) ring->GetChild(1)->gameObject()->SetActive(!discover);
  }
}

}  // namespace cf
