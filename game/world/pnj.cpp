/*
 * Looks up the agent and animator once on creation, then each frame turns the agent's speed into
 * one animator bool, skipping the frame while either is missing.
 */
#include "game/world/pnj.h"

#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh_agent.h"

namespace cf {

void Pnj::Awake() {
  NVBehaviour::Awake();
  _navMeshAgent = Ref<NavMeshAgent>(GetComponent<NavMeshAgent>());
  _animator = Ref<Animator>(GetComponentInChildren<Animator>(true));
}

void Pnj::Update() {
  if (!_animator || !_navMeshAgent) return;
  _animator->SetBool("Run", _navMeshAgent->velocity.magnitude() > RUN_SPEED);
}

}  // namespace cf
