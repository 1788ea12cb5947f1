#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

class Image;
class Monster;

// A monster's health bar: the bar jumps to the current health and a trailing
// bar behind it follows in 0.5 s, showing what was just lost.
class UIMonsterHp : public NVBehaviour {
 public:
  // Filled images; the health bar is tinted by side by UiMonster.
  Ref<Image> iHpBar;
  Ref<Image> iDelayedHpBar;

  // On creation: finds its monster; health changes refresh the bar and death
  // switches the bar's object off (until something switches it on again).
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Nothing for a monster whose statistics were never reset (maximum 0).
  void DisplayHps();

  Monster* monster() const { return _monster.get(); }

 private:
  Ref<Monster> _monster;
  ListenerId _damagedListener = 0;
  ListenerId _deadListener = 0;
};

}  // namespace cf
