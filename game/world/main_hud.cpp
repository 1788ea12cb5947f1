#include "game/world/main_hud.h"

#include "engine/tween/tweens.h"
#include "game/framework/screen_layout.h"
#include "engine/ui/rect_transform.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

void MainHUD::StopSlides() {
  if (leftHUD) DOKill(leftHUD.get());
  if (rightHUD) DOKill(rightHUD.get());
}

// The columns hang from the screen sides by their outer edges: 0 from the
// anchor is in view, one column width outwards is out of it. Canvas units
// keep both ends right through a resize, even mid-slide.
void MainHUD::Display() {
  AMenu::Display();
  StopSlides();
  if (leftHUD) DOAnchorPosX(leftHUD.get(), 0.0f, SLIDE_DURATION);
  if (rightHUD) DOAnchorPosX(rightHUD.get(), 0.0f, SLIDE_DURATION);
}

void MainHUD::Hide() {
  StopSlides();
  if (leftHUD) DOAnchorPosX(leftHUD.get(), -leftHUD->rect().width, SLIDE_DURATION);
  Ref<MainHUD> self(this);
  if (rightHUD) {
    DOAnchorPosX(rightHUD.get(), rightHUD->rect().width, SLIDE_DURATION).OnComplete([self] {
      if (self) self->AMenu::Hide();
    });
  } else {
    AMenu::Hide();
  }
}

void MainHUD::OnGameModeChange(GameMode mode) {
  if (mode == GameMode::Battle)
    Hide();
  else if (mode == GameMode::Free)
    Display();
}

void MainHUD::InitListenerGameMode() {
  if (_modeSource && _modeListener) _modeSource->onGameModeChange.RemoveListener(_modeListener);
  _modeSource = PLAYER;
  CF_FAIL_NULL(_modeSource);
  Ref<MainHUD> self(this);
  _modeListener = _modeSource->onGameModeChange.AddListener([self](GameMode mode) {
    if (self) self->OnGameModeChange(mode);
  });
}

void MainHUD::InitListenerCharacter() {
  Display();
  Character* c = PLAYER ? PLAYER->character.get() : nullptr;
  CF_FAIL_NULL(c);
  Ref<MainHUD> self(this);
  c->startMove.AddListener([self] {
    if (self) self->Hide();
  });
  c->endMove.AddListener([self] {
    if (self) self->Display();
  });
  // Only the avatar raises its onDestroy, from its own destruction step, so
  // the pointer is alive whenever this runs.
  Character* avatar = c;
  // The destroy event itself is left alone: clearing it here would silence the
  // listeners after this one for this very announcement, and it dies with the
  // avatar anyway.
  c->onDestroy.AddListener([avatar] {
    avatar->startMove.RemoveAllListeners();
    avatar->endMove.RemoveAllListeners();
  });
}

void MainHUD::OnDestroy() {
  if (_modeSource && _modeListener) _modeSource->onGameModeChange.RemoveListener(_modeListener);
  _modeListener = 0;
  AMenu::OnDestroy();
}

}  // namespace cf
