/*
 * Moves the game on from the win and lose screens by calling Next() on the game, through the ads
 * manager when there is one and directly otherwise.
 */
#include "game/framework/menus.h"

#include "game/framework/game.h"
#include "game/services/ads_manager.h"
#include "game/services/nv_manager.h"
#include "game/services/setting_manager.h"

namespace cf {

void MenuGame::Start() {
  // The settings button is bound with the UI layer.
}

void MenuWin::Start() {}

void MenuWin::OnNext() {
  auto next = [] {
    if (NVBehaviour::GAME) NVBehaviour::GAME->Next();
  };
  NVManager* nv = NVManager::instance.get();
  if (nv && nv->adsManager)
    nv->adsManager->ShowInterstitial(next, -1, false);
  else
    next();
}

void MenuLose::Start() {}

void MenuLose::OnRetry() {
  Ref<MenuLose> self(this);
  // Next() comes first, so onLose listeners run after the game has moved on. It may run later,
  // when this menu is gone, hence the test of self.
  auto next = [self] {
    if (NVBehaviour::GAME) NVBehaviour::GAME->Next();
    if (self) self->onLose.Invoke();
  };
  NVManager* nv = NVManager::instance.get();
  if (nv && nv->adsManager)
    nv->adsManager->ShowInterstitial(next, -1, false);
  else
    next();
}

}  // namespace cf
