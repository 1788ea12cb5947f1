#pragma once
#include <cstdint>
#include <functional>

#include "game/framework/nv_behaviour.h"

namespace cf {

class NvSceneManager;
class NVRatePopup;

// What every layer may ask of the game on top of it: the top-level state, the
// scene manager, and the win of the current fight. The game itself (its menus)
// sits above the subsystems that read this.
class AGame : public NVBehaviour {
 public:
  enum class States : std::int32_t { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };

  Ref<NvSceneManager> nvSceneManager;
  Ref<NVRatePopup> ratePopup;

  States state() const { return _state; }
  // Setting the current value does nothing; otherwise listeners run first,
  // then the menus switch.
  void SetState(States v);
  Event<States> onStateChange;

  virtual void Win() = 0;
  virtual void Lose() = 0;
  // What the lose screen's retry runs, after it has returned to the game; it
  // replaces the one before. Nothing happens without a lose screen.
  virtual void SetLoseRetry(std::function<void()> retry) = 0;

  void ClaimServiceSlot() override { Claim(AGAME, this); }

 protected:
  // After the listeners of a real change: the menus of the new state.
  virtual void OnStateChanged(States v) = 0;

 private:
  States _state = States::None;
};

const char* ToString(AGame::States s);

}  // namespace cf
