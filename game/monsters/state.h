#pragma once
#include "engine/core/world_slot.h"

namespace cf {

// One state of a StateMachine<T>. State objects are shared by every machine
// of a world that uses them, so whatever a state keeps is shared by all their
// owners in that world.
template <typename T>
class State {
 public:
  virtual ~State() = default;
  virtual void OnStateEntered(T* owner) = 0;
  virtual void OnStateExit(T* owner) = 0;
  virtual void OnStateUpdate(T* owner) = 0;
};

// The world's own copy of a state. States are shared by every machine, and
// what they keep must not leak from one world (one game session) to the next.
template <typename S>
S* WorldState() {
  return &PerWorld<S>();
}

}  // namespace cf
