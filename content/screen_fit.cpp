// What keeps the screens whole on every phone: the HUD, the fight panel and
// what every full-screen menu shows inside the safe area (their backgrounds
// still to the edges), full-screen panels that take every touch, and the card
// asking to turn a sideways phone upright (the game waits behind it).
#include "content/content.h"
#include "content/ui_kit.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/battle/menu_battle.h"
#include "game/battle/menu_capture.h"
#include "game/flow/game.h"
#include "game/world/main_hud.h"
#include "game/flow/menu_home.h"
#include "game/flow/menus.h"
#include "game/framework/nv_scene_manager.h"
#include "game/framework/screen_layout.h"
#include "game/items/menu_badge.h"
#include "game/items/store.h"
#include "game/items/ui_trade.h"
#include "game/monsters/evolution_system.h"
#include "game/monsters/menu_monster_dex.h"
#include "game/monsters/view_monster_ui.h"
#include "game/ui/menu_inventory.h"
#include "game/world/player.h"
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
  RectTransform* cardArea = KeepContentInSafeArea(shade->rectTransform());
  Image* card = Card("Card", cardArea->transform(), {1000, 420});
  card->gameObject()->AddComponent<FitInParent>();
  // A landscape canvas is short: the card hangs from the middle and its text
  // fits whatever height it gets.
  Text* t = Label("Text", card->transform(), Tr("turn_phone"), 90, {900, 340}, {0.5f, 0.5f});
  t->resizeTextForBestFit = true;
  shade->gameObject()->SetActive(false);
  guard->card = Ref<GameObject>(shade->gameObject());
}

void KeepMenusInSafeArea(Game* game, Player* player) {
  CF_FAIL_NULL(game);
  auto content = [](Component* menu, const std::vector<const GameObject*>& stay = {}) {
    if (menu) KeepContentInSafeArea(RectTransform::Of(menu->gameObject()), stay);
  };
  // Cards of a fixed size shrink on a screen too short for them (a tablet
  // held upright is only 1664 units tall).
  auto fit = [](Component* card) {
    if (card) card->gameObject()->AddComponent<FitInParent>();
  };
  if (MenuHome* home = game->menuHome.get()) {
    // The sky, sun, clouds and hills run on under the notch and the home bar.
    std::vector<const GameObject*> scenery;
    for (Transform* c : home->transform()->children()) {
      const std::string& n = c->gameObject()->name;
      if (n == "Backdrop" || n == "Sun" || n == "Cloud" || n.rfind("Hill", 0) == 0) scenery.push_back(c->gameObject());
    }
    content(home, scenery);
  }
  if (MenuGame* g = game->menuGame.get()) {
    content(g->menuCapture.get());
    content(g->uiTrade.get());
    content(g->menuInventory.get());
    if (MenuBadge* badges = g->GetComponentInChildren<MenuBadge>(true)) {
      content(badges);
      if (Transform* card = badges->transform()->Find("SafeArea/Card")) fit(card);
    }
    if (MenuMonsterDex* dex = g->menuMonsterDex.get()) {
      // The grid's panel and the detail view frame the preview stage, whose
      // camera covers a share of the whole screen: they keep their own size.
      Transform* stock = dex->transform()->Find("Stock");
      GameObject* view = dex->_viewMonsterUI ? dex->_viewMonsterUI->gameObject() : nullptr;
      content(dex, {stock ? stock->gameObject() : nullptr, view});
      content(stock);
    }
  }
  if (player) content(player->evolutionSystem.get());
  content(game->menuWin.get());
  content(game->menuLose.get());
  if (MenuShop* shop = game->GetComponentInChildren<MenuShop>(true)) content(shop);
  if (game->nvSceneManager) content(game->nvSceneManager->loadingScreen.get());
  if (NVRatePopup* rate = game->ratePopup.get()) {
    content(rate);
    fit(rate->_starsWindow ? rate->_starsWindow->transform() : nullptr);
    fit(rate->_improvementWindow ? rate->_improvementWindow->transform() : nullptr);
  }
}

}  // namespace cf::content
