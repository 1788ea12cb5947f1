#include "game/world/character.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "game/framework/a_game.h"
#include "game/world/a_monster.h"
#include "game/world/player.h"

namespace cf {

namespace {
constexpr float kRunSpeed = 0.5f;
}

bool Character::navEnabled() const { return _nav && _nav->enabled(); }

void Character::Awake() {
  NVBehaviour::Awake();
  _rb = Ref<Rigidbody>(GetComponent<Rigidbody>());
  _nav = Ref<NavMeshAgent>(GetComponent<NavMeshAgent>());
  _anim = Ref<Animator>(GetComponentInChildren<Animator>(true));

  Ref<Character> self(this);
  if (UiJoystick::current) {
    _joystick = UiJoystick::current;
    _moveListener = _joystick->onMove.AddListener([self](Vector2 value, UiJoystick::e_Action action) {
      if (self) self->OnJoystickMove(value, action);
    });
  }
  if (PLAYER) {
    _modeSource = PLAYER;
    _modeListener = _modeSource->onGameModeChange.AddListener([self](GameMode mode) {
      if (self) self->OnGameModeChange(mode);
    });
  }
}

void Character::OnEnable() {
  // Followers destroyed elsewhere leave empty handles behind.
  _allyMonster.erase(std::remove_if(_allyMonster.begin(), _allyMonster.end(), [](const Ref<Monster>& m) { return !m; }),
                     _allyMonster.end());
  if (_allyMonster.empty() && PLAYER) PLAYER->InitMonsterAlly();
}

void Character::Update() {
  if (!_anim) return;
  const float speed = navEnabled() ? _nav->velocity.magnitude() : 0.0f;
  _anim->SetBool("Run", speed >= kRunSpeed);
}

void Character::OnDestroy() {
  onDestroy.Invoke();
  for (const Ref<Monster>& m : _allyMonster)
    if (AMonster* a = AMonster::Of(m.get())) Destroy(a->gameObject());
  _allyMonster.clear();
  if (_joystick) _joystick->onMove.RemoveListener(_moveListener);
  if (_modeSource) _modeSource->onGameModeChange.RemoveListener(_modeListener);
  NVBehaviour::OnDestroy();
}

void Character::OnJoystickMove(Vector2 value, UiJoystick::e_Action action) {
  if (!AGAME || AGAME->state() != AGame::States::Playing) return;
  if (!PLAYER || PLAYER->currentGameMode() != GameMode::Free) {
    StopNav();
    return;
  }
  switch (action) {
    case UiJoystick::e_Action::BEGAN:
      if (navEnabled()) {
        _nav->isStopped = false;
        // The value is zero here: the avatar waits where it stands instead
        // of finishing the previous walk's last step.
        MoveAndRotate(value);
      }
      startMove.Invoke();
      break;
    case UiJoystick::e_Action::EXECUTING: MoveAndRotate(value); break;
    case UiJoystick::e_Action::ENDED:
      if (navEnabled()) _nav->isStopped = true;
      endMove.Invoke();
      break;
  }
}

void Character::OnGameModeChange(GameMode mode) {
  switch (mode) {
    case GameMode::Free:
      if (_nav) _nav->SetEnabled(true);
      if (_rb) _rb->isKinematic = false;
      break;
    case GameMode::Battle:
      if (_nav) _nav->SetEnabled(false);
      if (_rb) _rb->isKinematic = true;
      break;
    default: break;
  }
}

void Character::OnTriggerEnter(Collider* other) { TouchObject(other); }

void Character::OnCollisionEnter(const Collision& collision) { TouchObject(collision.collider); }

void Character::TouchObject(Collider* other) {
  if (!other) return;
  // The tag sits on the monster's own object; its collider may hang below it.
  GameObject* go = other->gameObject();
  if (!go->CompareTag("Monster")) {
    Rigidbody* body = other->attachedRigidbody();
    go = body ? body->gameObject() : nullptr;
  }
  if (!go || !go->CompareTag("Monster")) return;
  AMonster* found = go->GetComponentInParent<AMonster>(true);
  Monster* m = found ? found->monster().get() : nullptr;
  if (!m) return;
  // Behind the home menu the map is only scenery: no fight starts there.
  if (!AGAME || AGAME->state() != AGame::States::Playing) return;
  if (!PLAYER || PLAYER->currentGameMode() != GameMode::Free) return;
  if (startWildBattle) startWildBattle(m);
}

Vector3 Character::GetFollowPos(const Monster* m) const {
  const Vector3 own = transform()->position();
  auto at = [&](std::size_t i) -> Vector3 {
    // A follower that is gone leaves its place to the one in front of it.
    for (std::size_t k = i + 1; k-- > 0;)
      if (AMonster* a = AMonster::Of(_allyMonster[k].get())) return a->transform()->position();
    return own;
  };
  for (std::size_t i = 0; i < _allyMonster.size(); ++i)
    if (_allyMonster[i].get() == m) return i == 0 ? own : at(i - 1);
  return _allyMonster.empty() ? own : at(_allyMonster.size() - 1);
}

void Character::MoveAndRotate(Vector2 v) {
  if (!navEnabled()) return;
  _nav->SetDestination(transform()->position() + Vector3(v.x, 0, v.y));
}

void Character::StopNav() {
  if (!navEnabled()) return;
  _nav->SetDestination(transform()->position());
  _nav->isStopped = true;
  _nav->velocity = Vector3::zero();
}

void Character::AddMonster(Monster* m) {
  if (AMonster* a = AMonster::Of(m)) _allyMonster.push_back(a->monster());
}

void Character::RefreshMonster() {
  Player* player = PLAYER.get();
  CF_FAIL_NULL(player);
  const auto& roster = player->dataMonster();
  for (std::size_t i = 0; i < _allyMonster.size() && i < roster.size(); ++i)
    if (AMonster* m = AMonster::Of(_allyMonster[i].get())) m->InitMonster(roster[i], AMonster::MonsterState::Follow);
  player->SaveMonster();
}

void Character::TpCharacter(Vector3 pos) {
  // Off every mesh the agent cannot warp; moving the object still places it
  // (on the mesh there, if one is near).
  if (navEnabled() && _nav->Warp(pos)) return;
  transform()->SetPosition(pos);
}

void Character::RespawnCharacter(Vector3 pos) {
  TpCharacter(pos);
  // Each follower lands one follow distance behind the one in front of it,
  // against the avatar's facing. Dropped onto their follow points they would
  // stand on one spot, with no side to line up by, and walk off in any order.
  Vector3 back = -transform()->forward();
  back.y = 0;
  back = back.sqrMagnitude() > 1e-6f ? back.normalized() : -Vector3::forward();
  for (const Ref<Monster>& ref : _allyMonster) {
    AMonster* m = AMonster::Of(ref.get());
    if (!m) continue;
    const Vector3 leader = GetFollowPos(ref.get());
    Vector3 spot = leader + back * AMonster::FOLLOW_DISTANCE;
    NavMeshHit wall;
    if (NavMesh::Raycast(leader, spot, wall, NavMesh::AllAreas)) spot = wall.position;
    m->TpMonster(spot);
  }
}

void Character::SetLastPos() {
  _lastPos = transform()->position();
  _lastRotation = transform()->rotation();
}

void Character::ResetCharacterToLastPos() {
  if (_nav) _nav->SetEnabled(false);
  transform()->SetPositionAndRotation(_lastPos, _lastRotation);
  transform()->SetLocalScale(Vector3::one());
  if (_nav) {
    _nav->velocity = Vector3::zero();
    _nav->SetEnabled(true);
  }
}

}  // namespace cf
