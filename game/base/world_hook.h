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

// A handle kept per world, like WorldSlot<T> but told apart by Owner: for a
// handle of a common type (a button, an image) that a lower layer reads and
// the layer above sets. Every WorldHandle<Owner, T> reads the same one.
template <typename Owner, typename T>
class WorldHandle {
 public:
  Ref<T>& ref() const { return PerWorld<Value>().ref; }
  T* get() const { return ref().get(); }
  T* operator->() const { return ref().operator->(); }
  explicit operator bool() const { return static_cast<bool>(ref()); }
  operator Ref<T>() const { return ref(); }
  WorldHandle& operator=(const Ref<T>& r) {
    ref() = r;
    return *this;
  }

 private:
  struct Value {
    Ref<T> ref;
  };
};

}  // namespace cf
