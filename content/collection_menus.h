#pragma once
#include "engine/storage/json.h"

namespace cf {
class World;
}

namespace cf::content {
// The summary's collection figures (evolutions, candies_used,
// species_discovered, the roster's species and levels), and while the team
// menu is open its slots on screen, for the browser test.
void AddCollectionSummary(World& world, Json& j);
}  // namespace cf::content
