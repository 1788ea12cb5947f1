#pragma once
#include <functional>
#include <utility>

#include "engine/core/world_slot.h"

namespace cf {

// A function slot kept per world, set and called like a static std::function:
// a lower layer calls through it and the layer above (or a test) plugs itself
// in. Each world, so each game session and each test, starts with it empty.
// Owner keeps apart two hooks of the same shape.
template <typename Owner, typename Signature>
class WorldHook;

template <typename Owner, typename R, typename... Args>
class WorldHook<Owner, R(Args...)> {
 public:
  using Function = std::function<R(Args...)>;

  WorldHook& operator=(Function f) {
    fn() = std::move(f);
    return *this;
  }
  explicit operator bool() const { return static_cast<bool>(fn()); }
  R operator()(Args... args) const { return fn()(std::forward<Args>(args)...); }

 private:
  struct Value {
    Function fn;
  };
  static Function& fn() { return PerWorld<Value>().fn; }
};

}  // namespace cf
