#pragma once
#include "game/monsters/state.h"

namespace cf {

class WildMonsterAI;

// Running after the avatar in sight, faster than roaming; the speed it had
// before comes back when the chase ends.
class ChasingState : public State<WildMonsterAI> {
 public:
  static inline const char* KEY_FOLDER = "ChaseNavSetting";

  static ChasingState* Instance();
  void OnStateEntered(WildMonsterAI* ai) override;
  void OnStateExit(WildMonsterAI* ai) override;
  void OnStateUpdate(WildMonsterAI* ai) override;

 private:
  float _baseSpeed = 0;
};

}  // namespace cf
