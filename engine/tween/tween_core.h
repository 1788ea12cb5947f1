#pragma once
// The state machine shared by every tween and sequence. Game code never sees
// this class: it holds a Tween or Sequence handle (tween.h) and makes tweens
// with the functions of tweens.h.
#include <functional>

#include "engine/core/object.h"
#include "engine/tween/ease.h"

namespace cf {

// What happens when a loop ends: start over, play back, or carry on from the end.
enum class LoopType { Restart, Yoyo, Incremental };

class TweenCore {
 public:
  using Callback = std::function<void()>;

  TweenCore() = default;
  virtual ~TweenCore() = default;
  TweenCore(const TweenCore&) = delete;
  TweenCore& operator=(const TweenCore&) = delete;

  // ---- Settings (set before the tween starts) ----
  Ref<Object> target;
  bool hasTarget = false;  // a tween with a target dies quietly with it
  float duration = 0;      // one loop, seconds
  float delay = 0;         // once, before the first loop
  int loops = 1;           // -1: endless
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::Unset;
  float easeOvershootOrAmplitude = 0;
  float easePeriod = 0;
  EaseFunction customEase;
  bool realtime = false;  // unscaled time: runs on while the time scale is 0
  bool autoKill = true;   // killed when complete
  bool relative = false;  // the end value is an offset from the start value

  Callback onStart;         // once, when the tween first plays after its delay
  Callback onUpdate;        // after every change of the value
  Callback onStepComplete;  // at the end of each loop (also the last)
  Callback onComplete;      // when the last loop ends (never for endless tweens)
  Callback onKill;          // when killed (not when its target vanished)
  Callback onRewind;        // when rewound, or when playing backwards reaches the start

  // ---- State ----
  bool started() const { return started_; }
  bool complete() const { return complete_; }
  bool killed() const { return killed_; }
  bool playing() const { return playing_ && !killed_; }
  bool backwards() const { return backwards_; }
  bool nested() const { return nested_; }
  int completedLoops() const { return complete_ ? LastLoop() + 1 : loop_; }
  // Seconds played, delay excluded; includeLoops adds the finished loops.
  float Elapsed(bool includeLoops = true) const;
  bool infinite() const { return loops < 0 && duration > 0; }
  // Delay plus every loop; infinity for endless tweens.
  float FullDuration() const;
  bool TargetGone() const { return hasTarget && !target.get(); }

  // ---- Control ----
  // One frame for a tween the manager runs: dt in the tween's own time (scaled or not).
  void Advance(float dt);
  void Pause() { playing_ = false; }
  void Play() {
    if (!killed_) playing_ = true;
  }
  void PlayForward() {
    backwards_ = false;
    Play();
  }
  void PlayBackwards() {
    backwards_ = true;
    Play();
  }
  // Straight to the end, firing OnComplete. Endless tweens have no end: nothing happens.
  void Complete();
  // Ends the tween (completing it first when asked) and fires OnKill.
  void Kill(bool complete = false);
  // Ends the tween without any callback: its target is gone.
  void KillQuietly();
  // Back to the start values, paused; the delay plays again on the next Play.
  void Rewind();
  void Restart();
  // The time of a nested tween inside its sequence (seconds from its slot, delay included).
  void GotoLocal(float localTime);
  float localTime() const { return localTime_; }
  // Turns this into a tween from the end value to the current one. False when the kind cannot.
  virtual bool MakeFrom(bool isRelative);
  // Drops captured lambdas once the tween is gone from every list.
  virtual void Release();
  // A sequence calls this when it takes the tween in.
  void MarkNested() { nested_ = true; }

 protected:
  // Reads start values: once, when the tween first plays.
  virtual void Startup() {}
  // Sets the value at eased progress; loopOffset counts finished loops of an incremental tween.
  virtual void Apply(int loopOffset, float eased) = 0;
  // A loop boundary was crossed (forward or backward).
  virtual void OnLoopWrap(bool /*forward*/) {}
  virtual Ease DefaultEase() const { return kDefaultEase; }
  // After Rewind has shown the start values.
  virtual void OnRewound() {}
  // Applies loop index and position in it; sequences map it onto their timeline instead.
  virtual void ApplyAt(int loop, float pos);
  float EasedAt(int loop, float pos) const;
  // Most tweens set few callbacks: the empty test is inline, the call is not.
  void Fire(Callback& cb) {
    if (cb) FireSet(cb);
  }
  void FireSet(Callback& cb);
  int LastLoop() const { return (duration <= 0 || loops < 0) ? 0 : loops - 1; }

  bool started_ = false;
  bool complete_ = false;
  bool killed_ = false;
  bool playing_ = true;
  bool backwards_ = false;
  bool nested_ = false;
  bool showsBoundaries_ = false;  // applies each loop's end when crossing it (sequences need it)
  bool delayDone_ = false;
  float delayElapsed_ = 0;
  int loop_ = 0;   // loops finished so far
  float pos_ = 0;  // seconds into the current loop
  float localTime_ = 0;

 private:
  void Start();
  void MoveTo(int loop, float pos, bool complete);
  bool Stopped();
  void AdvanceBackward(float dt);
};

}  // namespace cf
