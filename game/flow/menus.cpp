/*
 * Connects the buttons of the in-game, win and lose screens. The win and lose handlers pass the
 * step back to the game as a callback, so it can wait for an interstitial.
 */
#include "game/flow/menus.h"

#include <functional>
#include <utility>

#include "engine/ui/button.h"
#include "game/flow/game.h"
#include "game/services/ads_manager.h"
#include "game/services/nv_manager.h"
#include "game/services/setting_manager.h"

namespace cf {

void MenuGame::Start() {
  if (bSetting)
    bSetting->onClick.AddListener([] {
      NVManager* nv = NVManager::instance.get();
      if (nv && nv->settingManager) nv->settingManager->Show();
    });
}

namespace {

// Win and lose both go back to the game through an interstitial, when the ads
// manager is there to show one.
void NextThroughInterstitial(std::function<void()> next) {
  NVManager* nv = NVManager::instance.get();
  if (nv && nv->adsManager)
    nv->adsManager->ShowInterstitial(std::move(next), -1, false);
  else
    next();
}

void NextGameStep() {
  if (NVBehaviour::GAME) NVBehaviour::GAME->Next();
}

}  // namespace

void MenuWin::Start() {
  Ref<MenuWin> self(this);
  if (bNext)
    bNext->onClick.AddListener([self] {
      if (self) self->OnNext();
    });
}

void MenuWin::OnNext() { NextThroughInterstitial(NextGameStep); }

void MenuLose::Start() {
  Ref<MenuLose> self(this);
  if (bRetry)
    bRetry->onClick.AddListener([self] {
      if (self) self->OnRetry();
    });
}

void MenuLose::OnRetry() {
  Ref<MenuLose> self(this);
  // The game moves on before onLose is raised, so retry listeners find it already returned. The
  // screen is tested after that step because it may be gone.
  NextThroughInterstitial([self] {
    NextGameStep();
    if (self) self->onLose.Invoke();
  });
}

}  // namespace cf
