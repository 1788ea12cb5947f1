#pragma once
#include "game/framework/a_game.h"

namespace cf {

class MenuHome;
class MenuGame;
class MenuLose;
class MenuWin;

// The top-level state and the four top-level menus.
class Game : public AGame {
 public:
  Ref<MenuHome> menuHome;
  Ref<MenuGame> menuGame;
  Ref<MenuLose> menuLose;
  Ref<MenuWin> menuWin;

  void HideAllMenus();
  void Win() override;
  void Lose() override;
  void SetLoseRetry(std::function<void()> retry) override;
  void Next();

  // Game never triggers the service search itself.
  void Awake() override {}
  void ClaimServiceSlot() override {
    Claim(GAME, this);
    AGame::ClaimServiceSlot();
  }
  // When first active: gestures survive scene unloads, state Home, and the
  // rate popup's completion pays 3 candies.
  void Start() override;

 protected:
  void OnStateChanged(States v) override;

 private:
  void GestureSurvivesSceneUnloads();
};

}  // namespace cf
