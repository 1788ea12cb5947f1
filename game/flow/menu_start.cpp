/*
 * Runs the starter choice. Showing the menu gives each button a species id. A click then goes
 * through GAME's home menu to OnSelect, which starts the animations and at once adds the starter
 * and clears the first-launch flag.
 */
#include "game/flow/menu_start.h"

#include "game/battle/menu_capture.h"

#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/framework/data_manager.h"
#include "game/flow/game.h"
#include "game/flow/menu_home.h"
#include "game/framework/resources_manager.h"
#include "game/world/player.h"

namespace cf {

void MenuStart::Display() {
  AMenu::Display();
  InitMenu();
}

void MenuStart::Hide() { AMenu::Hide(); }

void MenuStart::InitMenu() {
  // Buttons and ids are paired by index and the shorter list sets the end: with 3 buttons and 2
  // ids, the third button is not set up.
  for (std::size_t i = 0; i < _listButtons.size() && i < _listStarter.size(); ++i)
    if (_listButtons[i]) _listButtons[i]->InitButton(_listStarter[i]);
}

void MenuStart::OnSelect(GameObject* g, int id) {
  if (!g) return;
  DOScale(g->transform(), 1.5f, 0.5f).OnComplete([] {
    // The play button is looked up when the tween ends, half a second after the click, because the
    // menu may have gone by then.
    if (GAME && GAME->menuHome && GAME->menuHome->bPlay) DOScale(GAME->menuHome->bPlay->transform(), 1.0f, 1.0f);
  });
  if (_group) {
    std::vector<Ref<GameObject>> others;
    for (Transform* c : _group->transform()->children())
      if (c->gameObject() != g) others.emplace_back(c->gameObject());
    for (auto& o : others) {
      Ref<GameObject> other = o;
      DOScale(other->transform(), 0.0f, 0.5f).OnComplete([other] {
        // Each button is destroyed only once it has shrunk to nothing, so the tween keeps its
        // target until the end.
        if (other) cf::Destroy(other.get());
      });
    }
  }
  if (player()) player()->TryToAddMonster(id, 5, false);
  MenuCapture::GiveStartingBerries();
  if (dataManager()) dataManager()->SetFistLaunch();
}

void StarterButton::InitButton(int idMonster) {
  if (_iconMonster && resourcesManager()) _iconMonster->sprite = resourcesManager()->GetMonsterIcon(idMonster);
  _idMonster = idMonster;
  Button* b = GetComponent<Button>();
  CF_FAIL_NULL(b);
  // InitMenu runs on every Display, so without this a menu shown twice would call OnSelect twice
  // for one click.
  b->onClick.RemoveAllListeners();
  Ref<StarterButton> self(this);
  b->onClick.AddListener([self] {
    if (!self || !GAME || !GAME->menuHome || !GAME->menuHome->menuStart) return;
    GAME->menuHome->menuStart->OnSelect(self->gameObject(), self->_idMonster);
  });
}

}  // namespace cf
