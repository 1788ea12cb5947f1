#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

class Animator;
class NavMeshAgent;

// Base of every non-player character walking on the navigation mesh
// (trainers, traders): keeps the running animation in step with the agent.
class Pnj : public NVBehaviour {
 public:
  // Faster than this (strictly) shows the running animation.
  static constexpr float RUN_SPEED = 1.0f;

  Animator* animator() const { return _animator.get(); }
  NavMeshAgent* navMeshAgent() const { return _navMeshAgent.get(); }

  // On creation: the agent on this object and the first animator on it or
  // below, inactive ones included. Subclasses call it first.
  void Awake() override;
  // Every frame: "Run" follows the agent's speed.
  void Update() override;

 protected:
  Ref<Animator> _animator;
  Ref<NavMeshAgent> _navMeshAgent;
};

}  // namespace cf
