#pragma once
#include "game/monsters/state.h"

namespace cf {

class WildMonsterAI;

// Wandering: every few seconds a roaming monster walks 5 units in one of 30
// directions. The timer is one value for every roaming monster: each of their
// steps counts it down, the one that sees it run out picks a new target, and
// any monster entering the state restarts it.
class RoamingState : public State<WildMonsterAI> {
 public:
  static inline const char* KEY_FOLDER = "WildNavSetting";
  static constexpr float ROAM_DISTANCE = 5.0f;
  static constexpr int ROAM_DIRECTIONS = 30;
  static constexpr int MIN_ROAM_SECONDS = 4;
  static constexpr int MAX_ROAM_SECONDS = 8;

  static RoamingState* Instance();
  void OnStateEntered(WildMonsterAI* ai) override;
  void OnStateExit(WildMonsterAI*) override {}
  void OnStateUpdate(WildMonsterAI* ai) override;
  void Roam(WildMonsterAI* ai);

  float timerRoam() const { return _timerRoam; }

 private:
  static float DrawTimer();
  float _timerRoam = 0;
};

}  // namespace cf
