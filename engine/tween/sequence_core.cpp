/*
 * Holds tweens and callbacks on one timeline and moves the tweens to match the sequence's
 * position. Edits are accepted until it starts or is killed; from then on ApplyAt turns eased
 * progress into a timeline time and Goto gives each child its local time. time_, the last position
 * shown, decides the direction of the walk and which callbacks were passed.
 */
#include "engine/tween/sequence_core.h"

#include <algorithm>

#include "engine/core/log.h"

namespace cf {

bool SequenceCore::CanEdit() const {
  if (started_ || killed_) {
    Debug::LogWarning("A sequence cannot change once it has started or been killed");
    return false;
  }
  return true;
}

bool SequenceCore::Adopt(const std::shared_ptr<TweenCore>& t) {
  if (!CanEdit()) return false;
  if (!t || t.get() == this || t->killed() || t->nested() || t->started()) {
    Debug::LogWarning("Only a fresh tween that is in no other sequence can be added to a sequence");
    return false;
  }
  // Has to come before the callers read FullDuration, since an endless length would make the whole
  // timeline endless.
  if (t->infinite()) {
    Debug::LogWarning("A tween in a sequence cannot loop without end; it plays once");
    t->loops = 1;
  }
  t->MarkNested();
  return true;
}

bool SequenceCore::Insert(float at, const std::shared_ptr<TweenCore>& t) {
  if (!Adopt(t)) return false;
  if (at < 0) at = 0;
  Item item;
  item.at = at;
  item.length = t->FullDuration();
  item.tween = t;
  // Only a tween reaching past the end lengthens the timeline: 1 second inserted at 3 on a 2
  // second timeline gives 4.
  duration = std::max(duration, at + item.length);
  lastStart_ = at;
  items_.push_back(std::move(item));
  return true;
}

void SequenceCore::Shift(float by) {
  for (Item& i : items_) i.at += by;
  duration += by;
}

bool SequenceCore::Prepend(const std::shared_ptr<TweenCore>& t) {
  if (!Adopt(t)) return false;
  Item item;
  item.length = t->FullDuration();
  item.tween = t;
  // Shifting before the new item is stored moves only the older ones.
  Shift(item.length);
  duration = std::max(duration, item.length);
  lastStart_ = 0;
  // First in the list too, so at a shared instant it reads its start values first.
  items_.insert(items_.begin(), std::move(item));
  return true;
}

bool SequenceCore::InsertCallback(float at, Callback fn) {
  if (!CanEdit()) return false;
  if (at < 0) at = 0;
  Item item;
  item.at = at;
  item.callback = std::move(fn);
  duration = std::max(duration, at);
  // lastStart_ stays as it was, so a later Join still lines up with the last tween, not with this
  // callback.
  items_.push_back(std::move(item));
  return true;
}

bool SequenceCore::AppendInterval(float seconds) {
  if (!CanEdit()) return false;
  if (seconds > 0) duration += seconds;
  return true;
}

bool SequenceCore::PrependInterval(float seconds) {
  if (!CanEdit()) return false;
  if (seconds > 0) Shift(seconds);
  return true;
}

void SequenceCore::ApplyAt(int loop, float pos) {
  if (TargetGone()) return;
  Goto(EasedAt(loop, pos) * duration, true);
}

void SequenceCore::OnLoopWrap(bool forward) {
  if (loopType == LoopType::Yoyo) return;
  if (forward) {
    // A new loop: children back to their start values, latest first, and callbacks armed again.
    Goto(0, false);
    // Goto left time_ at 0, and a callback at 0 only fires when time_ is below it.
    time_ = -1;
  } else {
    Goto(duration, false);
  }
}

void SequenceCore::Goto(float time, bool fireCallbacks) {
  if (time >= time_) {
    // killed_ is tested on each pass because a callback can kill the sequence midway.
    for (std::size_t i = 0; i < items_.size() && !killed_; ++i) {
      Item& it = items_[i];
      if (it.tween) {
        if (time < it.at) continue;
        float local = std::min(time - it.at, it.length);
        if (it.tween->started() && local == it.tween->localTime()) continue;
        it.tween->GotoLocal(local);
      } else if (fireCallbacks && it.at > time_ && it.at <= time) {
        Fire(it.callback);
      }
    }
  } else {
    // Backwards, later items go first, so where children share a value the earliest one has the
    // last word. Callbacks do not fire in this direction.
    for (std::size_t i = items_.size(); i-- > 0 && !killed_;) {
      Item& it = items_[i];
      if (!it.tween || !it.tween->started()) continue;
      float local = std::clamp(time - it.at, 0.0f, it.length);
      if (local != it.tween->localTime()) it.tween->GotoLocal(local);
    }
  }
  time_ = time;
}

void SequenceCore::OnRewound() { time_ = -1; }

void SequenceCore::Release() {
  TweenCore::Release();
  for (Item& i : items_) {
    if (i.tween) {
      i.tween->KillQuietly();
      i.tween->Release();
    }
  }
  items_.clear();
}

}  // namespace cf
