#include "game/framework/main_hud.h"

#include "engine/render/camera.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

float MainHUD::CameraPixelWidth() {
  if (CAM && CAM->nvCamera) return static_cast<float>(CAM->nvCamera->pixelWidth());
  return static_cast<float>(Screen::width());
}

void MainHUD::StopSlides() {
  if (leftHUD) DOKill(leftHUD->transform());
  if (rightHUD) DOKill(rightHUD->transform());
}

void MainHUD::Display() {
  AMenu::Display();
  StopSlides();
  if (leftHUD) DOMoveX(leftHUD->transform(), 0.0f, SLIDE_DURATION);
  if (rightHUD) DOMoveX(rightHUD->transform(), CameraPixelWidth(), SLIDE_DURATION);
}

void MainHUD::Hide() {
  StopSlides();
  if (leftHUD) DOMoveX(leftHUD->transform(), -leftHUD->screenRect().width, SLIDE_DURATION);
  Ref<MainHUD> self(this);
  if (rightHUD) {
    DOMoveX(rightHUD->transform(), rightHUD->screenRect().width + CameraPixelWidth(), SLIDE_DURATION)
        .OnComplete([self] {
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
  if (!_modeSource) return;
  Ref<MainHUD> self(this);
  _modeListener = _modeSource->onGameModeChange.AddListener([self](GameMode mode) {
    if (self) self->OnGameModeChange(mode);
  });
}

void MainHUD::InitListenerCharacter() {
  Display();
  Character* c = PLAYER ? PLAYER->character.get() : nullptr;
  if (!c) return;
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
