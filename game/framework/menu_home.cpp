#include "game/framework/menu_home.h"

#include "game/framework/data_manager.h"

namespace cf {

void MenuHome::Display() {
  AMenu::Display();
  if (dataManager() && dataManager()->IsFirstLaunch()) {
    if (menuStart) menuStart->Display();
  }
}

}  // namespace cf
