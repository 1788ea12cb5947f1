#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween_core.h"

namespace cf {

// Runs a world's tweens in the FramePhase::Tweens step of every frame.
//
// Each frame every tween that was playing when the step began advances by
// Time.deltaTime (or unscaledDeltaTime when set to real time) and its callbacks
// run there, so a tween's OnComplete runs in the Tweens phase of the frame it
// ends. Tweens made during the step (from a callback, say) first advance on the
// next frame. A tween whose target was destroyed is dropped without callbacks;
// inactive targets keep tweening. Killed tweens leave the list at the end of
// the step, which keeps it a plain compacted vector.
class TweenManager : public WorldModule {
 public:
  explicit TweenManager(World& world);
  ~TweenManager() override;

  World& world() const { return world_; }

  void Add(std::shared_ptr<TweenCore> t);
  // One frame of every tween; the hook calls this with the world's time.
  void Step(float deltaTime, float unscaledDeltaTime);

  // Operations on the running tweens of a target (nested tweens of sequences are
  // left to their sequence). Each returns how many tweens it touched.
  int Kill(const Object* target, bool complete = false);
  int Complete(const Object* target);
  int Pause(const Object* target);
  int Play(const Object* target);
  int Restart(const Object* target);
  int Rewind(const Object* target);
  int PlayForward(const Object* target);
  int PlayBackwards(const Object* target);
  int KillAll(bool complete = false);

  bool IsTweening(const Object* target, bool alsoCheckIfPlaying = false) const;
  // Live tweens (killed ones and nested ones excluded), and those of them playing.
  int activeCount() const;
  int playingCount() const;
  // Slots held in the list, dead ones included until the next step ends.
  std::size_t capacityInUse() const { return active_.size(); }

  // Seeds for shakes: deterministic per world.
  std::uint64_t NextSeed() { return ++seeds_ * 0x2545f4914f6cdd1dull; }

 private:
  template <typename Fn>
  int ForTarget(const Object* target, Fn&& fn);
  void Compact();

  World& world_;
  World::HookId hook_ = 0;
  std::vector<std::shared_ptr<TweenCore>> active_;
  bool stepping_ = false;
  int busy_ = 0;  // walks of the list in progress; compaction waits for the last
  std::uint64_t seeds_ = 0;
};

}  // namespace cf
