/*
 * Keeps the badge count in the save store, with no copy in memory.
 */
#include "game/framework/badge_data_manager.h"

#include "game/base/a_data_manager.h"
#include "game/framework/dev_keys.h"

namespace cf {

int BadgeDataManager::GetNbBadges() const { return ADataManager::GetInt(BADGES, 0); }

void BadgeDataManager::SetNbBadges(int nb) {
  // With 3 stored, 2 is ignored and 4 is written; only ResetNbBadges lowers the count.
  if (nb >= GetNbBadges()) ADataManager::SetInt(BADGES, nb);
}

void BadgeDataManager::ResetNbBadges() { ADataManager::SetInt(BADGES, 0); }

void BadgeDataManager::Update() {
  if (DevKeys::Pressed('B')) SetNbBadges(GetNbBadges() + 1);
}

}  // namespace cf
