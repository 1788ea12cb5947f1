#pragma once
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace cf {

// A value kept per world, made on the world's first use of it: what a world
// keeps for all its objects (shared states, settings of a session) without
// leaking from one world, one game session, into the next.
template <typename T>
T& PerWorld() {
  struct Holder : WorldModule {
    explicit Holder(World&) {}
    T value{};
  };
  return World::Current().Module<Holder>().value;
}

// A handle slot kept per world, read like a static Ref<T>: each world (each
// game session) has its own, so two sessions in one process never share a
// service through it. The slot is the world's one slot for a T: every
// WorldSlot<T>, under whatever name, reads and writes the same handle.
template <typename T>
class WorldSlot {
 public:
  Ref<T>& ref() const { return PerWorld<Ref<T>>(); }
  T* get() const { return ref().get(); }
  T* operator->() const { return ref().operator->(); }
  T& operator*() const { return *ref(); }
  explicit operator bool() const { return static_cast<bool>(ref()); }
  operator Ref<T>() const { return ref(); }
  WorldSlot& operator=(const Ref<T>& r) {
    ref() = r;
    return *this;
  }
  void reset() { ref().reset(); }
};

}  // namespace cf
