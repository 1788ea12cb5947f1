#pragma once
#include <array>
#include <functional>

#include "engine/tween/tween.h"
#include "game/battle/combat_character.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class Button;

// The in-fight panel: heal and boost buttons at the screen edges arm a potion,
// and their reward variants first play a rewarded ad, then arm a big potion and
// make every later potion big. The buttons slide out while a potion is armed
// or flying and back when its burst ends.
class MenuBattle : public AMenu {
 public:
  // The in-game menu of this world, set where the in-game screen is built.
  static inline WorldSlot<MenuBattle> current;
  Ref<Button> bHeal;
  Ref<Button> bBoost;
  Ref<Button> bRewardHeal;
  Ref<Button> bRewardBoost;
  // Set by the first earned reward; stays for the rest of the run.
  bool isBig = false;

  // The avatar's potion thrower fills these in (see PotionThrowerHooks).
  PotionThrowerHooks potionThrower;
  // Whether a wild or trainer battle is running; the battle coordinator sets it.
  // Unset reads as no fight, so the buttons never come into view outside one.
  std::function<bool()> isFightRunning;

  // On creation (the first Display): the buttons' actions, attached once for
  // the menu's life so each press runs once however often it is shown.
  void Awake() override;
  // Shows the panel and slides the buttons in.
  void Display() override;
  // Cancels any potion aim, then hides the panel.
  void Hide() override;

  // Slides the buttons into view, only during a fight; a potion's burst end calls it.
  void SetPosButton();
  void HidePosButton();

  // The rewarded ad's answer for a reward press: only a watched ad arms a big
  // potion, and only while the panel is shown in a fight (the reward stays either way).
  void OnRewardedAnswer(TypeEffect effect, bool watched);

  // True from a press until the buttons come back: presses are ignored then,
  // so one potion is armed at a time.
  bool potionPending() const { return _potionPending; }

 private:
  // Canvas units between a button in view and its screen side.
  static constexpr float SPACE_BUTTON = 10.0f;
  // Canvas units past its side a button waits at (wider than any button).
  static constexpr float OFF_SCREEN = 600.0f;
  void Arm(TypeEffect effect, bool big);
  void AskReward(TypeEffect effect);
  void MoveX(int slot, Button* b, float x, float duration);
  bool _potionPending = false;
  // One running slide per button: a new slide replaces the old one instead of
  // racing it.
  std::array<Tween, 4> _slides;
};

}  // namespace cf
