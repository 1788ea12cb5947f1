#include "game/world/ui_joystick.h"

#include "engine/input/gesture_recognizers.h"
#include "engine/ui/image.h"

namespace cf {

const char* ToString(UiJoystick::e_Action a) {
  switch (a) {
    case UiJoystick::e_Action::BEGAN: return "BEGAN";
    case UiJoystick::e_Action::EXECUTING: return "EXECUTING";
    case UiJoystick::e_Action::ENDED: return "ENDED";
  }
  return "?";
}

float UiJoystick::GetMaxDistance() { return MAX_DISTANCE * ScreenScaleH(); }

void UiJoystick::Awake() {
  NVBehaviour::Awake();
  if (iBg) iBg->gameObject()->SetActive(false);
  pan = std::make_shared<PanGestureRecognizer>();
  pan->ThresholdUnits = 0;
  Ref<UiJoystick> self(this);
  pan->StateUpdated.AddListener([self](GestureRecognizer& g) {
    if (self) self->OnPanStateUpdated(g);
  });
  GestureRecognizers::Of(gameObject()->world()).AddGesture(pan, this);
}

void UiJoystick::OnPanStateUpdated(GestureRecognizer& gesture) {
  if (!gameObject()->activeInHierarchy()) return;
  switch (gesture.State()) {
    case GestureRecognizerState::Began:
      _isPan = true;
      _startPos = _pos = {gesture.FocusX(), gesture.FocusY()};
      UpdateUI(e_Action::BEGAN);
      break;
    case GestureRecognizerState::Executing:
      _pos = {gesture.FocusX(), gesture.FocusY()};
      if (!_isPan) {
        // A thumb held while the stick was hidden (a fight's end, a menu, an
        // ad) walks from where it is now once it moves, as a new touch would;
        // without a BEGAN the avatar would stay stopped under a moving thumb.
        _isPan = true;
        _startPos = _pos;
        UpdateUI(e_Action::BEGAN);
        break;
      }
      UpdateUI(e_Action::EXECUTING);
      break;
    case GestureRecognizerState::Ended:
    // A cancelled finger (focus lost, pause) ends the walk like a lifted one.
    case GestureRecognizerState::Cancelled:
      if (_isPan) {
        _isPan = false;
        UpdateUI(e_Action::ENDED);
      }
      break;
    default: break;
  }
  onClick.Invoke(gesture, gesture.State());
}

void UiJoystick::UpdateUI(e_Action action) {
  _lastReportFrame = Time::frameCount();
  if (iBg) iBg->gameObject()->SetActive(_isPan);
  const float r = GetMaxDistance();
  Vector2 offset = _pos - _startPos;
  if (!isStatic && offset.magnitude() > r) {
    _startPos = _pos - offset.normalized() * r;
    offset = _pos - _startPos;
  }
  if (iBg) iBg->transform()->SetPosition(Vector3(_startPos.x, _startPos.y, 0));
  if (iPoint) {
    Vector2 knob = _startPos + Vector2::ClampMagnitude(offset, r);
    iPoint->transform()->SetPosition(Vector3(knob.x, knob.y, 0));
  }
  onMove.Invoke(offset / (ScreenScaleH() * MAX_DISTANCE), action);
}

void UiJoystick::Update() {
  if (_isPan && pan && pan->IsActive() && _lastReportFrame != Time::frameCount()) UpdateUI(e_Action::EXECUTING);
}

void UiJoystick::OnDisable() {
  if (!_isPan) return;
  _isPan = false;
  UpdateUI(e_Action::ENDED);
}

void UiJoystick::OnDestroy() {
  if (auto* g = gameObject()->world().FindModule<GestureRecognizers>(); g && pan) g->RemoveGesture(pan);
  NVBehaviour::OnDestroy();
}

}  // namespace cf
