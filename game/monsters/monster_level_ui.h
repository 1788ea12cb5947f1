#pragma once
#include <functional>

#include "game/framework/nv_behaviour.h"

namespace cf {

class Image;
class Text;

// The level label and experience gauge of a saved monster, in a slot of the
// team and storage menu.
class MonsterLevelUI : public NVBehaviour {
 public:
  Ref<Text> tMonsterLVl;
  Ref<Image> iFillMonsterLevel;
  // The species id of the slot this label sits in. The slot sets it when it
  // takes the label over; without it the no-argument refresh does nothing.
  std::function<int()> slotId;

  // The slot's own species.
  void UpdateLevelAndXp();
  // The first record of the player's roster with this species: its level and
  // experience fraction, at once. Nothing when no record has it.
  void UpdateLevelAndXp(int id);
};

}  // namespace cf
