// What keeps the screens whole on every phone: the HUD and the fight panel
// inside the safe area, full-screen panels that take every touch, and the
// card asking to turn a sideways phone upright (the game waits behind it).
#include "content/content.h"
#include "content/ui_kit.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/battle/menu_battle.h"
#include "game/framework/game.h"
#include "game/framework/main_hud.h"
#include "game/framework/menu_home.h"
#include "game/framework/menus.h"
#include "game/framework/screen_layout.h"
#include "game/services/i18n_manager.h"
#include "game/services/nv_rate_popup.h"

namespace cf::content {

void FitMenusToScreen(Game* game) {
  using namespace kit;
  CF_FAIL_NULL(game);
  auto safe = [](Component* c) {
    if (c && !c->gameObject()->GetComponent<SafeArea>()) c->gameObject()->AddComponent<SafeArea>();
  };
  auto modal = [](Component* c) {
    if (c && !c->gameObject()->GetComponent<ModalPanel>()) c->gameObject()->AddComponent<ModalPanel>();
  };
  safe(game->menuHome.get());
  if (MenuGame* g = game->menuGame.get()) {
    safe(g->mainHUD.get());
    safe(g->menuBattle.get());
  }
  modal(game->menuWin.get());
  modal(game->menuLose.get());
  modal(game->ratePopup.get());

  // Above everything, the loading screen included.
  Canvas* top = ui::CreateCanvas("OrientationCanvas", 100, game->transform());
  auto* guard = top->gameObject()->AddComponent<OrientationCard>();
  Image* shade = Panel("TurnYourPhone", top->transform(), Color::FromHex(0x1d2b3a));
  shade->gameObject()->AddComponent<ModalPanel>();
  Image* card = Card("Card", shade->transform(), {1000, 420});
  // A landscape canvas is short: the card hangs from the middle and its text
  // fits whatever height it gets.
  Text* t = Label("Text", card->transform(), Tr("turn_phone"), 90, {900, 340}, {0.5f, 0.5f});
  t->resizeTextForBestFit = true;
  shade->gameObject()->SetActive(false);
  guard->card = Ref<GameObject>(shade->gameObject());
}

}  // namespace cf::content
