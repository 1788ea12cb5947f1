/*
 * Sends a team monster to a point near the place the avatar assigns it, or halts it once it is
 * close to the avatar.
 */
#include "game/monsters/follow_state.h"

#include "engine/nav/nav_mesh_agent.h"
#include "game/monsters/monster.h"
#include "game/monsters/wild_monster_ai.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

FollowState* FollowState::Instance() { return WorldState<FollowState>(); }

void FollowState::OnStateUpdate(WildMonsterAI* ai) {
  Monster* m = ai->monster();
  NavMeshAgent* nav = m ? m->nav() : nullptr;
  if (!nav || !nav->isOnNavMesh()) return;
  Player* player = NVBehaviour::PLAYER.get();
  Character* avatar = player ? player->character.get() : nullptr;
  if (!avatar) return;

  const Vector3 here = ai->transform()->position();
  const Vector3 origin = avatar->GetFollowPos(m);
  // Approach from the follower's own side so it never walks onto its leader.
  const Vector3 away = here - origin;
  const float length = away.magnitude();
  // With a distance of 2, an origin at x 0 and the follower at x 5, the goal is x 2. The
  // tiny-length case avoids dividing by zero when both coincide.
  const Vector3 goal = length < 1e-5f ? origin : origin + away * (FOLLOW_DISTANCE / length);

  if (Vector3::Distance(here, avatar->transform()->position()) > FOLLOW_DISTANCE) {
    // Undoes the halt from the other branch, which would otherwise last.
    nav->isStopped = false;
    nav->SetDestination(goal);
  } else {
    nav->isStopped = true;
  }
}

}  // namespace cf
