/*
 * Sweeps a slider back and forth and tells whether it stands inside a window centred on the middle
 * of the bar. The window's x scale is its width as a share of the bar.
 */
#include "game/monsters/capture_bar.h"

#include "engine/tween/tweens.h"
#include "engine/ui/slider.h"

namespace cf {

void CaptureBar::Awake() {
  NVBehaviour::Awake();
  // Replaces any value the field held before.
  speedSlider = 1.25f;
}

void CaptureBar::OnEnable() {
  _slider = Ref<Slider>(GetComponent<Slider>());
  _move = true;
}

void CaptureBar::Update() {
  Slider* s = _slider.get();
  if (!_move || !s) return;
  const float v = s->value();
  if (v >= 1.0f)
    _dir = -1;
  else if (v <= 0.0f)
    _dir = 1;
  s->SetValue(v + Time::deltaTime() * speedSlider * static_cast<float>(_dir));
}

// Widens the window by 0.1 over half a second, and only then lets the slider move.
void CaptureBar::ResetBar() {
  GameObject* window = _greenImage.get();
  CF_FAIL_NULL(window);
  Ref<CaptureBar> self(this);
  DOScaleX(window->transform(), window->transform()->localScale().x + 0.1f, 0.5f).OnComplete([self] {
    if (self) self->_move = true;
  });
}

void CaptureBar::FullCapture() {
  if (GameObject* window = _greenImage.get()) DOScaleX(window->transform(), 1.0f, 0.2f);
}

float CaptureBar::windowWidth() const {
  GameObject* window = _greenImage.get();
  return window ? window->transform()->localScale().x : 0.0f;
}

bool CaptureBar::WinOrNot() const {
  // Looks the slider up itself when OnEnable has not stored it yet.
  Slider* s = _slider ? _slider.get() : GetComponent<Slider>();
  if (!s || !_greenImage) return false;
  const float v = s->value();
  const float w = windowWidth();
  // A width of 0.2 wins from 0.4 to 0.6, both ends included; a width of 1 covers the whole bar.
  return 0.5f - w * 0.5f <= v && v <= w * 0.5f + 0.5f;
}

void CaptureBar::SetSizeBar(float x) {
  GameObject* window = _greenImage.get();
  CF_FAIL_NULL(window);
  Vector3 s = window->transform()->localScale();
  s.x = x;
  window->transform()->SetLocalScale(s);
}

}  // namespace cf
