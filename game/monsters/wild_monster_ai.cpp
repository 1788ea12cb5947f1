/*
 * Drives a map monster through a state machine and decides when a wild one notices the avatar.
 * Enabling the component enters Follow or Roaming, and each Update runs the current state,
 * corrects the destination if a fight is near, then counts down to the next search. A search that
 * finds a character stores it and starts the chase, and one that finds nothing clears it and
 * returns to Roaming. The stored character is the memory between searches, so each event fires on
 * a change and not on every search.
 */
#include "game/monsters/wild_monster_ai.h"

#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "game/framework/a_game.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/a_fight_zone.h"
#include "game/monsters/chasing_state.h"
#include "game/monsters/follow_state.h"
#include "game/monsters/idle_state.h"
#include "game/monsters/monster.h"
#include "game/monsters/roaming_state.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

namespace {
using MonsterState = BaseMonster::MonsterState;
}

void WildMonsterAI::Awake() {
  NVBehaviour::Awake();
  _monster = Ref<Monster>(GetComponentInParent<Monster>(true));
  // Made here because OnEnable needs the machine to exist in order to enter the first state.
  _stateMachine = std::make_unique<StateMachine<WildMonsterAI>>(this);
}

void WildMonsterAI::Start() { _playerColliders.assign(1, nullptr); }

void WildMonsterAI::OnEnable() {
  CF_FAIL_NULL(_stateMachine);
  Monster* m = monster();
  if (m && m->currentState() == MonsterState::Follow)
    _stateMachine->ChangeState(FollowState::Instance());
  else
    _stateMachine->ChangeState(RoamingState::Instance());
  // The first look comes a moment after waking, not in the same frame.
  _searchTimer = SEARCH_INTERVAL;
}

void WildMonsterAI::OnDisable() {
  if (_stateMachine) _stateMachine->ChangeState(IdleState::Instance());
}

void WildMonsterAI::Update() {
  Monster* m = monster();
  // Checked every frame, so a monster that becomes a follower while this component is already
  // enabled leaves Roaming or Chasing without being switched off and on.
  if (m && m->currentState() == MonsterState::Follow) _stateMachine->ChangeState(FollowState::Instance());
  _stateMachine->Update();
  // Runs after the state's update, so a destination the state has just set towards the arena is
  // replaced in the same frame.
  KeepOutOfFight();
  // The timer stands still while searching is not allowed and later resumes with the time that was
  // left.
  if (!ShouldSearch()) return;
  _searchTimer -= Time::deltaTime();
  if (_searchTimer <= 0) {
    _searchTimer = SEARCH_INTERVAL;
    SearchForCharacter();
  }
}

// Only wild monsters hunt, and only while the player plays and walks freely:
// behind the home menu the map is scenery, and during a fight, a menu or a
// trainer's approach the rest of the map does not notice the avatar.
bool WildMonsterAI::ShouldSearch() const {
  Monster* m = monster();
  if (!m || m->currentState() != MonsterState::Wild || !isActiveAndEnabled()) return false;
  if (AGame* game = AGAME.get(); game && game->state() != AGame::States::Playing) return false;
  Player* player = PLAYER.get();
  // With no player object the mode cannot forbid the search, so it goes ahead.
  return !player || player->currentGameMode() == GameMode::Free;
}

void WildMonsterAI::KeepOutOfFight() {
  Monster* m = monster();
  if (!m || m->currentState() != MonsterState::Wild) return;
  // The coordinator keeps a zone exactly while a fight runs.
  AFightZone* fight = AFightZone::running ? AFightZone::running() : nullptr;
  if (!fight) return;
  NavMeshAgent* nav = m->nav();
  if (!nav || !nav->isActiveAndEnabled()) return;
  const Vector3 centre = fight->transform()->position();
  // Height is dropped, so a monster on a slope above the arena counts as being as close as one
  // level with it.
  auto flat = [&](Vector3 p) { return Vector3(p.x - centre.x, 0, p.z - centre.z); };
  const Vector3 away = flat(transform()->position());
  // Both the position and the destination must lie outside the circle. A monster standing outside
  // but heading in or through to a point inside is turned back too.
  if (away.magnitude() >= FIGHT_KEEP_OUT && flat(nav->destination()).magnitude() >= FIGHT_KEEP_OUT) return;
  // Straight out from the centre, past the edge.
  const Vector3 dir = away.magnitude() > 0.01f ? away.normalized() : Vector3(1, 0, 0);
  // The target lies 9.5 from the centre, 1.5 past the edge, so arriving there satisfies the
  // distance test. With the centre at (10, 10) and the monster at (13, 14) on the ground plane,
  // the offset (3, 4) gives direction (0.6, 0.8) and target (15.7, 17.6).
  nav->SetDestination(Vector3(centre.x, transform()->position().y, centre.z) + dir * (FIGHT_KEEP_OUT + 1.5f));
}

void WildMonsterAI::SearchForCharacter() {
  // The method is public and may be called before Start has sized the buffer.
  if (_playerColliders.empty()) _playerColliders.assign(1, nullptr);
  const int found = Physics::OverlapSphereNonAlloc(transform()->position(), detectionRange, _playerColliders,
                                                   LayerMask::GetMask("Player"));
  if (found > 0) {
    Collider* hit = _playerColliders[0];
    Character* c = hit ? hit->GetComponentInParent<Character>(true) : nullptr;
    // A character already in sight is not announced again, so a chase in progress is not restarted
    // by each search.
    if (c && !_characterInSight) OnCharacterDetection(c);
  } else if (_characterInSight) {
    OnCharacterLostSight();
  }
}

void WildMonsterAI::OnCharacterDetection(Character* c) {
  // Stored before the event and the state change, so listeners and the chasing state can already
  // read characterInSight().
  _characterInSight = Ref<Character>(c);
  onCharacterDetection.Invoke(c);
  if (_stateMachine && _stateMachine->currentState != ChasingState::Instance())
    _stateMachine->ChangeState(ChasingState::Instance());
}

void WildMonsterAI::OnCharacterLostSight() {
  _characterInSight.reset();
  onCharacterLostSight.Invoke();
  // Only a chase ends here. A monster in another state, such as Follow, keeps it.
  if (_stateMachine && _stateMachine->currentState == ChasingState::Instance())
    _stateMachine->ChangeState(RoamingState::Instance());
}

void WildMonsterAI::ApplyNavSetting(const char* settingName) {
  Monster* m = monster();
  ResourcesManager* rm = RESOURCESMANAGER.get();
  if (!m || !rm) return;
  m->SetNavMeshSetting(rm->GetNavmeshAgentSettings(settingName).get());
}

}  // namespace cf
