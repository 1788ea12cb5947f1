#pragma once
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

// The in-game screen, and the hub through which the in-game sub-menus are reached.
class MenuGame : public AMenu {
 public:
  Ref<MainHUD> mainHUD;
  Ref<Button> bSetting;
  Ref<Button> bInventory;
  Ref<UiJoystick> uiJoystick;
  Ref<MenuCapture> menuCapture;
  Ref<MenuInventory> menuInventory;
  Ref<MenuMonsterDex> menuMonsterDex;
  Ref<MenuBattle> menuBattle;
  Ref<PreviewMonster> previewMonster;
  Ref<UITrade> uiTrade;
  Ref<Image> blackTransition;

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
