#include "game/framework/screen_layout.h"

#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace cf {

Tween DOAnchorPosX(RectTransform* rt, float x, float duration) {
  std::function<float()> get = [rt] { return rt->anchoredPosition().x; };
  std::function<void(float)> set = [rt](float v) { rt->SetAnchoredPosition({v, rt->anchoredPosition().y}); };
  return Tweens::To(rt, get, set, x, duration);
}

float CanvasScale(const RectTransform* rt) {
  if (!rt) return 1;
  Canvas* c = rt->gameObject()->GetComponentInParent<Canvas>(true);
  if (c) c = c->rootCanvas();
  return c && c->scaleFactor > 0 ? c->scaleFactor : 1.0f;
}

float MinTouchPixels() {
  // CSS pixels are points on a phone; the screen's dpi is 96 per CSS pixel.
  const float dpi = Screen::dpi() > 0 ? Screen::dpi() : 96.0f;
  return 44.0f * dpi / 96.0f;
}

// ---- SafeArea ---------------------------------------------------------------

void SafeArea::Awake() {
  NVBehaviour::Awake();
  Fit();
}

void SafeArea::Update() { Fit(); }

void SafeArea::Fit() {
  RectTransform* rt = RectTransform::Of(gameObject());
  const Screen::Insets in = Screen::safeInsets();
  const float scale = CanvasScale(rt);
  if (in == _applied && scale == _appliedScale) return;
  _applied = in;
  _appliedScale = scale;
  rt->Stretch({in.left / scale, in.bottom / scale}, {in.right / scale, in.top / scale});
}

// ---- OrientationCard --------------------------------------------------------

bool OrientationCard::IsLandscape() { return Screen::width() > Screen::height(); }

void OrientationCard::Update() {
  if (IsLandscape() != _showing) Show(!_showing);
  // Anything that restarts time while the card is up (an ad ending) is
  // stopped again, and its wish is what comes back afterwards.
  if (_showing && Time::timeScale() != 0) {
    _resumeScale = Time::timeScale();
    Time::SetTimeScale(0);
  }
}

void OrientationCard::Show(bool show) {
  _showing = show;
  if (card) card->SetActive(show);
  if (show) {
    _resumeScale = Time::timeScale();
    Time::SetTimeScale(0);
  } else {
    Time::SetTimeScale(_resumeScale);
  }
}

void OrientationCard::OnDestroy() {
  if (_showing) Time::SetTimeScale(_resumeScale);
  NVBehaviour::OnDestroy();
}

}  // namespace cf
