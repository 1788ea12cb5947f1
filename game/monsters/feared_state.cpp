/*
 * Makes the monster cry out on entering and gives its nav agent the remembered speed on leaving.
 */
#include "game/monsters/feared_state.h"

#include "engine/nav/nav_mesh_agent.h"
#include "game/monsters/monster.h"
#include "game/monsters/wild_monster_ai.h"

namespace cf {

FearedState* FearedState::Instance() { return WorldState<FearedState>(); }

void FearedState::OnStateEntered(WildMonsterAI* ai) {
  Monster* m = ai->monster();
  CF_FAIL_NULL(m);
  // Only entering fills this in; leaving without it would write the initial 0 to the agent.
  if (NavMeshAgent* nav = m->nav()) _baseSpeed = nav->speed;
  m->Shout(1);
}

void FearedState::OnStateExit(WildMonsterAI* ai) {
  Monster* m = ai->monster();
  if (NavMeshAgent* nav = m ? m->nav() : nullptr) nav->speed = _baseSpeed;
}

}  // namespace cf
