/*
 * Turns top-level states into service reports and menu switches. A state that OnStateChanged
 * handles makes its reports, hides the four menus and then shows its own, so at most one of them
 * is up. Win, Lose and Next switch menus alone, without touching the state or the reports.
 */
#include "game/flow/game.h"

#include "engine/input/gesture_recognizers.h"
#include "game/framework/data_manager.h"
#include "game/flow/menu_home.h"
#include "game/flow/menus.h"
#include "game/framework/nv_scene_manager.h"
#include "game/framework/inventory_items.h"
#include "game/services/analytics_manager.h"
#include "game/services/nv_manager.h"
#include "game/services/nv_rate_popup.h"

namespace cf {

void Game::OnStateChanged(States v) {
  NVManager* nv = NVManager::instance.get();
  switch (v) {
    case States::Home: {
      HideAllMenus();
      if (auto* loader = gameObject()->GetComponentInChildren<NvSceneManager>(true)) loader->InitloadScene();
      if (menuHome) menuHome->Display();
      break;
    }
    case States::Playing:
      // The level comes from the data manager, so without one the start goes unreported, while the
      // menus still switch.
      if (nv && DATAMANAGER) nv->OnGameStarted(DATAMANAGER->GetLevel());
      HideAllMenus();
      if (menuGame) menuGame->Display();
      break;
    case States::Lose:
      if (nv) nv->OnGameFinished(false, 0);
      HideAllMenus();
      if (menuLose) menuLose->Display();
      break;
    case States::Win:
      if (nv) nv->OnGameFinished(true, 0);
      if (nv && nv->analyticsManager) nv->analyticsManager->AddCustomEvent(0, 1);
      HideAllMenus();
      if (menuWin) menuWin->Display();
      break;
    case States::None: break;
  }
}

void Game::HideAllMenus() {
  if (menuHome) menuHome->Hide();
  if (menuGame) menuGame->Hide();
  if (menuLose) menuLose->Hide();
  if (menuWin) menuWin->Hide();
}

// A won wild fight closes through here: the state stays as it was, and the zone itself reports a
// capture.
void Game::Win() {
  HideAllMenus();
  if (menuWin) menuWin->Display();
}

void Game::Lose() {
  HideAllMenus();
  if (menuLose) menuLose->Display();
}

void Game::SetLoseRetry(std::function<void()> retry) {
  if (!menuLose) return;
  // One retry at a time: clearing first keeps an earlier fight's retry from running beside the new
  // one.
  menuLose->onLose.RemoveAllListeners();
  menuLose->onLose.AddListener(std::move(retry));
}

void Game::Next() {
  HideAllMenus();
  if (menuGame) menuGame->Display();
}

void Game::GestureSurvivesSceneUnloads() {
  // The avatar's pan gesture must outlive map changes.
  GestureRecognizers::Instance().LevelUnloadOption = GestureLevelUnloadOption::Nothing;
}

void Game::Start() {
  // Comes before state Home, whose handling calls the scene manager's InitloadScene.
  GestureSurvivesSceneUnloads();
  SetState(States::Home);
  if (ratePopup) {
    ratePopup->onComplete.AddListener([](bool rated) {
      if (!rated || !DATAMANAGER || !DATAMANAGER->inventoryItems) return;
      InventoryItems* inv = DATAMANAGER->inventoryItems.get();
      // Adds to the current count, so 4 candies become 7.
      inv->SetItemCount(ItemName::CANDYPEX, inv->GetItemCount(ItemName::CANDYPEX) + 3);
    });
  }
}

}  // namespace cf
