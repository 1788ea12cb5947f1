#pragma once
#include "game/monsters/state.h"

namespace cf {

class WildMonsterAI;

// Walking in single file: a team monster heads for the point FOLLOW_DISTANCE
// from the one in front of it, on its own side, and stands still while it is
// that close to the avatar.
class FollowState : public State<WildMonsterAI> {
 public:
  static constexpr float FOLLOW_DISTANCE = 2.7f;

  static FollowState* Instance();
  void OnStateEntered(WildMonsterAI*) override {}
  void OnStateExit(WildMonsterAI*) override {}
  void OnStateUpdate(WildMonsterAI* ai) override;
};

}  // namespace cf
