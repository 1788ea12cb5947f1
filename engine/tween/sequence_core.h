#pragma once
#include <memory>
#include <vector>

#include "engine/tween/tween_core.h"

namespace cf {

// A timeline of nested tweens and callbacks. The sequence drives its
// children's time itself; they leave the manager's list when added.
// Its ease (Linear unless set) bends the whole timeline.
class SequenceCore : public TweenCore {
 public:
  SequenceCore() { showsBoundaries_ = true; }
  // Each returns false (and adds nothing) when the sequence already started or t cannot nest.
  bool Insert(float at, const std::shared_ptr<TweenCore>& t);
  bool Append(const std::shared_ptr<TweenCore>& t) { return Insert(duration, t); }
  bool Join(const std::shared_ptr<TweenCore>& t) { return Insert(lastStart_, t); }
  bool Prepend(const std::shared_ptr<TweenCore>& t);
  bool InsertCallback(float at, Callback fn);
  bool AppendInterval(float seconds);
  bool PrependInterval(float seconds);

  std::size_t itemCount() const { return items_.size(); }
  void Release() override;

 protected:
  void ApplyAt(int loop, float pos) override;
  void Apply(int, float) override {}
  void OnLoopWrap(bool forward) override;
  Ease DefaultEase() const override { return Ease::Linear; }
  void OnRewound() override;

 private:
  struct Item {
    float at = 0;
    float length = 0;
    std::shared_ptr<TweenCore> tween;  // or
    Callback callback;
  };
  bool CanEdit() const;
  bool Adopt(const std::shared_ptr<TweenCore>& t);
  void Shift(float by);
  void Goto(float time, bool fireCallbacks);
  std::vector<Item> items_;
  float lastStart_ = 0;
  float time_ = -1;  // last timeline position shown; -1 before anything
};

}  // namespace cf
