#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

class Image;
class Monster;
class Text;

// A monster's level number and experience gauge, in the status widget above
// it. The full variant has a gauge; the collapsed one shown outside fights may not.
class UiMonsterLvl : public NVBehaviour {
 public:
  Ref<Text> tLevel;
  // Tinted by side by UiMonster.
  Ref<Image> iBackGround;
  // A filled image; may be absent.
  Ref<Image> ixpGauge;

  // On creation: finds its monster and follows its experience and level events.
  void Awake() override;
  // First frame: the monster is initialised by then, so its level and gauge show.
  void Start() override;
  // Running gauge and pulse animations jump to their end values.
  void OnDisable() override;
  void OnDestroy() override;

  void DisplayLevel();
  // Animates the gauge to ratio; a ratio below the current fill means at least
  // one level was passed: run to full, pulse, then refill from empty.
  void DisplayXp(float ratio);
  // Scales the widget by 1.5 at once and eases it back in 0.5 s.
  void LevelUpAnimation();

  Monster* monster() const { return _monster.get(); }

 private:
  void CompleteAnimations();
  Ref<Monster> _monster;
  ListenerId _xpListener = 0;
  ListenerId _lvlListener = 0;
};

}  // namespace cf
