#pragma once
// Handles to running tweens.
//
// Every tween function (tweens.h) returns a light handle that shares the
// tween's state, so it stays valid (and reads as inactive) after the tween ends
// or its world goes. Settings chain and take effect before the tween's first
// frame, which comes in the next Tweens phase of its world:
//
//   DOMove(transform, target, 0.8f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo)
//       .OnComplete([] { ... }).SetUpdate(true);
//
// Delay, loops, ease and relative/from settings are read when the tween first
// plays (after its delay); change them before that. An empty handle
// (default-constructed) ignores every call and reads as inactive.
#include <cstddef>
#include <exception>
#include <memory>
#include <utility>

#include "engine/tween/sequence_core.h"
#include "engine/tween/tween_core.h"

namespace cf {

class Object;
class Sequence;

template <typename Self>
class TweenHandle {
 public:
  using Callback = TweenCore::Callback;

  // ---- Settings: each returns the handle for chaining ----
  // The curve (default OutQuad for tweens, Linear for sequences).
  Self& SetEase(Ease e) {
    return Set([&](TweenCore& c) {
      c.ease = e;
      c.customEase = nullptr;
    });
  }
  // Back eases: overshoot; Elastic eases: amplitude.
  Self& SetEase(Ease e, float overshootOrAmplitude) {
    return Set([&](TweenCore& c) {
      c.ease = e;
      c.customEase = nullptr;
      c.easeOvershootOrAmplitude = overshootOrAmplitude;
    });
  }
  Self& SetEase(Ease e, float amplitude, float period) {
    return Set([&](TweenCore& c) {
      c.ease = e;
      c.customEase = nullptr;
      c.easeOvershootOrAmplitude = amplitude;
      c.easePeriod = period;
    });
  }
  // A custom curve from normalised time to progress (the ends stay exact).
  Self& SetEase(EaseFunction curve) {
    return Set([&](TweenCore& c) { c.customEase = std::move(curve); });
  }
  // loops: how many times it plays (-1: without end). Restart: from the start
  // each time; Yoyo: forward then back; Incremental: each loop adds the change again.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
    return Set([&](TweenCore& c) {
      c.loops = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
      c.loopType = type;
    });
  }
  // Seconds before the first loop, in the tween's own time.
  Self& SetDelay(float seconds) {
    return Set([&](TweenCore& c) {
      if (!c.started()) c.delay = seconds > 0 ? seconds : 0;
    });
  }
  // true: real (unscaled) time, running on while the time scale is 0. false (default): game time.
  Self& SetUpdate(bool realtime) {
    return Set([&](TweenCore& c) { c.realtime = realtime; });
  }
  // false keeps the tween after it completes, for Restart / PlayBackwards.
  Self& SetAutoKill(bool autoKill = true) {
    return Set([&](TweenCore& c) { c.autoKill = autoKill; });
  }
  // Binds the tween to an object: it dies quietly when the object is destroyed
  // and DOKill(object) reaches it. Tween functions on a transform set it already.
  Self& SetTarget(Object* target) {
    return Set([&](TweenCore& c) {
      c.target = Ref<Object>(target);
      c.hasTarget = target != nullptr;
    });
  }
  Self& SetLink(Object* owner) { return SetTarget(owner); }
  // The end value is an offset from the value at start.
  Self& SetRelative(bool relative = true) {
    return Set([&](TweenCore& c) { c.relative = relative; });
  }
  // Plays from the given end value (an offset from now when isRelative) to the
  // current value; the value jumps to the from value at once.
  Self& From(bool isRelative = false);

  Self& OnStart(Callback fn) {
    return Set([&](TweenCore& c) { c.onStart = std::move(fn); });
  }
  Self& OnUpdate(Callback fn) {
    return Set([&](TweenCore& c) { c.onUpdate = std::move(fn); });
  }
  Self& OnStepComplete(Callback fn) {
    return Set([&](TweenCore& c) { c.onStepComplete = std::move(fn); });
  }
  Self& OnComplete(Callback fn) {
    return Set([&](TweenCore& c) { c.onComplete = std::move(fn); });
  }
  Self& OnKill(Callback fn) {
    return Set([&](TweenCore& c) { c.onKill = std::move(fn); });
  }
  Self& OnRewind(Callback fn) {
    return Set([&](TweenCore& c) { c.onRewind = std::move(fn); });
  }

  // ---- Control: these act at once, inside the call ----
  // complete: jump to the end value and fire OnComplete first. Then OnKill.
  void Kill(bool complete = false) {
    Do([&](TweenCore& c) { c.Kill(complete); });
  }
  // To the end value, firing OnComplete; killed after unless SetAutoKill(false). No effect on endless tweens.
  void Complete() {
    Do([](TweenCore& c) { c.Complete(); });
  }
  void Pause() {
    Do([](TweenCore& c) { c.Pause(); });
  }
  void Play() {
    Do([](TweenCore& c) { c.Play(); });
  }
  void TogglePause() {
    Do([](TweenCore& c) { c.playing() ? c.Pause() : c.Play(); });
  }
  // Back to the start values (paused), or back and playing again (delay included).
  void Rewind() {
    Do([](TweenCore& c) { c.Rewind(); });
  }
  void Restart() {
    Do([](TweenCore& c) { c.Restart(); });
  }
  void PlayForward() {
    Do([](TweenCore& c) { c.PlayForward(); });
  }
  void PlayBackwards() {
    Do([](TweenCore& c) { c.PlayBackwards(); });
  }

  // ---- Queries ----
  // Not killed and its target (if any) alive.
  bool IsActive() const { return core_ && !core_->killed() && !core_->TargetGone(); }
  // Active, not paused and not complete (a tween waiting out its delay is playing).
  bool IsPlaying() const { return IsActive() && core_->playing() && !core_->complete(); }
  bool IsComplete() const { return core_ && core_->complete(); }
  bool IsBackwards() const { return core_ && core_->backwards(); }
  // One loop, or every loop (infinity for endless tweens); the delay is not counted.
  float Duration(bool includeLoops = true) const {
    if (!core_) return 0;
    return includeLoops ? core_->FullDuration() - core_->delay : core_->duration;
  }
  float Elapsed(bool includeLoops = true) const { return core_ ? core_->Elapsed(includeLoops) : 0; }
  float Delay() const { return core_ ? core_->delay : 0; }
  int Loops() const { return core_ ? core_->loops : 0; }
  int CompletedLoops() const { return core_ ? core_->completedLoops() : 0; }
  Object* target() const { return core_ ? core_->target.get() : nullptr; }

  explicit operator bool() const { return core_ != nullptr; }
  bool operator==(std::nullptr_t) const { return core_ == nullptr; }
  template <typename U>
  bool operator==(const TweenHandle<U>& o) const {
    return core_ == o.core_;
  }
  void reset() { core_.reset(); }
  TweenCore* core() const { return core_.get(); }
  const std::shared_ptr<TweenCore>& shared() const { return core_; }

 protected:
  template <typename U>
  friend class TweenHandle;
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<TweenCore> c) : core_(std::move(c)) {}
  Self& self() { return static_cast<Self&>(*this); }
  template <typename Fn>
  Self& Set(Fn&& fn) {
    if (core_ && !core_->killed()) fn(*core_);
    return self();
  }
  template <typename Fn>
  void Do(Fn&& fn);
  std::shared_ptr<TweenCore> core_;
};

// A tween: a value animated over time.
class Tween : public TweenHandle<Tween> {
 public:
  Tween() = default;
  Tween(std::nullptr_t) {}
  explicit Tween(std::shared_ptr<TweenCore> c) : TweenHandle(std::move(c)) {}
  // Any handle, sequences included.
  template <typename U>
  Tween(const TweenHandle<U>& o) : TweenHandle(o.shared()) {}
};
// The name tweening code often uses for a single tween.
using Tweener = Tween;

// A timeline of tweens and callbacks, made with Tweens::Sequence(). Fill it in
// the frame it is made, before it plays: the tweens added are taken over by
// the sequence (they no longer run, and DOKill on their target leaves them to
// the sequence), positioned on its timeline by their delay and loops.
class Sequence : public TweenHandle<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<SequenceCore> c) : TweenHandle(std::move(c)) {}

  // At the end of the timeline.
  template <typename U>
  Sequence& Append(const TweenHandle<U>& t) {
    if (auto* s = seq()) s->Append(t.shared());
    return *this;
  }
  // Alongside the last tween added (Append, Insert, Join or Prepend).
  template <typename U>
  Sequence& Join(const TweenHandle<U>& t) {
    if (auto* s = seq()) s->Join(t.shared());
    return *this;
  }
  // At the start, pushing everything else later.
  template <typename U>
  Sequence& Prepend(const TweenHandle<U>& t) {
    if (auto* s = seq()) s->Prepend(t.shared());
    return *this;
  }
  // At a time on the timeline (seconds), alongside whatever is there.
  template <typename U>
  Sequence& Insert(float atPosition, const TweenHandle<U>& t) {
    if (auto* s = seq()) s->Insert(atPosition, t.shared());
    return *this;
  }
  Sequence& AppendInterval(float seconds) {
    if (auto* s = seq()) s->AppendInterval(seconds);
    return *this;
  }
  Sequence& PrependInterval(float seconds) {
    if (auto* s = seq()) s->PrependInterval(seconds);
    return *this;
  }
  // Runs when the timeline reaches the end as it is now (playing forward).
  Sequence& AppendCallback(Callback fn) {
    if (auto* s = seq()) s->InsertCallback(s->duration, std::move(fn));
    return *this;
  }
  // At the very start, moving nothing.
  Sequence& PrependCallback(Callback fn) { return InsertCallback(0, std::move(fn)); }
  Sequence& InsertCallback(float atPosition, Callback fn) {
    if (auto* s = seq()) s->InsertCallback(atPosition, std::move(fn));
    return *this;
  }

 private:
  SequenceCore* seq() const { return core_ && !core_->killed() ? static_cast<SequenceCore*>(core_.get()) : nullptr; }
};

void LogTweenError(const char* what);

template <typename Self>
Self& TweenHandle<Self>::From(bool isRelative) {
  if (core_ && !core_->killed() && !core_->TargetGone() && !core_->MakeFrom(isRelative))
    LogTweenError("From() works on value tweens that have not started yet");
  return self();
}

template <typename Self>
template <typename Fn>
void TweenHandle<Self>::Do(Fn&& fn) {
  if (!core_) return;
  if (core_->TargetGone()) {
    core_->KillQuietly();
    return;
  }
  try {
    fn(*core_);
  } catch (const std::exception& e) {
    LogTweenError(e.what());
    core_->KillQuietly();
  }
}

}  // namespace cf
