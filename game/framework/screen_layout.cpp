/*
 * Positions UI by anchors in canvas units and holds the game while a phone is sideways. The slide
 * helpers build on the anchor tweens, while SafeArea and FitInParent recompute every frame and
 * write to the transform only when their result changes. OrientationCard shares the global time
 * scale with the rest of the game, so it saves the scale it replaces and gives it back.
 */
#include "game/framework/screen_layout.h"

#include <algorithm>

#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_factory.h"

namespace cf {

Tween DOAnchorPosX(RectTransform* rt, float x, float duration) {
  std::function<float()> get = [rt] { return rt->anchoredPosition().x; };
  // y is read afresh at each step, so a vertical slide on the same element can run at the same
  // time.
  std::function<void(float)> set = [rt](float v) { rt->SetAnchoredPosition({v, rt->anchoredPosition().y}); };
  return Tweens::To(rt, get, set, x, duration);
}

Tween DOAnchorPosY(RectTransform* rt, float y, float duration) {
  std::function<float()> get = [rt] { return rt->anchoredPosition().y; };
  std::function<void(float)> set = [rt](float v) { rt->SetAnchoredPosition({rt->anchoredPosition().x, v}); };
  return Tweens::To(rt, get, set, y, duration);
}

Tween SlideMenuIn(Transform* panel, float duration) {
  DOKill(panel);
  return DOAnchorPosY(RectTransform::Of(panel->gameObject()), 0, duration).SetTarget(panel);
}

Tween SlideMenuOut(Transform* panel, float duration) {
  DOKill(panel);
  RectTransform* rt = RectTransform::Of(panel->gameObject());
  const RectTransform* parent = rt->parentRect();
  // The distance is fixed when the slide starts: under a parent 1000 units high the panel ends at
  // y -1000. Without a parent its own height is used.
  const float below = parent ? parent->rect().height : rt->rect().height;
  return DOAnchorPosY(rt, -below, duration).SetTarget(panel);
}

namespace {
Canvas* RootCanvasOf(const RectTransform* rt) {
  Canvas* c = rt ? rt->gameObject()->GetComponentInParent<Canvas>(true) : nullptr;
  return c ? c->rootCanvas() : nullptr;
}
// Returns a value above zero in every case, so callers can divide by it.
float ScaleOf(const Canvas* c) { return c && c->scaleFactor > 0 ? c->scaleFactor : 1.0f; }
}  // namespace

float CanvasScale(const RectTransform* rt) { return ScaleOf(RootCanvasOf(rt)); }

float MinTouchPixels() {
  // CSS pixels are points on a phone; the screen's dpi is 96 per CSS pixel.
  const float dpi = Screen::dpi() > 0 ? Screen::dpi() : 96.0f;
  // At 96 dpi this gives 44 pixels, at 288 dpi 132.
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
  // Which canvas is above only moves with the world's structure; its scale is read each time.
  if (const std::uint64_t version = gameObject()->world().structureVersion();
      !_canvasKnown || version != _canvasVersion) {
    _canvas = Ref<Canvas>(RootCanvasOf(rt));
    _canvasVersion = version;
    _canvasKnown = true;
  }
  const float scale = ScaleOf(_canvas.get());
  // _appliedScale starts at -1, a value ScaleOf cannot return, so the first call gets past this
  // test even when all insets are zero.
  if (in == _applied && scale == _appliedScale) return;
  _applied = in;
  _appliedScale = scale;
  // Insets are screen pixels and the rectangle is in canvas units: a 60 pixel bottom inset at
  // scale 3 becomes 20 units.
  rt->Stretch({in.left / scale, in.bottom / scale}, {in.right / scale, in.top / scale});
}

RectTransform* KeepContentInSafeArea(RectTransform* panel, const std::vector<const GameObject*>& stay) {
  Transform* t = panel->transform();
  // Collected before the container exists, so it cannot end up in its own list, and the loop below
  // does not walk a child list that reparenting changes.
  std::vector<Transform*> moving;
  for (Transform* c : t->children())
    if (std::find(stay.begin(), stay.end(), c->gameObject()) == stay.end()) moving.push_back(c);
  GameObject* area = ui::CreateUIObject("SafeArea", t);
  RectTransform* rt = RectTransform::Of(area);
  rt->Stretch();
  // The container takes the first moved child's place, so kept children ahead of that one stay
  // ahead.
  if (!moving.empty()) area->transform()->SetSiblingIndex(moving.front()->GetSiblingIndex());
  for (Transform* c : moving) {
    RectTransform* crt = RectTransform::Beside(c);
    // Saved and written back around the move, so each child keeps its offset from its anchors.
    const Vector2 at = crt ? crt->anchoredPosition() : Vector2{};
    c->SetParent(area->transform(), false);
    if (crt) crt->SetAnchoredPosition(at);
  }
  // Added last: the children move in while the container still matches the panel, and the insets
  // apply afterwards.
  area->AddComponent<SafeArea>();
  return rt;
}

// ---- FitInParent ------------------------------------------------------------

void FitInParent::Awake() {
  NVBehaviour::Awake();
  Fit();
}

void FitInParent::Update() { Fit(); }

void FitInParent::Fit() {
  RectTransform* rt = RectTransform::Of(gameObject());
  const RectTransform* parent = rt->parentRect();
  if (!parent) return;
  const Rect room = parent->rect(), own = rt->rect();
  // An empty rectangle has no ratio to fit and would divide by zero below; the next frame tries
  // again.
  if (own.width <= 0 || own.height <= 0) return;
  // A shrunk card keeps a little of the backdrop showing round it.
  constexpr float kRoom = 0.94f;
  // The tightest side decides: a 400 by 800 card in a 390 by 700 parent gets min(1, 0.9165,
  // 0.8225), so 0.8225 on both axes.
  const float s = std::min({1.0f, kRoom * room.width / own.width, kRoom * room.height / own.height});
  if (s == _applied) return;
  _applied = s;
  transform()->SetLocalScale({s, s, 1});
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
    // Read before time is stopped, or 0 would be handed back. If time already stood still, 0 is
    // what returns when the card goes.
    _resumeScale = Time::timeScale();
    Time::SetTimeScale(0);
  } else {
    Time::SetTimeScale(_resumeScale);
  }
}

void OrientationCard::OnDestroy() {
  // Without this, destroying the component while the card is up would leave the whole game
  // stopped.
  if (_showing) Time::SetTimeScale(_resumeScale);
  NVBehaviour::OnDestroy();
}

}  // namespace cf
