/*
 * Steers a monster's nav agent after the character its AI has in sight, setting the destination
 * again on each update. Entering remembers the agent's speed and leaving writes it back, so the
 * two calls must come in pairs.
 */
#include "game/monsters/chasing_state.h"

#include "engine/nav/nav_mesh_agent.h"
#include "game/monsters/monster.h"
#include "game/monsters/wild_monster_ai.h"
#include "game/world/character.h"

namespace cf {

ChasingState* ChasingState::Instance() { return WorldState<ChasingState>(); }

void ChasingState::OnStateEntered(WildMonsterAI* ai) {
  Monster* m = ai->monster();
  CF_FAIL_NULL(m);
  // Read before ApplyNavSetting, which may change the speed; read afterwards, it could not bring
  // the old one back.
  if (NavMeshAgent* nav = m->nav()) _baseSpeed = nav->speed;
  ai->ApplyNavSetting(KEY_FOLDER);
  m->Shout(1);
}

void ChasingState::OnStateExit(WildMonsterAI* ai) {
  Monster* m = ai->monster();
  if (NavMeshAgent* nav = m ? m->nav() : nullptr) nav->speed = _baseSpeed;
}

void ChasingState::OnStateUpdate(WildMonsterAI* ai) {
  Monster* m = ai->monster();
  NavMeshAgent* nav = m ? m->nav() : nullptr;
  Character* c = ai->characterInSight();
  if (nav && c && nav->isActiveAndEnabled()) nav->SetDestination(c->transform()->position());
}

}  // namespace cf
