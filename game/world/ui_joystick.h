#pragma once
#include <memory>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/input/gesture_recognizer.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class Image;

// The floating on-screen stick of the in-game screen. A pan gesture of its
// own reports the finger: the base appears where the finger lands, the knob
// follows the finger within the radius, and a non-static base is dragged
// along by a finger that goes further. Every change is reported on onMove as
// the offset from the base in radii. A finger held while the stick was hidden
// is taken up on its first move, with the base under it.
class UiJoystick : public NVBehaviour {
 public:
  // The in-game stick of this world, set where the in-game screen is built.
  static inline WorldSlot<UiJoystick> current;
  enum class e_Action { BEGAN = 0, EXECUTING = 1, ENDED = 2 };

  // Radius in reference pixels (portrait height 2688).
  static constexpr float MAX_DISTANCE = 200.0f;

  // A static base stays where the finger landed.
  bool isStatic = false;
  // The ring, shown only while a finger is down, and the knob.
  Ref<Image> iBg;
  Ref<Image> iPoint;
  std::shared_ptr<PanGestureRecognizer> pan;

  // The stick value (finger offset / radius in screen pixels) and the phase.
  Event<Vector2, e_Action> onMove;
  // Every state change of the pan gesture, while the joystick is active.
  Event<GestureRecognizer&, GestureRecognizerState> onClick;

  // The radius in real screen pixels.
  static float GetMaxDistance();

  bool isPan() const { return _isPan; }
  Vector2 startPos() const { return _startPos; }
  Vector2 pos() const { return _pos; }

  // On creation (after the service search): hides the ring and registers a
  // pan gesture that begins as soon as a finger is down.
  void Awake() override;
  // A finger held still keeps the stick where it is: the pan only reports
  // moves, so the held value is reported again on frames without one.
  void Update() override;
  // A walk that began always ends: hiding the joystick mid-pan ends it.
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnPanStateUpdated(GestureRecognizer& gesture);
  void UpdateUI(e_Action action);

  bool _isPan = false;
  Vector2 _startPos;
  Vector2 _pos;
  long _lastReportFrame = -1;
};

const char* ToString(UiJoystick::e_Action a);

}  // namespace cf
