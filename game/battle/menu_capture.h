#pragma once
#include <functional>
#include <string>

#include "game/framework/nv_behaviour.h"
#include "game/base/save_keys.h"

namespace cf {

class Button;
class Text;

// The capture panel of the in-game screen: the berry button (with the count
// held), the second-chance button (a rewarded ad for another try) and the
// give-up button. The capture flow shows the panel once and then only makes
// its buttons come and go.
class MenuCapture : public AMenu {
 public:
  // The in-game menu of this world, set where the in-game screen is built.
  static inline WorldSlot<MenuCapture> current;
  static inline const std::string& KEY_BAIE = ItemName::BAIE;

  Ref<Button> butReward;
  Ref<Button> butNoThank;
  Ref<Button> butBaieCapture;
  Ref<Text> nbBaieText;

  // Hides the three buttons, then the panel.
  void Hide() override;
  // Shows the second-chance and give-up buttons; a press hides both, then
  // runs its action once.
  void InitButton(std::function<void()> actionReward, std::function<void()> actionNoThank);
  std::function<void()> GetAction(std::function<void()> a);
  // The berry button, shown only while a berry is held: a press throws one
  // (actionBaieCapture), counts it spent and hides the button.
  void ShowBaieCapture(std::function<void()> actionBaieCapture);
  void HideButtonBaie();
  static void DisplayButton(Button* b);
  static void HideButton(Button* b);

  // Developer key B throws a berry at the wild enemy (none is counted).
  void Update() override;

  static constexpr int STARTING_BERRIES = 3;
  // The berries held; a count that cannot be read is 0.
  static int BerryCount();
  // A new game starts with a few berries.
  static void GiveStartingBerries();

 private:
  // One press acts once: a second tap landing before the button hides is ignored.
  bool _baieArmed = false;
};

}  // namespace cf
