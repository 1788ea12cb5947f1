/*
 * Gives each world its own slot for a preference store, filled on first use when no backend was
 * set.
 */
#include "engine/storage/player_prefs.h"

#include "engine/core/world.h"
#include "engine/storage/memory_store.h"

namespace cf {

namespace {
struct PrefsOwner : WorldModule {
  explicit PrefsOwner(World&) {}
  std::shared_ptr<PrefStore> store;
};
}  // namespace

void PlayerPrefs::SetBackend(std::shared_ptr<PrefStore> store) {
  World::Current().Module<PrefsOwner>().store = std::move(store);
}

std::shared_ptr<PrefStore> PlayerPrefs::Backend() {
  // Taken by reference so the fallback created here stays in the world and later calls find its
  // values.
  std::shared_ptr<PrefStore>& store = World::Current().Module<PrefsOwner>().store;
  if (!store) store = std::make_shared<MemoryStore>();
  return store;
}

}  // namespace cf
