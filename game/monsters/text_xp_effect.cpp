#include "game/monsters/text_xp_effect.h"

#include <string>

#include "engine/render/camera.h"
#include "engine/tween/tweens.h"
#include "engine/ui/text.h"

namespace cf {

void TextXpEffect::Awake() {
  NVBehaviour::Awake();
  transform()->SetLocalScale(Vector3::zero());
}

void TextXpEffect::LateUpdate() {
  GameObject* canvas = _canvas.get();
  if (!canvas) return;
  Camera* camera = CAM && CAM->nvCamera ? CAM->nvCamera.get() : Camera::main();
  if (camera) canvas->transform()->LookAt(camera->transform()->position());
}

void TextXpEffect::LaunchEffect(int gainXp) {
  if (_text) {
    // Appended rather than "+" + to_string: gcc 12 warns falsely on that form at -O3.
    std::string label = "+";
    label += std::to_string(gainXp);
    _text->text = label;
  }
  DOScale(transform(), Vector3::one(), 1.0f);
  const float canvasHeight = _canvas ? _canvas->transform()->localPosition().y : 0.0f;
  Ref<GameObject> self(gameObject());
  DOLocalMoveY(transform(), canvasHeight + 1.2f, 2.0f).OnComplete([self] {
    if (self) Destroy(self.get());
  });
}

void TextXpEffect::LaunchEffect(int gainXp, float delay) {
  InvokeCallback(delay, [this, gainXp] { LaunchEffect(gainXp); });
}

}  // namespace cf
