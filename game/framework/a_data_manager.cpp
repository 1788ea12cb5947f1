/*
 * Saves the text of an unreadable value under a spare key and logs where it went.
 */
#include "game/framework/a_data_manager.h"

namespace cf {

std::string ADataManager::KeepDamaged(const std::string& storeKey, const std::string& text) {
  std::string aside;
  for (int n = 1;; ++n) {
    // For COINS the names tried are COINS.damaged, COINS.damaged2, COINS.damaged3; a name holding
    // different text is skipped, not overwritten.
    aside = storeKey + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
    if (!PlayerPrefs::HasKey(aside)) {
      PlayerPrefs::SetString(aside, text);
      break;
    }
    if (PlayerPrefs::GetString(aside, "") == text) break;  // already kept
  }
  Debug::LogError("[DataManager] damaged value under " + storeKey + " reads as absent; its text is kept under " +
                  aside);
  return aside;
}

}  // namespace cf
