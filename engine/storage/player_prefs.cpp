#include "engine/storage/player_prefs.h"

#include "engine/storage/memory_store.h"

namespace cf {

namespace {
std::shared_ptr<PrefStore>& Fallback() {
  static std::shared_ptr<PrefStore> store = std::make_shared<MemoryStore>();
  return store;
}

std::shared_ptr<PrefStore>& Current() {
  static std::shared_ptr<PrefStore> store;
  return store;
}
}  // namespace

void PlayerPrefs::SetBackend(std::shared_ptr<PrefStore> store) { Current() = std::move(store); }

std::shared_ptr<PrefStore> PlayerPrefs::Backend() {
  const std::shared_ptr<PrefStore>& current = Current();
  return current ? current : Fallback();
}

}  // namespace cf
