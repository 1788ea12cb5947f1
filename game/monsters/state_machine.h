#pragma once
#include "game/monsters/state.h"

namespace cf {

// A finite-state machine holding one current state for its owner.
template <typename T>
class StateMachine {
 public:
  explicit StateMachine(T* owner_) : owner(owner_) {}

  State<T>* currentState = nullptr;
  T* owner = nullptr;

  // Entering the current state again does nothing: no exit, no entry.
  void ChangeState(State<T>* newState) {
    if (newState == currentState) return;
    if (currentState) currentState->OnStateExit(owner);
    currentState = newState;
    if (currentState) currentState->OnStateEntered(owner);
  }

  void Update() {
    if (currentState) currentState->OnStateUpdate(owner);
  }
};

}  // namespace cf
