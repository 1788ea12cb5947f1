/*
 * Runs the store menu and its entries. A button press leads to Reward, which checks the stored
 * grant count, saves the raised one and then calls the GiveReward of that entry's kind. Between
 * Display and Hide the menu keeps the game in Menu mode by answering each switch to Free.
 */
#include "game/items/store.h"

#include <climits>

#include "engine/storage/player_prefs.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/framework/data_manager.h"
#include "game/framework/screen_layout.h"
#include "game/framework/stored_count.h"
#include "game/framework/inventory_items.h"
#include "game/services/i18n_manager.h"
#include "game/world/player.h"

namespace cf {

void MenuShop::Start() {
  Ref<MenuShop> self(this);
  if (bBack)
    bBack->onClick.AddListener([self] {
      if (self) self->Hide();
    });
}

void MenuShop::HoldMenuMode() {
  // Repeated openings add one listener only. Without a player nothing is registered, and the next
  // Display tries again.
  if (_modeListener || !PLAYER) return;
  // Remembered so that OnDestroy removes the listener from the player it was added to, even if
  // PLAYER has changed since.
  _modeSource = PLAYER;
  Ref<MenuShop> self(this);
  _modeListener = PLAYER->onGameModeChange.AddListener([self](GameMode mode) {
    if (self && self->_open && mode == GameMode::Free && PLAYER) PLAYER->SetCurrentGameMode(GameMode::Menu);
  });
}

void MenuShop::OnDestroy() {
  if (_modeSource && _modeListener) _modeSource->onGameModeChange.RemoveListener(_modeListener);
  _modeListener = 0;
  AMenu::OnDestroy();
}

void MenuShop::Display() {
  AMenu::Display();
  _open = true;
  HoldMenuMode();
  if (PLAYER) PLAYER->SetCurrentGameMode(GameMode::Menu);
  if (verticalScrollBar) verticalScrollBar->SetValue(1);
  SlideMenuIn(transform(), SLIDE_DURATION);
}

void MenuShop::Hide() {
  // Cleared first: while it is true the mode listener would turn the Free set at the end of the
  // slide back into Menu.
  _open = false;
  Ref<MenuShop> self(this);
  SlideMenuOut(transform(), SLIDE_DURATION).OnComplete([self] {
    if (!self) return;
    self->AMenu::Hide();
    if (PLAYER) PLAYER->SetCurrentGameMode(GameMode::Free);
  });
}

void Store::Awake() {
  NVBehaviour::Awake();
  _btsStore.clear();
  for (BtStore* b : gameObject()->GetComponentsInChildren<BtStore>(true)) _btsStore.emplace_back(b);
}

// With maxBuy 3 a stored 7 reads as 3, which counts as sold out. A negative maxBuy is treated as
// 0, so the range stays valid.
int BtStore::GrantCount() { return ReadStoredCount(key, 0, std::max(maxBuy, 0)); }

void BtStore::Start() {
  // Texts may be translation keys: an entry first shown after a language
  // change reads in the new language (a plain text passes unchanged).
  if (tTitle) tTitle->text = Tr(title);
  if (tDescription) tDescription->text = Tr(description);
  SetupUI();
}

void BtStore::SetupUI() {
  CF_FAIL_NULL(bBuy);
  if (!SoldOut()) {
    Ref<BtStore> self(this);
    bBuy->onClick.AddListener([self] {
      if (self) self->Reward();
    });
  } else {
    DisableButton();
  }
}

void BtStore::DisableButton() {
  if (bBuy) {
    bBuy->interactable = false;
    bBuy->RefreshState(true);
  }
}

void BtStore::Reward() {
  // Held at the limit even when called twice before the button updates.
  if (SoldOut()) {
    DisableButton();
    return;
  }
  // With maxBuy 3 and 2 stored, 3 is saved and the button is shut down before the last reward is
  // given. Saving comes first, so no reward goes out uncounted.
  const int count = GrantCount() + 1;
  SetInt(key, count);
  if (count >= maxBuy && bBuy) {
    bBuy->onClick.RemoveAllListeners();
    DisableButton();
  }
  GiveReward();
}

void BtStoreItem::GiveReward() {
  InventoryItems* inv = DATAMANAGER ? DATAMANAGER->inventoryItems.get() : nullptr;
  CF_FAIL_NULL(inv);
  // Added in 64 bits because an int sum could overflow; a count at INT_MAX stays there.
  const long long sum = static_cast<long long>(inv->GetItemCount(itemName)) + nbItems;
  inv->SetItemCount(itemName, static_cast<int>(std::min<long long>(sum, INT_MAX)));
}

void BtStoreMonster::GiveReward() {
  if (!DATAMANAGER || !PLAYER) return;
  for (const DataMonster& d : DATAMANAGER->GetDataMonster())
    if (d.monsterID == dataMonster.monsterID) return;
  PLAYER->TryToAddMonster(dataMonster.monsterID, dataMonster.monsterLvl, false);
}

}  // namespace cf
