/*
 * Takes a tween through its delay, its loops and its end, and fires callbacks on the way. Advance
 * turns frame time into a loop and a position, GotoLocal does so from a sequence's clock, and both
 * pass them to MoveTo, which walks there and applies the eased value. A callback may kill the
 * tween or destroy its target, so killed_ or Stopped() is tested again before the walk goes on.
 */
#include "engine/tween/tween_core.h"

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "engine/core/world.h"

namespace cf {

// The delay counts once and a loop count of 0 is taken as 1: delay 0.5, duration 2 and 3 loops
// give 6.5.
float TweenCore::FullDuration() const {
  if (infinite()) return std::numeric_limits<float>::infinity();
  return delay + (duration > 0 ? duration * static_cast<float>(loops < 1 ? 1 : loops) : 0.0f);
}

float TweenCore::Elapsed(bool includeLoops) const {
  if (complete_) return includeLoops ? duration * static_cast<float>(LastLoop() + 1) : duration;
  return pos_ + (includeLoops ? duration * static_cast<float>(loop_) : 0.0f);
}

void TweenCore::FireSet(Callback& cb) {
  // Moved out while it runs so the callback may replace itself or kill the tween.
  Callback fn = std::move(cb);
  try {
    fn();
  } catch (const std::exception& e) {
    LogCallbackError("tween callback", e.what());
  }
  // Puts the callback back for its next firing, unless it installed a replacement while it ran.
  if (!cb) cb = std::move(fn);
}

float TweenCore::EasedAt(int loop, float pos) const {
  float t = duration > 0 ? pos / duration : 1.0f;
  // Odd loops run in reverse: 0.5 s into loop 1 of a 2 s tween gives 0.25, flipped to 0.75.
  if (loopType == LoopType::Yoyo && (loop & 1)) t = 1.0f - t;
  if (customEase) {
    // Custom curves may not hit the ends exactly; the ends are pinned so end values stay exact.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return customEase(t);
  }
  Ease e = ease == Ease::Unset ? DefaultEase() : ease;
  return EaseEvaluate(e, t, easeOvershootOrAmplitude, easePeriod);
}

void TweenCore::ApplyAt(int loop, float pos) {
  if (TargetGone()) return;
  // Only incremental loops pass their index on. The others pass 0, so Apply can hit the exact
  // start and end values in every loop.
  Apply(loopType == LoopType::Incremental ? loop : 0, EasedAt(loop, pos));
}

void TweenCore::Start() {
  started_ = true;
  if (TargetGone()) return;
  Startup();
  Fire(onStart);
}

bool TweenCore::Stopped() {
  if (killed_) return true;
  if (!TargetGone()) return false;
  // A callback destroyed the target: nothing more runs for it.
  if (!nested_) KillQuietly();
  return true;
}

// Walks loop by loop so each boundary fires its callbacks (and, for timelines, shows its end).
void TweenCore::MoveTo(int loop, float pos, bool complete) {
  // The last loop is not crossed here: with 3 loops this fires onStepComplete twice, and the
  // completion below fires the third.
  while (loop > loop_) {
    if (showsBoundaries_) ApplyAt(loop_, duration);
    Fire(onStepComplete);
    if (Stopped()) return;
    ++loop_;
    pos_ = 0;
    OnLoopWrap(true);
    if (Stopped()) return;
  }
  while (loop < loop_) {
    if (showsBoundaries_) ApplyAt(loop_, 0);
    --loop_;
    pos_ = duration;
    OnLoopWrap(false);
    if (Stopped()) return;
  }
  pos_ = pos;
  ApplyAt(loop_, pos_);
  // Remembered so that a sequence holding the tween at its end, frame after frame, fires
  // onComplete once.
  bool was = complete_;
  complete_ = complete;
  Fire(onUpdate);
  if (Stopped()) return;
  if (complete && !was) {
    Fire(onStepComplete);
    if (!Stopped()) Fire(onComplete);
  }
}

void TweenCore::Advance(float dt) {
  if (killed_ || !playing_) return;
  if (backwards_) {
    AdvanceBackward(dt);
    return;
  }
  if (!delayDone_) {
    delayElapsed_ += dt;
    if (delayElapsed_ < delay) return;
    // Time left over goes into the first loop: delay 0.5, 0.4 waited and a frame of 0.2 leave 0.1
    // to play.
    dt = delayElapsed_ - delay;
    delayElapsed_ = delay;
    delayDone_ = true;
  }
  // Read before Start sets started_, so a first frame with no time left still shows the start
  // value.
  bool firstFrame = !started_;
  if (!started_) {
    Start();
    if (killed_) return;
  }
  if (complete_) {
    playing_ = false;
    return;
  }
  // Frozen time (time scale 0): nothing changes, so no setter call and no OnUpdate.
  if (dt <= 0 && duration > 0 && !firstFrame) return;
  int loop = loop_;
  float pos = pos_ + dt;
  bool done = false;
  if (duration <= 0) {
    loop = 0;
    pos = 0;
    done = true;
  } else {
    // One long frame may cross several loops: with duration 1 and 3 loops, position 3.2 becomes
    // 2.2, then 1.2, and is cut to 1 in the last loop.
    while (pos >= duration) {
      if (loops >= 0 && loop >= LastLoop()) {
        pos = duration;
        done = true;
        break;
      }
      pos -= duration;
      ++loop;
    }
  }
  MoveTo(loop, pos, done);
  // complete_ is tested again because onComplete may have restarted the tween, which must then
  // keep playing.
  if (done && !killed_ && complete_) {
    playing_ = false;
    if (autoKill && !nested_) Kill(false);
  }
}

void TweenCore::AdvanceBackward(float dt) {
  if (!started_ || (loop_ == 0 && pos_ <= 0 && !complete_)) {
    playing_ = false;
    return;
  }
  int loop = complete_ ? LastLoop() : loop_;
  float pos = (complete_ ? duration : pos_) - dt;
  // Borrows whole loops going back: duration 1, loop 1, position 0.2 and a step of 0.5 end in loop
  // 0 at 0.7.
  while (pos < 0 && loop > 0 && duration > 0) {
    pos += duration;
    --loop;
  }
  bool rewound = loop == 0 && (pos <= 0 || duration <= 0);
  if (rewound) pos = 0;
  MoveTo(loop, pos, false);
  if (rewound && !killed_) {
    playing_ = false;
    Fire(onRewind);
  }
}

void TweenCore::Complete() {
  if (killed_ || infinite() || complete_) return;
  delayDone_ = true;
  delayElapsed_ = delay;
  if (!started_) {
    Start();
    if (killed_) return;
  }
  MoveTo(LastLoop(), duration, true);
  if (killed_) return;
  playing_ = false;
  if (autoKill && !nested_) Kill(false);
}

void TweenCore::Kill(bool complete) {
  if (killed_) return;
  if (complete) {
    Complete();
    // Complete may already have killed the tween through autoKill; going on would fire onKill
    // twice.
    if (killed_) return;
  }
  killed_ = true;
  playing_ = false;
  Fire(onKill);
}

void TweenCore::KillQuietly() {
  killed_ = true;
  playing_ = false;
}

void TweenCore::Rewind() {
  if (killed_) return;
  // Taken before the reset below wipes the state it reads. started_ stays set, so the start values
  // are not read again and onStart does not fire again.
  bool moved = started_ && (loop_ > 0 || pos_ > 0 || complete_);
  loop_ = 0;
  pos_ = 0;
  complete_ = false;
  delayDone_ = false;
  delayElapsed_ = 0;
  playing_ = false;
  backwards_ = false;
  if (started_) ApplyAt(0, 0);
  OnRewound();
  if (moved) Fire(onRewind);
}

void TweenCore::Restart() {
  if (killed_) return;
  Rewind();
  playing_ = true;
}

void TweenCore::GotoLocal(float t) {
  localTime_ = t;
  if (killed_) return;
  float p = t - delay;
  if (p < 0) {
    // Before the slot's delay ends: show the start values again.
    if (started_ && (loop_ > 0 || pos_ > 0 || complete_)) MoveTo(0, 0, false);
    delayDone_ = false;
    delayElapsed_ = t > 0 ? t : 0;
    return;
  }
  delayDone_ = true;
  delayElapsed_ = delay;
  if (!started_) {
    Start();
    if (killed_) return;
  }
  float span = FullDuration() - delay;
  if (duration <= 0 || p >= span) {
    MoveTo(LastLoop(), duration, true);
    return;
  }
  // With delay 0.5, duration 1 and 3 loops, time 2.7 gives p = 2.2, so loop 2 at 0.2. The two
  // clamps absorb float rounding near a boundary.
  int loop = static_cast<int>(std::floor(p / duration));
  if (loop > LastLoop()) loop = LastLoop();
  float pos = p - static_cast<float>(loop) * duration;
  if (pos > duration) pos = duration;
  MoveTo(loop, pos, false);
}

bool TweenCore::MakeFrom(bool) { return false; }

void TweenCore::Release() {
  onStart = nullptr;
  onUpdate = nullptr;
  onStepComplete = nullptr;
  onComplete = nullptr;
  onKill = nullptr;
  onRewind = nullptr;
  customEase = nullptr;
}

}  // namespace cf
