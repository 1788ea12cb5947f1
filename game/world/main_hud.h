#pragma once
#include "game/framework/nv_behaviour.h"
#include "game/world/game_mode.h"

namespace cf {

class Character;
class RectTransform;

// The in-game HUD's two button columns. They slide out of the screen while the
// avatar walks or fights and slide back when it stops.
class MainHUD : public AMenu {
 public:
  // The in-game HUD of this world, set where the in-game screen is built.
  static inline WorldSlot<MainHUD> current;
  Ref<RectTransform> rightHUD;
  Ref<RectTransform> leftHUD;

  static constexpr float SLIDE_DURATION = 0.7f;

  // Shows the HUD and slides the columns to the screen edges (a slide in
  // progress is stopped where it is, not completed).
  void Display() override;
  // Slides the columns out past the edges, then deactivates.
  void Hide() override;
  // Battle hides the HUD, Free shows it; other modes leave it.
  void InitListenerGameMode();
  // Shows the HUD now, then hides it while the avatar walks.
  void InitListenerCharacter();

  void OnDestroy() override;

 private:
  void OnGameModeChange(GameMode mode);
  void StopSlides();

  Ref<Player> _modeSource;
  ListenerId _modeListener = 0;
};

}  // namespace cf
