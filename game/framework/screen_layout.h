#pragma once
// Layout that holds on every screen: slides measured in canvas units from an
// element's anchors (so a resize mid-slide still ends on screen), a container
// kept inside the screen's safe area, panels that take every touch, and the
// card that asks to turn a phone held sideways.
#include <vector>

#include "engine/tween/tween.h"
#include "engine/ui/event_interfaces.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class Canvas;
class RectTransform;

// Slides an element's anchored x (canvas units from its anchors) to x.
Tween DOAnchorPosX(RectTransform* rt, float x, float duration);
Tween DOAnchorPosY(RectTransform* rt, float y, float duration);

// A full-screen menu slides up to rest on the screen, or down one screen
// height out of view, by its anchored y: a resize during the slide (a phone's
// address bar folding away) still ends in place. Stops the panel's earlier
// slides; the tween's target is the panel's transform, as DOKill expects.
Tween SlideMenuIn(Transform* panel, float duration);
Tween SlideMenuOut(Transform* panel, float duration);

// Screen pixels per canvas unit of the root canvas above rt (1 without one).
float CanvasScale(const RectTransform* rt);

// The smallest side of a touch target, in screen pixels: 44 points.
float MinTouchPixels();

// Keeps its rectangle stretched over its parent minus the screen's safe-area
// insets (a notch, rounded corners, the home bar). Rechecked every frame, so it
// follows rotations and resizes.
class SafeArea : public NVBehaviour {
 public:
  void Awake() override;
  void Update() override;
  // Applies the current insets now.
  void Fit();

 private:
  Screen::Insets _applied;
  float _appliedScale = -1;
  Ref<Canvas> _canvas;
  std::uint64_t _canvasVersion = 0;
  bool _canvasKnown = false;
};

// Moves a full-screen panel's children, all but `stay`, into a new child
// "SafeArea" stretched over it and kept to the safe area: the panel's own
// picture (the background) still reaches the screen's edges, while what lies
// on it keeps clear of the notch and the home bar. Draw order is kept. The
// panel must cover the screen where it rests. Returns the new child.
RectTransform* KeepContentInSafeArea(RectTransform* panel, const std::vector<const GameObject*>& stay = {});

// Shrinks its rectangle evenly (never past its own size) so that it fits in
// its parent with a small margin: a fixed-size card on a screen shorter than the card. Rechecked
// every frame, like SafeArea.
class FitInParent : public NVBehaviour {
 public:
  void Awake() override;
  void Update() override;
  void Fit();

 private:
  float _applied = -1;
};

// A full-screen panel that takes every touch that lands on it, so nothing
// beneath it (the joystick, the potion aim, the world) reacts while it shows.
class ModalPanel : public Component, public IPointerDownHandler, public IPointerClickHandler {
 public:
  void OnPointerDown(PointerEventData&) override {}
  void OnPointerClick(PointerEventData&) override {}
};

// Shows its card while the screen is wider than tall and holds the game still
// behind it (time stopped, touches taken); the game carries on when the phone
// is turned back upright.
class OrientationCard : public NVBehaviour {
 public:
  // The "turn your phone" card; active only while the screen is landscape.
  Ref<GameObject> card;

  static bool IsLandscape();
  bool showing() const { return _showing; }

  void Update() override;
  void OnDestroy() override;

 private:
  void Show(bool show);
  bool _showing = false;
  // The time scale to give back: whatever ran (ads stop time too) when the card came up.
  float _resumeScale = 1;
};

}  // namespace cf
