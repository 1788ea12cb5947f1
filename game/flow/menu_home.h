#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/base/world_hook.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class Button;
class Image;
class MenuStart;
class Text;

// The home screen: play and settings buttons, and the starter choice on a first launch.
class MenuHome : public AMenu {
 public:
  Ref<Button> bPlay;
  Ref<Button> bSetting;
  Ref<MenuStart> menuStart;
  // Who is coming along: a line naming the partner (or "Your team") and the
  // icons of the walking team for a returning player.
  Ref<Text> teamLabel;
  std::vector<Ref<Image>> teamIcons;
  // A species' name by id; content fills it in, per world.
  static inline WorldHook<MenuHome, std::string(int)> speciesName;

  // Shows the starter choice on a first launch, else the full-size play button.
  void Display() override;
  // When first active: play (after an ad opportunity) and settings.
  void Start() override;
  // Follows the roster: the line and icons change as soon as a starter is picked.
  void Update() override;
  void ShowTeam();

 private:
  int _shownCount = -1;
};

}  // namespace cf
