/*
 * Registers a pan gesture and passes its states on to a list of Movable receivers. Awake creates
 * the gesture, Start collects the receivers once, and OnPan turns each state into down, move or up
 * calls. OnDestroy takes the gesture out of the registry.
 */
#include "game/world/pan_controller.h"

#include "engine/input/gesture_recognizers.h"
#include "game/framework/a_game.h"

namespace cf {

void PanController::Awake() {
  NVBehaviour::Awake();
  GestureRecognizers& registry = GestureRecognizers::Of(gameObject()->world());
  // Has to precede the assignment below, which drops the pointer needed to unregister the old
  // gesture.
  if (_pan) registry.RemoveGesture(_pan);
  _pan = std::make_shared<PanGestureRecognizer>();
  _pan->ThresholdUnits = 0;
  // The listener holds a Ref and tests it, so a call after the controller is gone does nothing.
  Ref<PanController> self(this);
  _pan->StateUpdated.AddListener([self](GestureRecognizer& g) {
    if (self) self->OnPan(g);
  });
  registry.AddGesture(_pan, this);
}

void PanController::Start() {
  _movables.clear();
  CF_FAIL_NULL(AGAME);
  for (Movable* m : AGAME->gameObject()->GetComponentsInChildren<Movable>(false)) _movables.emplace_back(m);
}

void PanController::OnDestroy() {
  if (auto* g = gameObject()->world().FindModule<GestureRecognizers>(); g && _pan) g->RemoveGesture(_pan);
  NVBehaviour::OnDestroy();
}

void PanController::OnPan(GestureRecognizer& gesture) {
  const float scale = ScreenScaleH();
  // Receivers may destroy themselves or others: walk a copy.
  const std::vector<Ref<Movable>> movables = _movables;
  switch (gesture.State()) {
    case GestureRecognizerState::Began:
      for (const Ref<Movable>& m : movables) {
        // The reference is tested before every call, since the call before it may have destroyed
        // the receiver.
        if (m) m->GesturePanDown();
        if (m) m->GesturePanDown(_pan);
      }
      break;
    case GestureRecognizerState::Executing: {
      // Dividing by the scale makes moves independent of resolution: 30 screen pixels at scale 2
      // arrive as 15.
      const float dx = gesture.DeltaX() / scale, dy = gesture.DeltaY() / scale;
      const float Dx = gesture.DistanceX() / scale, Dy = gesture.DistanceY() / scale;
      for (const Ref<Movable>& m : movables) {
        // Every receiver gets the total distance first, then the deltas in all their forms; one
        // that overrides several forms handles the same move several times.
        if (m) m->GesturePanDistance(Dx, Dy);
        if (m) m->GesturePanDelta(dx, dy);
        if (m) m->GesturePanDelta(dx, dy, _pan);
        if (m) m->GesturePanDeltaX(dx);
        if (m) m->GesturePanDeltaX(dx, _pan);
        if (m) m->GesturePanDeltaY(dy);
        if (m) m->GesturePanDeltaY(dy, _pan);
      }
      break;
    }
    case GestureRecognizerState::Ended:
    // A cancelled finger still lifts what it pressed.
    case GestureRecognizerState::Cancelled:
      for (const Ref<Movable>& m : movables) {
        if (m) m->GesturePanUp();
        if (m) m->GesturePanUp(_pan);
      }
      break;
    default: break;
  }
}

}  // namespace cf
