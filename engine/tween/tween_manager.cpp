/*
 * Keeps a world's tweens in one list and advances them from a frame hook. Callbacks run in the
 * middle of a walk and may add, kill or look up tweens, so walks go by index up to a saved count
 * and nothing is erased while busy_ is above zero. The outermost walk then compacts the list,
 * which is when killed tweens drop their callbacks.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.h"

namespace cf {

TweenManager::TweenManager(World& world) : world_(world) {
  active_.reserve(64);
  // The hook captures this, so the destructor has to remove it before anything else goes.
  hook_ = world_.AddHook(
      FramePhase::Tweens,
      [this] {
        TimeState& t = world_.time();
        Step(t.deltaTime, t.unscaledDeltaTime);
      },
      0);
}

TweenManager::~TweenManager() {
  world_.RemoveHook(hook_);
  // Handles may outlive the world; they read as inactive from here on.
  for (auto& t : active_) {
    t->KillQuietly();
    t->Release();
  }
}

void TweenManager::Add(std::shared_ptr<TweenCore> t) {
  // May run during a walk and reallocate the vector. Walks hold the TweenCore pointer, not a
  // reference to the slot, so they survive it.
  if (t) active_.push_back(std::move(t));
}

void TweenManager::Step(float dt, float udt) {
  // A callback that calls Step gets no second step inside the running one.
  if (stepping_) return;
  stepping_ = true;
  ++busy_;
  // Saved count: tweens added by callbacks wait for the next frame.
  const std::size_t n = active_.size();
  for (std::size_t i = 0; i < n; ++i) {
    TweenCore* t = active_[i].get();
    if (t->killed() || t->nested()) continue;
    // Tested before playing(), so a paused tween whose target is gone is dropped too.
    if (t->TargetGone()) {
      t->KillQuietly();
      continue;
    }
    if (!t->playing()) continue;
    try {
      t->Advance(t->realtime ? udt : dt);
    } catch (const std::exception& e) {
      // A setter that throws (a handle to something gone) would throw every frame: drop the tween.
      Debug::LogError(std::string("tween stopped after an error: ") + e.what());
      t->KillQuietly();
    }
  }
  stepping_ = false;
  // Lowered before Compact, which does nothing while any walk is counted.
  --busy_;
  Compact();
}

void TweenManager::Compact() {
  if (busy_ > 0) return;
  auto gone = [](const std::shared_ptr<TweenCore>& t) { return t->killed() || t->nested(); };
  auto it = std::remove_if(active_.begin(), active_.end(), [&](std::shared_ptr<TweenCore>& t) {
    if (!gone(t)) return false;
    // Released inside the predicate because remove_if leaves moved-from pointers behind. Nested
    // tweens leave the list unreleased: their sequence still needs their callbacks.
    if (t->killed()) t->Release();
    return true;
  });
  active_.erase(it, active_.end());
}

template <typename Fn>
int TweenManager::ForTarget(const Object* target, Fn&& fn) {
  // Without this, null would match every tween whose target has been destroyed, since their
  // target.get() is null as well.
  if (!target) return 0;
  int count = 0;
  // Saved count: tweens started by callbacks of these ones are not touched.
  const std::size_t n = active_.size();
  ++busy_;
  for (std::size_t i = 0; i < n; ++i) {
    TweenCore* t = active_[i].get();
    if (t->killed() || t->nested() || !t->hasTarget) continue;
    if (static_cast<const Object*>(t->target.get()) != target) continue;
    try {
      fn(t);
    } catch (const std::exception& e) {
      Debug::LogError(std::string("tween stopped after an error: ") + e.what());
      t->KillQuietly();
    }
    // Counts matches, not effects: an endless tween counts for Complete although nothing happens
    // to it.
    ++count;
  }
  --busy_;
  Compact();
  return count;
}

int TweenManager::Kill(const Object* target, bool complete) {
  return ForTarget(target, [complete](TweenCore* t) { t->Kill(complete); });
}
int TweenManager::Complete(const Object* target) {
  return ForTarget(target, [](TweenCore* t) { t->Complete(); });
}
int TweenManager::Pause(const Object* target) {
  return ForTarget(target, [](TweenCore* t) { t->Pause(); });
}
int TweenManager::Play(const Object* target) {
  return ForTarget(target, [](TweenCore* t) { t->Play(); });
}
int TweenManager::Restart(const Object* target) {
  return ForTarget(target, [](TweenCore* t) { t->Restart(); });
}
int TweenManager::Rewind(const Object* target) {
  return ForTarget(target, [](TweenCore* t) { t->Rewind(); });
}
int TweenManager::PlayForward(const Object* target) {
  return ForTarget(target, [](TweenCore* t) { t->PlayForward(); });
}
int TweenManager::PlayBackwards(const Object* target) {
  return ForTarget(target, [](TweenCore* t) { t->PlayBackwards(); });
}

// Unlike ForTarget, this also reaches tweens without a target. With complete set, endless ones are
// killed without being completed.
int TweenManager::KillAll(bool complete) {
  int count = 0;
  const std::size_t n = active_.size();
  ++busy_;
  for (std::size_t i = 0; i < n; ++i) {
    TweenCore* t = active_[i].get();
    if (t->killed() || t->nested()) continue;
    try {
      t->Kill(complete);
    } catch (const std::exception& e) {
      Debug::LogError(std::string("tween stopped after an error: ") + e.what());
      t->KillQuietly();
    }
    ++count;
  }
  --busy_;
  Compact();
  return count;
}

bool TweenManager::IsTweening(const Object* target, bool alsoCheckIfPlaying) const {
  if (!target) return false;
  for (auto& t : active_) {
    if (t->killed() || t->nested() || !t->hasTarget) continue;
    if (static_cast<const Object*>(t->target.get()) != target) continue;
    // A paused match does not end the search, as another tween of the same target may be playing.
    if (!alsoCheckIfPlaying || t->playing()) return true;
  }
  return false;
}

int TweenManager::activeCount() const {
  int n = 0;
  for (auto& t : active_)
    if (!t->killed() && !t->nested() && !t->TargetGone()) ++n;
  return n;
}

// A tween still waiting out its delay counts as playing. The complete() test leaves out a finished
// one that Play was called on, until its next Advance pauses it.
int TweenManager::playingCount() const {
  int n = 0;
  for (auto& t : active_)
    if (!t->killed() && !t->nested() && !t->TargetGone() && t->playing() && !t->complete()) ++n;
  return n;
}

}  // namespace cf
