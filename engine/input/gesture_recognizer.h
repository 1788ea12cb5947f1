#pragma once
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/input/touch.h"

namespace cf {

enum class GestureRecognizerState { Possible, Began, Executing, Ended, Cancelled, Failed };

// Base of touch gestures. A recogniser is registered with the world's
// GestureRecognizers, which feeds it, once per frame in the Input phase, the
// touches the UI did not take. It tracks up to MaximumNumberOfTouchesToTrack
// fingers that went down while it had room, and reports through StateUpdated.
//
// Positions and movements are screen pixels, origin bottom-left. Distances in
// "units" are inches: pixels = units * Screen::dpi().
class GestureRecognizer {
 public:
  virtual ~GestureRecognizer() = default;

  GestureRecognizerState State() const { return state_; }
  // Raised on every state change and, while executing, on every update.
  // Listeners may add or remove gestures; the gesture itself is safe to read.
  Event<GestureRecognizer&> StateUpdated;

  int MinimumNumberOfTouchesToTrack = 1;
  int MaximumNumberOfTouchesToTrack = 1;

  bool Enabled() const { return enabled_; }
  // Disabling a gesture in progress cancels it (one Cancelled update).
  void SetEnabled(bool on);

  // Centre of the tracked fingers.
  float FocusX() const { return focus_.x; }
  float FocusY() const { return focus_.y; }
  // Movement of the focus since the previous update.
  float DeltaX() const { return delta_.x; }
  float DeltaY() const { return delta_.y; }
  // Movement of the focus since the fingers went down.
  float DistanceX() const { return distance_.x; }
  float DistanceY() const { return distance_.y; }
  // Pixels per second over the last update.
  float VelocityX() const { return velocity_.x; }
  float VelocityY() const { return velocity_.y; }
  const std::vector<Touch>& CurrentTrackedTouches() const { return tracked_; }
  bool IsActive() const {
    return state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Executing;
  }

  // Drops the tracked fingers and returns to Possible without an update.
  virtual void Reset();

  // Called by the registry with this frame's touches that gestures may use.
  // dt is the real frame time (for velocities).
  void ProcessTouches(const std::vector<Touch>& touches, float dt);

  static float UnitsToPixels(float units);

 protected:
  // The tracked set was refreshed; `moved`, `ended`, `cancelled` describe this frame.
  virtual void OnTouches(bool began, bool moved, bool ended, bool cancelled, float dt) = 0;
  void SetState(GestureRecognizerState s);
  Vector2 ComputeFocus() const;
  int liveTouchCount() const;

  GestureRecognizerState state_ = GestureRecognizerState::Possible;
  std::vector<Touch> tracked_;
  std::vector<Touch> spare_;  // storage for the next frame's tracked list
  Vector2 focus_, delta_, distance_, velocity_;
  Vector2 startFocus_, prevFocus_;
  bool enabled_ = true;
};

// Follows one or more fingers moving across the screen.
//
// With ThresholdUnits 0 the pan begins on the frame the finger goes down
// (Began with zero deltas). Otherwise it stays Possible until the focus has
// moved ThresholdUnits inches from where the fingers went down, then begins.
// Every later frame the focus moves gives an Executing update. Lifting the
// last finger gives Ended (Cancelled for a cancelled touch); lifting it before
// the threshold was reached gives Failed. The recogniser then returns to
// Possible, ready for the next finger.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  float ThresholdUnits = 0.2f;

  void Reset() override;

 protected:
  void OnTouches(bool began, bool moved, bool ended, bool cancelled, float dt) override;

 private:
  bool primed_ = false;  // enough fingers are down and the start point is set
};

}  // namespace cf
