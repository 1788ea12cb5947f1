/*
 * Keeps a copy of an unreadable stored value through the backend, logs the outcome and passes on
 * the copy's key.
 */
#include "game/base/a_data_manager.h"

namespace cf {

std::string ADataManager::KeepDamaged(const std::string& storeKey) {
  std::string aside = PlayerPrefs::Backend()->KeepAside(storeKey);
  Debug::LogError("[DataManager] damaged value under " + storeKey + " reads as absent; " +
                  (aside.empty() ? std::string("it could not be kept aside") : "it is kept under " + aside));
  return aside;
}

}  // namespace cf
