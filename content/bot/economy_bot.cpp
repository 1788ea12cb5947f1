// The bot's errands beside fighting, once it has come a map on and won
// there: the store's entries, one trade with a trader in reach (or the first
// offer it walks into), and one settings switch. Like the rest of the bot it only looks and taps.
#include "content/bot/autoplay_bot.h"
#include "content/bot/bot_touch.h"
#include "content/session.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"
#include "game/flow/game.h"
#include "game/world/main_hud.h"
#include "game/flow/menus.h"
#include "game/items/store.h"
#include "game/items/trader.h"
#include "game/items/ui_trade.h"
#include "game/services/nv_manager.h"
#include "game/services/setting_manager.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf::content {

namespace {
// How far it goes out of its way to a trader.
constexpr float kTraderDetour = 45.0f;
constexpr int kErrandsAfterMapChanges = 1;
// Give up an errand that does not come off in this many frames.
constexpr int kErrandPatience = 600;
// A menu that has not opened this long after the tap did not take it.
constexpr int kOpenWait = 120;
constexpr int kErrandTries = 5;

MenuShop* Shop(GameSession& s) {
  for (MenuShop* m : s.world().FindObjectsOfType<MenuShop>(true)) return m;
  return nullptr;
}
}  // namespace

bool AutoplayBot::Errands(GameSession& s) {
  Game* g = NVBehaviour::GAME.get();
  Player* p = NVBehaviour::PLAYER.get();
  MenuGame* inGame = g ? g->menuGame.get() : nullptr;
  if (!inGame || !p || !p->character) return false;
  if (AnswerTrade(s, *inGame)) return true;
  SettingManager* settings = NVManager::instance ? NVManager::instance->settingManager.get() : nullptr;
  if (settingErrand_ == 1 && settings) return SettingsErrand(s, *settings);
  if (storeErrand_ == 1) return StoreErrand(s);

  if (p->currentGameMode() != GameMode::Free || !Shown(inGame->gameObject())) return false;
  // Errands wait until it has come some way (a map on, a win there): the
  // store's gifts would otherwise carry a weak start through its first map.
  const bool wonOnce = mapChanges_ >= kErrandsAfterMapChanges && winsOnMap_ > 0;
  if (StartErrand(s, *inGame, wonOnce)) return true;
  // Walk over to a trader in reach, once, after a first win.
  if (!traded_ && wonOnce) return VisitTrader(s, *p);
  return false;
}

// A trade offer on screen: the first possible one is taken, later ones refused.
bool AutoplayBot::AnswerTrade(GameSession& s, MenuGame& inGame) {
  UITrade* trade = inGame.uiTrade.get();
  if (!trade || !Shown(trade->gameObject())) return false;
  ReleaseStick(s);
  activity_ = "trading";
  if (!traded_ && trade->bAcceptTrade->interactable && TapIfShown(s, trade->bAcceptTrade->gameObject())) {
    traded_ = true;
    return true;
  }
  return TapIfShown(s, trade->bDenyTrade->gameObject());
}

// The settings panel: flip the vibration switch once, then close.
bool AutoplayBot::SettingsErrand(GameSession& s, SettingManager& settings) {
  ReleaseStick(s);
  activity_ = "settings";
  ++errandFrames_;
  if (!settings.shown() && !flippedSetting_ && errandFrames_ <= kOpenWait) return true;
  if (!settings.shown() || errandFrames_ > kErrandPatience) {
    // Not open (the tap was lost): try again later, a few times.
    settingErrand_ = flippedSetting_ || ++settingTries_ >= kErrandTries ? 2 : 0;
    return false;
  }
  if (settings.bVibration && settings.bVibration->gameObject()->activeInHierarchy() && errandFrames_ < 1000 &&
      !flippedSetting_) {
    if (TapIfShown(s, settings.bVibration->gameObject())) flippedSetting_ = true;
    return true;
  }
  if (TapIfShown(s, settings.bClose->gameObject())) settingErrand_ = 2;
  return true;
}

// The store: every entry still on offer, then back.
bool AutoplayBot::StoreErrand(GameSession& s) {
  ReleaseStick(s);
  activity_ = "shopping";
  MenuShop* shop = Shop(s);
  ++errandFrames_;
  if (!shop || errandFrames_ > kErrandPatience) {
    storeErrand_ = 2;
    return false;
  }
  if (!Shown(shop->gameObject())) {
    // The tap came at a moment the store does not open (a trainer's call,
    // a fight ending): try again later.
    if (errandFrames_ > kOpenWait) storeErrand_ = ++storeTries_ < kErrandTries ? 0 : 2;
    return storeErrand_ == 1;
  }
  for (BtStore* entry : s.world().FindObjectsOfType<BtStore>())
    if (entry->bBuy && entry->bBuy->interactable && TapIfShown(s, entry->bBuy->gameObject())) return true;
  if (TapIfShown(s, shop->bBack->gameObject())) storeErrand_ = 2;
  return true;
}

// Opens the store once it has won its way on, then the settings once the store is done.
bool AutoplayBot::StartErrand(GameSession& s, MenuGame& inGame, bool wonOnce) {
  if (wonOnce && storeErrand_ == 0) {
    Transform* open = inGame.mainHUD ? inGame.mainHUD->leftHUD->transform()->Find("Store") : nullptr;
    if (open && TapIfShown(s, open->gameObject())) {
      ReleaseStick(s);
      storeErrand_ = 1;
      errandFrames_ = 0;
      cooldown_ = 60;  // the menu slides in
      return true;
    }
  }
  if (storeErrand_ == 2 && settingErrand_ == 0 && inGame.bSetting && TapIfShown(s, inGame.bSetting->gameObject())) {
    ReleaseStick(s);
    settingErrand_ = 1;
    errandFrames_ = 0;
    return true;
  }
  return false;
}

bool AutoplayBot::VisitTrader(GameSession& s, Player& p) {
  const Vector3 me = p.character->transform()->position();
  for (Trader* t : s.world().FindObjectsOfType<Trader>()) {
    const Vector3 at = t->transform()->position();
    if (!t->IsTradePossible() || Vector3::Distance(me, at) > kTraderDetour) continue;
    activity_ = "visiting a trader";
    Walk(s, SteerTo(me, at));
    return true;
  }
  return false;
}

}  // namespace cf::content
