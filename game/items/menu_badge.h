#pragma once
#include <vector>

#include "game/framework/nv_behaviour.h"

namespace cf {

class Button;
class ImageBadge;

// The badges held, one slot per badge in hierarchy order (the first active
// slot is badge 0). It slides in from below like the other full-screen menus.
class MenuBadge : public AMenu {
 public:
  static constexpr float SLIDE_TIME = 0.8f;

  Ref<Button> bBack;

  // The menu button's press: its sound, the mode Menu, the menu shown.
  void Open();
  void Display() override;
  void Hide() override;

  // Shows held badges and hides the others.
  void SetBadges();
  // Shows held badges not shown yet (each logged once as obtained).
  void FillBadges();
  std::vector<ImageBadge*> Slots() const;

  // On creation: the back button, and every slot set from the count.
  void Awake() override;
  void OnEnable() override;
};

}  // namespace cf
