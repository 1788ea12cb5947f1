// Where traders stand: every map keeps the same spot free for them, just
// south of the path and west of the start, away from trainers and spawners.
#include "content/economy.h"
#include "content/maps/map_kit.h"
#include "game/items/trader.h"

namespace cf::content::maps {

namespace {
constexpr Vector3 kTraderPost{-7, 0, -6.5f};
}

Trader* MapBuilder::TraderPost(const std::string& traderId, std::vector<DataMonster> pool) {
  return AddTraderPost(traderId, kTraderPost, std::move(pool));
}

}  // namespace cf::content::maps
