#pragma once
#include <string>

#include "game/framework/nv_behaviour.h"
#include "game/base/save_keys.h"

namespace cf {

// Item counts by name ("CANDYPEX", "BAIE"), read from and written straight to
// the store; nothing is kept in memory.
class InventoryItems : public NVBehaviour {
 public:
  static inline const std::string& ITEM = SaveKey::ITEM;

  int GetItemCount(const std::string& itemName) const;
  void SetItemCount(const std::string& itemName, int nb);
  void AddItem(const std::string& itemName, int add);
  void RemoveOneItem(const std::string& itemName);

  // Developer keys: B adds a candy, V logs both counts.
  void Update() override;
};

}  // namespace cf
