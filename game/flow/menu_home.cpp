/*
 * Runs the home menu: the starter choice or the play button, the team display and the two button
 * handlers. Display picks between choice and button and then draws the team. Update redraws it
 * when the roster's size differs from the count ShowTeam last stored, which is how a monster
 * picked while the menu is open appears.
 */
#include "game/flow/menu_home.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/framework/resources_manager.h"
#include "game/base/data_monster.h"
#include "game/services/i18n_manager.h"
#include "game/world/player.h"
#include "game/framework/data_manager.h"
#include "game/flow/game.h"
#include "game/flow/menu_start.h"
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
  // Follows the starter choice, since ShowTeam checks whether menuStart is active.
  ShowTeam();
}

void MenuHome::Update() {
  const int n = PLAYER ? static_cast<int>(PLAYER->dataMonster().size()) : 0;
  if (n != _shownCount) ShowTeam();
}

void MenuHome::ShowTeam() {
  const std::vector<DataMonster> none;
  // Without a player the empty list is used, which hides the label and the icons.
  const auto& roster = PLAYER ? PLAYER->dataMonster() : none;
  _shownCount = static_cast<int>(roster.size());
  auto nameOf = [](int id) {
    std::string n = speciesName ? speciesName(id) : std::string();
    // A species without a name shows its number, so id 12 reads "#12".
    return n.empty() ? std::string("#").append(std::to_string(id)) : n;
  };
  if (Text* t = teamLabel.get()) {
    t->gameObject()->SetActive(!roster.empty());
    if (roster.size() == 1)
      t->text =
          Tr("partner") + nameOf(roster[0].monsterID) + "  " + Tr("level") + " " + std::to_string(roster[0].monsterLvl);
    else if (!roster.empty())
      t->text = Tr("your_team");
  }
  // Just after a pick the chosen starter's own button stands there, grown:
  // the icons are for a player coming back.
  const bool picking = menuStart && menuStart->gameObject()->activeSelf();
  for (std::size_t i = 0; i < teamIcons.size(); ++i) {
    Image* icon = teamIcons[i].get();
    if (!icon) continue;
    // Icon i stands for roster entry i, up to three: with two monsters, icons 0 and 1 show and the
    // others are hidden. The size test also guards the roster[i] read below.
    const bool show = !picking && i < roster.size() && i < 3;
    icon->gameObject()->SetActive(show);
    if (show && resourcesManager()) icon->sprite = resourcesManager()->GetMonsterIcon(roster[i].monsterID);
  }
}

void MenuHome::Start() {
  if (bPlay)
    bPlay->onClick.AddListener([] {
      // Handed to the ad call as its callback, so it captures nothing of the menu and looks up
      // GAME when it runs. Without an ads manager play starts at once.
      auto play = [] {
        if (NVBehaviour::GAME) NVBehaviour::GAME->SetState(Game::States::Playing);
      };
      NVManager* nv = NVManager::instance.get();
      if (nv && nv->adsManager)
        nv->adsManager->ShowInterstitial(play, -1, false);
      else
        play();
    });
  if (bSetting)
    bSetting->onClick.AddListener([] {
      // Looked up at each click, so the services need not exist yet when Start runs.
      NVManager* nv = NVManager::instance.get();
      if (nv && nv->settingManager) nv->settingManager->Show();
    });
}

}  // namespace cf
