/*
 * Sizes the aiming marker to the burst, multiplying the scale remembered at its creation.
 */
#include "game/battle/potion_prediction.h"

#include "game/battle/potion.h"

namespace cf {

void PotionPrediction::Awake() {
  NVBehaviour::Awake();
  _initialScale = transform()->localScale();
}

void PotionPrediction::Start() { transform()->SetLocalScale(_initialScale * Potion::AOE_SIZE()); }

}  // namespace cf
