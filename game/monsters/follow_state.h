#pragma once
#include "game/monsters/state.h"
#include "game/world/a_monster.h"

namespace cf {

class WildMonsterAI;

// Walking in single file: a team monster heads for the point FOLLOW_DISTANCE
// from the one in front of it, on its own side, and stands still while it is
// that close to the avatar.
class FollowState : public State<WildMonsterAI> {
 public:
  // The avatar lines its team up by the same distance.
  static constexpr float FOLLOW_DISTANCE = AMonster::FOLLOW_DISTANCE;

  static FollowState* Instance();
  void OnStateEntered(WildMonsterAI*) override {}
  void OnStateExit(WildMonsterAI*) override {}
  void OnStateUpdate(WildMonsterAI* ai) override;
};

}  // namespace cf
