#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

// The aiming marker. It takes the burst's size when it is first shown and
// keeps it: later changes of the size factor do not resize it.
class PotionPrediction : public NVBehaviour {
 public:
  Vector3 initialScale() const { return _initialScale; }
  // On creation: the marker's own local scale.
  void Awake() override;
  // When first active: that scale times the burst size factor.
  void Start() override;

 private:
  Vector3 _initialScale = Vector3::one();
};

}  // namespace cf
