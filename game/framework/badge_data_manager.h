#pragma once
#include <string>

#include "game/framework/nv_behaviour.h"
#include "game/base/save_keys.h"

namespace cf {

// The badge count: badge i is held when the count is above i.
class BadgeDataManager : public NVBehaviour {
 public:
  static inline const std::string& BADGES = SaveKey::BADGES;

  int GetNbBadges() const;
  // Only raises the count; a lower value is ignored.
  void SetNbBadges(int nb);
  void ResetNbBadges();
  void AddBadge() { SetNbBadges(GetNbBadges() + 1); }
  bool IsBadgeUnlocked(int badgeIndex) const { return badgeIndex < GetNbBadges(); }

  // Developer key B: one more badge.
  void Update() override;
};

}  // namespace cf
