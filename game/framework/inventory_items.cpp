/*
 * Keeps one stored count per item name. Adding and removing read the stored count, change it and
 * write it back, with a missing key read as 0.
 */
#include "game/framework/inventory_items.h"

#include "game/base/a_data_manager.h"
#include "game/framework/dev_keys.h"

namespace cf {

// The name is part of the key, so renaming an item would leave its old count behind.
int InventoryItems::GetItemCount(const std::string& itemName) const { return ADataManager::GetInt(ITEM + itemName, 0); }

void InventoryItems::SetItemCount(const std::string& itemName, int nb) { ADataManager::SetInt(ITEM + itemName, nb); }

void InventoryItems::AddItem(const std::string& itemName, int add) {
  SetItemCount(itemName, GetItemCount(itemName) + add);
}

void InventoryItems::RemoveOneItem(const std::string& itemName) { SetItemCount(itemName, GetItemCount(itemName) - 1); }

void InventoryItems::Update() {
  // BadgeDataManager polls the same key, so one press also adds a badge when both are active.
  if (DevKeys::Pressed('B')) SetItemCount(ItemName::CANDYPEX, GetItemCount(ItemName::CANDYPEX) + 1);
  if (DevKeys::Pressed('V')) {
    Debug::Log("Candy  " + std::to_string(GetItemCount(ItemName::CANDYPEX)));
    Debug::Log("baie  " + std::to_string(GetItemCount(ItemName::BAIE)));
  }
}

}  // namespace cf
