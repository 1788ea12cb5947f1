#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

class MenuHome;
class MenuGame;
class MenuLose;
class MenuWin;
class NvSceneManager;
class NVRatePopup;

// The top-level state and the four top-level menus.
class Game : public NVBehaviour {
 public:
  enum class States : std::int32_t { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };

  Ref<MenuHome> menuHome;
  Ref<MenuGame> menuGame;
  Ref<MenuLose> menuLose;
  Ref<MenuWin> menuWin;
  Ref<NvSceneManager> nvSceneManager;
  Ref<NVRatePopup> ratePopup;

  States state() const { return _state; }
  // Setting the current value does nothing; otherwise listeners run first,
  // then the menus switch.
  void SetState(States v);
  Event<States> onStateChange;

  void HideAllMenus();
  void Win();
  void Lose();
  void Next();

  // Game never triggers the service search itself.
  void Awake() override {}
  void ClaimServiceSlot() override { Claim(GAME, this); }
  // When first active: gestures survive scene unloads, state Home, and the
  // rate popup's completion pays 3 candies.
  void Start() override;

 private:
  void GestureSurvivesSceneUnloads();
  States _state = States::None;
};

const char* ToString(Game::States s);

}  // namespace cf
