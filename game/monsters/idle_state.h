#pragma once
#include "game/monsters/state.h"

namespace cf {

class WildMonsterAI;

// Standing still while the AI is switched off.
class IdleState : public State<WildMonsterAI> {
 public:
  static IdleState* Instance();
  void OnStateEntered(WildMonsterAI* ai) override;
  void OnStateExit(WildMonsterAI*) override {}
  void OnStateUpdate(WildMonsterAI*) override {}
};

}  // namespace cf
