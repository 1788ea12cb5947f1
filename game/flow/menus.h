#pragma once
#include "game/base/world_hook.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class Button;
class Image;
class MainHUD;
class UiJoystick;
class MenuCapture;
class MenuInventory;
class MenuMonsterDex;
class MenuBattle;
class PreviewMonster;
class UITrade;
class PickUpMonster;
class ABattleZone;

// The in-game screen, and the hub through which the in-game sub-menus are reached.
// The widgets the subsystems below use are kept per world in the slots those
// subsystems read (MenuBattle::current, ...): setting one here sets that one.
class MenuGame : public AMenu {
 public:
  WorldSlot<MainHUD> mainHUD;
  Ref<Button> bSetting;
  WorldHandle<PickUpMonster, Button> bInventory;
  WorldSlot<UiJoystick> uiJoystick;
  WorldSlot<MenuCapture> menuCapture;
  WorldSlot<MenuInventory> menuInventory;
  WorldSlot<MenuMonsterDex> menuMonsterDex;
  WorldSlot<MenuBattle> menuBattle;
  WorldSlot<PreviewMonster> previewMonster;
  WorldSlot<UITrade> uiTrade;
  WorldHandle<ABattleZone, Image> blackTransition;

  // When first active: the settings button opens the settings panel.
  void Start() override;
};

// The win screen; its button returns to the in-game screen after an ad opportunity.
class MenuWin : public AMenu {
 public:
  Ref<Button> bNext;
  void Start() override;
  void OnNext();
};

// The lose screen; its retry button returns to the game, then raises onLose.
class MenuLose : public AMenu {
 public:
  Ref<Button> bRetry;
  Event<> onLose;
  void Start() override;
  void OnRetry();
};

}  // namespace cf
