#include "game/items/check_badge.h"

#include "game/framework/badge_data_manager.h"

namespace cf {

void CheckBadge::Start() {
  auto found = FindObjectsOfType<BadgeDataManager>(true);
  // Without the badge keeper nothing is held: the gate stays.
  if (found.empty() || !found.front()->IsBadgeUnlocked(badge)) return;
  gameObject()->SetActive(false);
  Debug::Log("unlock");
}

}  // namespace cf
