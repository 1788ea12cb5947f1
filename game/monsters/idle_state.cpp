/*
 * Holds a monster in place by sending its nav agent to where it already stands.
 */
#include "game/monsters/idle_state.h"

#include "engine/nav/nav_mesh_agent.h"
#include "game/monsters/monster.h"
#include "game/monsters/wild_monster_ai.h"

namespace cf {

IdleState* IdleState::Instance() { return WorldState<IdleState>(); }

void IdleState::OnStateEntered(WildMonsterAI* ai) {
  Monster* m = ai->monster();
  NavMeshAgent* nav = m ? m->nav() : nullptr;
  // Replaces the destination left by the state before.
  if (nav && nav->isActiveAndEnabled()) nav->SetDestination(ai->transform()->position());
}

}  // namespace cf
