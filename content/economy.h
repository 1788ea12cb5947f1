#pragma once
// The economy and the player's controls: coins and their displays, the store,
// the trade menu, traders at their posts, the settings panel, and the quality
// level with its developer overlays.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/storage/json.h"
#include "engine/storage/pref_store.h"
#include "game/base/data_monster.h"

namespace cf {
class Game;
class SettingManager;
class Trader;
}  // namespace cf

namespace cf::content {

// Coins paid for a won fight (nothing else earns them yet).
inline constexpr int kCoinsPerWin = 10;

// One store entry of the content table.
struct StoreEntrySpec {
  std::string key;  // the raw store key of its grant counter
  std::string titleKey, textKey;
  int maxBuy = 1;
  std::string itemName;  // empty: the entry gives a monster
  int nbItems = 0;
  DataMonster monster;
};
const std::vector<StoreEntrySpec>& StoreEntries();

// The wallet, the quality level (and, in developer mode, its overlays), the
// coin displays, the store and its HUD button, the trade menu.
void BuildEconomy(Game* game);
// The settings panel's content, inactive, under the settings manager.
GameObject* BuildSettingsPanel(SettingManager* settings);

// A trading post at (x, z) of the map being built: the trader, the offered
// monster's place beside it, its bubble and the approach volume.
Trader* AddTraderPost(const std::string& traderId, Vector3 position, std::vector<DataMonster> pool);
// Every trader of the content, by id (for the state hash and the bot).
const std::vector<std::string>& TraderIds();

// The run summary's trades done, coins held and store entries taken.
void AddEconomySummary(Json& summary, PrefStore& store);

}  // namespace cf::content
