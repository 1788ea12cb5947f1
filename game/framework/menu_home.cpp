#include "game/framework/menu_home.h"

#include "engine/ui/button.h"
#include "game/framework/data_manager.h"
#include "game/framework/game.h"
#include "game/framework/menu_start.h"
#include "game/services/ads_manager.h"
#include "game/services/nv_manager.h"
#include "game/services/setting_manager.h"
#include "game/world/player.h"

namespace cf {

void MenuHome::Display() {
  AMenu::Display();
  // A team lost with its save (a damaged roster after the starter was chosen)
  // gets the starter choice again: without a monster the game cannot be played.
  const bool noTeam = player() && player()->dataMonster().empty();
  if (dataManager() && (dataManager()->IsFirstLaunch() || noTeam)) {
    if (menuStart) menuStart->Display();
  } else if (bPlay) {
    bPlay->transform()->SetLocalScale(Vector3::one());
  }
}

void MenuHome::Start() {
  if (bPlay) bPlay->onClick.AddListener([] {
      auto play = [] {
        if (NVBehaviour::GAME) NVBehaviour::GAME->SetState(Game::States::Playing);
      };
      NVManager* nv = NVManager::instance.get();
      if (nv && nv->adsManager)
        nv->adsManager->ShowInterstitial(play, -1, false);
      else
        play();
    });
  if (bSetting) bSetting->onClick.AddListener([] {
      NVManager* nv = NVManager::instance.get();
      if (nv && nv->settingManager) nv->settingManager->Show();
    });
}

}  // namespace cf
