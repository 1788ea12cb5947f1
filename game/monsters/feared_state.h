#pragma once
#include "game/monsters/state.h"

namespace cf {

class WildMonsterAI;

// A frightened monster cries out; its speed is given back when it calms down.
// Nothing leads into this state yet.
class FearedState : public State<WildMonsterAI> {
 public:
  static FearedState* Instance();
  void OnStateEntered(WildMonsterAI* ai) override;
  void OnStateExit(WildMonsterAI* ai) override;
  void OnStateUpdate(WildMonsterAI*) override {}

 private:
  float _baseSpeed = 0;
};

}  // namespace cf
