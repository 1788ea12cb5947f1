#include "game/monsters/text_xp_effect.h"

#include <algorithm>
#include <string>

#include "engine/render/camera.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/framework/keep_on_screen.h"

namespace cf {

void TextXpEffect::Awake() {
  NVBehaviour::Awake();
  transform()->SetLocalScale(Vector3::zero());
}

void TextXpEffect::PlaceForCamera() {
  GameObject* canvas = _canvas.get();
  if (!canvas) return;
  Camera* camera = WorldCamera();
  if (!camera) return;
  if (!_baseKnown) {
    _canvasBase = canvas->transform()->localPosition();
    _baseKnown = true;
  }
  canvas->transform()->SetLocalPosition(_canvasBase);
  canvas->transform()->LookAt(camera->transform()->position());
  // Perspective makes one correction a little short: a second one lands it.
  // A pass that moved nothing would be repeated exactly by the next one.
  for (int i = 0; i < 3; ++i)
    if (!KeepInsideScreen(camera)) break;
}

// A monster at the screen side would show its text half cut off: slide the
// text along the view's right until its rectangle is on screen.
bool TextXpEffect::KeepInsideScreen(Camera* camera) {
  RectTransform* rt = _canvas ? RectTransform::Of(_canvas.get()) : nullptr;
  if (!rt || transform()->localScale().x <= 0) return false;
  bool moved = false;
  NudgeOnScreen(rt, _canvas->transform(), camera, SCREEN_MARGIN, &moved);
  return moved;
}

void TextXpEffect::LaunchEffect(int gainXp) {
  if (_text) {
    // Appended rather than "+" + to_string: gcc 12 warns falsely on that form at -O3.
    std::string label = prefix;
    label += std::to_string(gainXp);
    _text->text = label;
  }
  DOScale(transform(), Vector3::one(), std::min(1.0f, riseTime * 0.5f));
  const float canvasHeight = _canvas ? _canvas->transform()->localPosition().y : 0.0f;
  Ref<GameObject> self(gameObject());
  DOLocalMoveY(transform(), canvasHeight + rise, riseTime).OnComplete([self] {
    if (self) Destroy(self.get());
  });
}

void TextXpEffect::LaunchEffect(int gainXp, float delay) {
  InvokeCallback(delay, [this, gainXp] { LaunchEffect(gainXp); });
}

}  // namespace cf
