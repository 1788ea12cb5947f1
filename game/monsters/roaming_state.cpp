/*
 * Sends roaming monsters to a new nearby point whenever a shared countdown ends. Entering the
 * state draws a fresh time and applies the navigation settings; each update subtracts the frame
 * time, and the monster whose update ends the countdown gets the new destination through Roam.
 */
#include "game/monsters/roaming_state.h"

#include <cmath>

#include "engine/nav/nav_mesh_agent.h"
#include "game/monsters/monster.h"
#include "game/monsters/wild_monster_ai.h"

namespace cf {

RoamingState* RoamingState::Instance() { return WorldState<RoamingState>(); }

// Whole seconds from 4 to 8; the + 1 lets 8 itself be drawn.
float RoamingState::DrawTimer() { return static_cast<float>(Random::Range(MIN_ROAM_SECONDS, MAX_ROAM_SECONDS + 1)); }

void RoamingState::OnStateEntered(WildMonsterAI* ai) {
  _timerRoam = DrawTimer();
  ai->ApplyNavSetting(KEY_FOLDER);
}

void RoamingState::OnStateUpdate(WildMonsterAI* ai) {
  if (_timerRoam <= 0) return;
  _timerRoam -= Time::deltaTime();
  if (_timerRoam <= 0) {
    Roam(ai);
    _timerRoam = DrawTimer();
  }
}

void RoamingState::Roam(WildMonsterAI* ai) {
  Monster* m = ai->monster();
  NavMeshAgent* nav = m ? m->nav() : nullptr;
  // Drawn even without an agent, so every run draws the same numbers.
  const int k = Random::Range(1, ROAM_DIRECTIONS + 1);
  if (!nav || !nav->isActiveAndEnabled()) return;
  // Steps of 12 degrees: k = 15 gives half a turn, a target 5 units along negative x; k = 30 is
  // the full turn, along positive x.
  const float angle = static_cast<float>(k) * (2.0f * Mathf::PI / ROAM_DIRECTIONS);
  nav->SetDestination(ai->transform()->position() +
                      Vector3{ROAM_DISTANCE * std::cos(angle), 0, ROAM_DISTANCE * std::sin(angle)});
}

}  // namespace cf
