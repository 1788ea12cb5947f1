#include "game/framework/stored_count.h"

#include <climits>

#include "engine/storage/player_prefs.h"
#include "game/base/a_data_manager.h"

namespace cf {

int ReadStoredCount(const std::string& storeKey, int min, int max) {
  if (!PlayerPrefs::HasKey(storeKey)) return 0;
  const int low = PlayerPrefs::GetInt(storeKey, INT_MIN), high = PlayerPrefs::GetInt(storeKey, INT_MAX);
  if (low != high) {
    // Not an int: a float or a text sits under the key; kept aside as stored.
    ADataManager::KeepDamaged(storeKey);
    return min > 0 ? min : (max < 0 ? max : 0);
  }
  if (low >= min && low <= max) return low;
  ADataManager::KeepDamaged(storeKey);
  return low < min ? min : max;
}

}  // namespace cf
