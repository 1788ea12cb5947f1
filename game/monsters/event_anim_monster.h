#pragma once
#include <string_view>

#include "game/framework/nv_behaviour.h"

namespace cf {

class BaseMonster;

// Sits next to the animator on a species model and passes the attack
// animation's hit frame on to the monster that carries the model.
class EventAnimMonster : public NVBehaviour {
 public:
  static constexpr int PUNCH_SOUNDS = 3;

  BaseMonster* monster() const { return _monster.get(); }

  // On creation: the first monster among its parents.
  void Awake() override;
  // The hit frame: a punch sound, and the monster's target takes its damage
  // (unless the monster itself was beaten meanwhile).
  void HitTarget();
  bool OnMessage(std::string_view name) override;

 private:
  Ref<BaseMonster> _monster;
};

}  // namespace cf
