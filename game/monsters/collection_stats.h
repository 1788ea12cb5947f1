#pragma once
#include "engine/core/world.h"

namespace cf {

// What the collection screens did in one game session, for the run's summary.
struct CollectionStats : WorldModule {
  explicit CollectionStats(World&) {}
  static CollectionStats& Of(World& w) { return w.Module<CollectionStats>(); }
  static CollectionStats& Current() { return Of(World::Current()); }

  int evolutions = 0;  // evolutions and super-evolutions launched
  int candiesUsed = 0;
};

}  // namespace cf
