/*
 * Drives the buttons of a capture attempt and the berry count behind them. The capture flow hands
 * in its actions as callbacks, and each showing lets a press act once, guarded by a button's
 * visibility or by _baieArmed. The count lives in the inventory and is read when needed, not
 * cached here.
 */
#include "game/battle/menu_capture.h"

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/battle/battle_system.h"
#include "game/battle/launch_berry.h"
#include "game/battle/wild_battle_zone.h"
#include "game/framework/data_manager.h"
#include "game/framework/dev_keys.h"
#include "game/framework/inventory_items.h"
#include "game/monsters/monster.h"

namespace cf {

namespace {
// Null without a data manager or inventory; callers then read a count of 0 and skip their writes.
InventoryItems* Items() {
  DataManager* dm = NVBehaviour::DATAMANAGER.get();
  return dm ? dm->inventoryItems.get() : nullptr;
}
}  // namespace

int MenuCapture::BerryCount() {
  InventoryItems* items = Items();
  return items ? items->GetItemCount(KEY_BAIE) : 0;
}

void MenuCapture::GiveStartingBerries() {
  // Adds to what is held, taking a negative count as 0 first: 2 becomes 5, -1 becomes 3.
  if (InventoryItems* items = Items())
    items->SetItemCount(KEY_BAIE, std::max(0, items->GetItemCount(KEY_BAIE)) + STARTING_BERRIES);
}

void MenuCapture::DisplayButton(Button* b) {
  if (b) b->gameObject()->SetActive(true);
}

void MenuCapture::HideButton(Button* b) {
  if (b) b->gameObject()->SetActive(false);
}

void MenuCapture::Hide() {
  HideButton(butReward.get());
  HideButton(butBaieCapture.get());
  HideButton(butNoThank.get());
  AMenu::Hide();
}

// Wraps an action so that the give-up button's active state is the shared "not pressed yet" flag.
// Without that button neither wrapped action runs.
std::function<void()> MenuCapture::GetAction(std::function<void()> a) {
  Ref<MenuCapture> self(this);
  return [self, a] {
    MenuCapture* m = self.get();
    // Both buttons go with the first press: a second one cannot run either action.
    if (!m || !m->butNoThank || !m->butNoThank->gameObject()->activeSelf()) return;
    // Hidden before the action, not after: an action that answers at once
    // (no ad to show) brings them back, and must not see them hidden again.
    HideButton(m->butNoThank.get());
    HideButton(m->butReward.get());
    if (a) a();
  };
}

void MenuCapture::InitButton(std::function<void()> actionReward, std::function<void()> actionNoThank) {
  for (Button* b : {butReward.get(), butNoThank.get()}) {
    if (!b) continue;
    // The buttons are reused for every chance; listeners left from an earlier call would run their
    // old actions too.
    b->onClick.RemoveAllListeners();
    DisplayButton(b);
  }
  if (butReward) butReward->onClick.AddListener(GetAction(std::move(actionReward)));
  if (butNoThank) butNoThank->onClick.AddListener(GetAction(std::move(actionNoThank)));
}

void MenuCapture::ShowBaieCapture(std::function<void()> actionBaieCapture) {
  const int count = BerryCount();
  // Returns before the listeners are touched, so no press can be armed without a berry.
  if (count <= 0) return;
  if (nbBaieText) nbBaieText->text = std::to_string(count);
  Button* b = butBaieCapture.get();
  CF_FAIL_NULL(b);
  b->onClick.RemoveAllListeners();
  DisplayButton(b);
  _baieArmed = true;
  Ref<MenuCapture> self(this);
  b->onClick.AddListener([self, actionBaieCapture] {
    MenuCapture* m = self.get();
    if (!m || !m->_baieArmed) return;
    // Disarmed before the action runs, so a press arriving meanwhile cannot spend a second berry.
    m->_baieArmed = false;
    if (actionBaieCapture) actionBaieCapture();
    // Read again at the press, since the count may have changed since the button was shown.
    if (InventoryItems* items = Items()) items->SetItemCount(KEY_BAIE, items->GetItemCount(KEY_BAIE) - 1);
    // The action may have destroyed the menu, so the reference is looked up once more.
    if ((m = self.get())) m->HideButtonBaie();
  });
}

void MenuCapture::HideButtonBaie() {
  _baieArmed = false;
  HideButton(butBaieCapture.get());
}

void MenuCapture::Update() {
  BattleSystem* bs = BattleSystem::Instance();
  if (!bs || bs->state != BattleSystem::State::WildBattle || !DevKeys::Pressed('B')) return;
  auto* zone = dynamic_cast<WildBattleZone*>(bs->battleZone.get());
  Monster* e = zone ? zone->enemy() : nullptr;
  if (e && LaunchBerry::Instance()) LaunchBerry::Instance()->LaunchB(e->transform()->position());
}

}  // namespace cf
