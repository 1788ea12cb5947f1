#include "game/flow/menus.h"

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

void MenuWin::Start() {
  Ref<MenuWin> self(this);
  if (bNext)
    bNext->onClick.AddListener([self] {
      if (self) self->OnNext();
    });
}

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

void MenuLose::Start() {
  Ref<MenuLose> self(this);
  if (bRetry)
    bRetry->onClick.AddListener([self] {
      if (self) self->OnRetry();
    });
}

void MenuLose::OnRetry() {
  Ref<MenuLose> self(this);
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
