#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

// Placeholder for a boost ability's behaviour: it does nothing yet.
class AbilityBoost : public NVBehaviour {
 public:
  void Start() override {}
  void Update() override {}
};

}  // namespace cf
