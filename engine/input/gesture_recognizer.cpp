/*
 * Turns each frame's touches into gesture states and tells listeners about them. ProcessTouches
 * matches the tracked fingers against the new list, adds fingers that just went down, passes the
 * result to OnTouches and then drops the fingers that ended. The pan works from the centre of its
 * fingers: it sets a start point, waits for the threshold, then reports movement until too few
 * fingers are left. Listeners run inside SetState and may reset or disable the gesture, so code
 * after that call has to look at state_ again.
 */
#include "engine/input/gesture_recognizer.h"

#include <algorithm>

#include "engine/core/screen.h"

namespace cf {

float GestureRecognizer::UnitsToPixels(float units) { return units * Screen::dpi(); }

void GestureRecognizer::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!on) {
    bool wasActive = IsActive();
    if (wasActive) {
      delta_ = velocity_ = {};
      // Listeners get this update with enabled_ already false and the tracked fingers still
      // readable; Reset drops them afterwards.
      SetState(GestureRecognizerState::Cancelled);
    }
    Reset();
  }
}

void GestureRecognizer::Reset() {
  tracked_.clear();
  state_ = GestureRecognizerState::Possible;
  delta_ = velocity_ = {};
}

void GestureRecognizer::SetState(GestureRecognizerState s) {
  state_ = s;
  StateUpdated.Invoke(*this);
}

Vector2 GestureRecognizer::ComputeFocus() const {
  // Fingers that ended this frame still count while OnTouches runs; with none tracked, the last
  // focus stands.
  if (tracked_.empty()) return focus_;
  Vector2 sum;
  for (const Touch& t : tracked_) sum += t.position;
  return sum / static_cast<float>(tracked_.size());
}

int GestureRecognizer::liveTouchCount() const {
  return static_cast<int>(std::count_if(tracked_.begin(), tracked_.end(), [](const Touch& t) { return !t.ended(); }));
}

void GestureRecognizer::ProcessTouches(const std::vector<Touch>& touches, float dt) {
  if (!enabled_) return;
  // Nothing held and no finger going down: nothing to report, and no list to make.
  if (tracked_.empty() &&
      std::none_of(touches.begin(), touches.end(), [](const Touch& t) { return t.phase == TouchPhase::Began; }))
    return;
  bool began = false, moved = false, ended = false, cancelled = false;
  // The list of the previous frame lends its storage to this one's.
  std::vector<Touch> next;
  next.swap(spare_);
  next.clear();
  next.reserve(tracked_.size() + 1);
  for (const Touch& old : tracked_) {
    auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == old.fingerId; });
    if (it == touches.end()) {
      // The finger vanished without an end (taken away, input reset): treat it as cancelled.
      Touch gone = old;
      gone.phase = TouchPhase::Canceled;
      next.push_back(gone);
      cancelled = true;
      continue;
    }
    next.push_back(*it);
    // A finger can move and lift in one frame; counting that as a move lets a running pan report
    // the last stretch before it ends.
    if (it->phase == TouchPhase::Moved || (it->ended() && (it->deltaPosition.x != 0 || it->deltaPosition.y != 0)))
      moved = true;
    if (it->phase == TouchPhase::Ended) ended = true;
    if (it->phase == TouchPhase::Canceled) cancelled = true;
  }
  const int maxTouches = std::max(1, MaximumNumberOfTouchesToTrack);
  for (const Touch& t : touches) {
    // A finger is taken only in the frame it goes down, so one that finds no room is not picked up
    // later when another lifts.
    if (t.phase != TouchPhase::Began || static_cast<int>(next.size()) >= maxTouches) continue;
    if (std::any_of(next.begin(), next.end(), [&](const Touch& x) { return x.fingerId == t.fingerId; })) continue;
    next.push_back(t);
    began = true;
  }
  const bool hadTouches = !tracked_.empty();
  tracked_.swap(next);
  spare_.swap(next);
  if (!hadTouches && tracked_.empty()) return;
  OnTouches(began, moved, ended, cancelled, dt);
  // Ended fingers stay until here because OnTouches needs their last positions for the focus.
  tracked_.erase(std::remove_if(tracked_.begin(), tracked_.end(), [](const Touch& t) { return t.ended(); }),
                 tracked_.end());
}

void PanGestureRecognizer::OnTouches(bool began, bool moved, bool ended, bool cancelled, float dt) {
  // With the default maximum of 1, a minimum of 2 is not reached: a two-finger pan needs both
  // raised.
  const int minTouches = std::max(1, MinimumNumberOfTouchesToTrack);
  const int live = liveTouchCount();
  const Vector2 focus = ComputeFocus();

  if (!IsActive()) {
    state_ = GestureRecognizerState::Possible;
    if (live < minTouches) {
      if (primed_ && (ended || cancelled)) {
        // Lifted before the pan could start.
        primed_ = false;
        focus_ = focus;
        delta_ = velocity_ = {};
        SetState(GestureRecognizerState::Failed);
        if (state_ == GestureRecognizerState::Failed) state_ = GestureRecognizerState::Possible;
      }
      return;
    }
    if (!primed_) {
      // Enough fingers are down: the pan is measured from here.
      primed_ = true;
      startFocus_ = prevFocus_ = focus;
      distance_ = delta_ = velocity_ = {};
    }
    focus_ = focus;
    Vector2 d = focus - startFocus_;
    float threshold = UnitsToPixels(ThresholdUnits);
    // Squared lengths avoid a root: 0.2 units at 160 dpi is 32 pixels, so a move of (20, 25)
    // passes with 1025 against 1024.
    if (ThresholdUnits <= 0 || d.sqrMagnitude() >= threshold * threshold) {
      delta_ = focus - prevFocus_;
      distance_ = d;
      velocity_ = dt > 0 ? delta_ / dt : Vector2{};
      prevFocus_ = focus;
      SetState(GestureRecognizerState::Began);
    } else {
      // Following the focus here keeps the delta of Began to one frame's movement, while its
      // distance covers the whole way from the start.
      prevFocus_ = focus;
    }
    return;
  }

  if (began) {
    // Another finger joined: carry on from the new centre without a jump.
    Vector2 shift = focus - focus_;
    // If the centre goes from x 100 to 200 as a finger lands, both points shift by 100, so the
    // distance already covered is kept.
    startFocus_ += shift;
    prevFocus_ += shift;
  }
  if (moved && (focus.x != prevFocus_.x || focus.y != prevFocus_.y)) {
    focus_ = focus;
    delta_ = focus - prevFocus_;
    distance_ = focus - startFocus_;
    velocity_ = dt > 0 ? delta_ / dt : Vector2{};
    prevFocus_ = focus;
    SetState(GestureRecognizerState::Executing);
    if (!IsActive()) return;  // a listener reset or disabled it
  }
  if (live < minTouches) {
    primed_ = false;
    focus_ = focus;
    delta_ = velocity_ = {};
    distance_ = focus - startFocus_;
    // A finger that lifts normally outweighs another cancelled in the same frame.
    SetState(cancelled && !ended ? GestureRecognizerState::Cancelled : GestureRecognizerState::Ended);
    if (state_ != GestureRecognizerState::Possible && !IsActive()) state_ = GestureRecognizerState::Possible;
  }
}

void PanGestureRecognizer::Reset() {
  GestureRecognizer::Reset();
  primed_ = false;
}

}  // namespace cf
