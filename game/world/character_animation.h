#pragma once
#include <string_view>

#include "game/framework/nv_behaviour.h"

namespace cf {

// Sits on the avatar's model, next to its animator: the walk animation's
// "Footstep" events land here and play a step sound that matches the ground.
class CharacterAnimation : public NVBehaviour {
 public:
  // Ground layers 19 to 25, one sound family each.
  static constexpr int kFirstGroundLayer = 19;
  static constexpr int kLastGroundLayer = 25;
  static constexpr int kGroundMask = ((1 << (kLastGroundLayer + 1)) - 1) & ~((1 << kFirstGroundLayer) - 1);

  // The sound prefix of a ground layer, or nullptr for any other layer.
  static const char* FootstepPrefix(int layer);

  // Casts down from just above the model onto the ground layers and plays
  // "<prefix><1..4>" quietly, at a random pitch.
  void Footstep();
  bool OnMessage(std::string_view name) override;
};

}  // namespace cf
