#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "game/base/world_hook.h"
#include "game/framework/nv_behaviour.h"
#include "game/world/game_mode.h"
#include "game/world/ui_joystick.h"

namespace cf {

class Animator;
class CombatCharacter;
class Monster;
class NavMeshAgent;
class Player;
class Rigidbody;

// The player's avatar. The joystick of the in-game screen walks it on the
// map's navigation mesh (its agent does the walking and turning); the team
// monsters walk behind it in single file, follower i belonging to roster
// record i. Touching a wild monster while walking freely starts a wild battle.
class Character : public NVBehaviour {
 public:
  // The battle coordinator plugs itself in here: the battle layer is built on
  // top of the world, so the avatar cannot name it. Called once per contact
  // with a wild monster while playing in mode Free; the coordinator ignores
  // the call while a battle runs. Empty until the coordinator sets it; kept
  // per world.
  static inline WorldHook<Character, void(Monster*)> startWildBattle;

  // A walk begins; a walk ends; the avatar is being destroyed.
  Event<> startMove;
  Event<> endMove;
  Event<> onDestroy;

  // The followers list itself (battle arenas share it), not a copy.
  std::vector<Ref<Monster>>& allyMonster() { return _allyMonster; }
  NavMeshAgent* nav() const { return _nav.get(); }
  Rigidbody* rb() const { return _rb.get(); }
  Animator* anim() const { return _anim.get(); }
  // The potion thrower on the avatar. It sits in the battle layer, above the
  // world, and hands itself over when it wakes (the main scene adds it after
  // the avatar is made).
  CombatCharacter* combatCharacter() const { return _combatCharacter.get(); }
  void SetCombatCharacter(Ref<CombatCharacter> c) { _combatCharacter = std::move(c); }
  Vector3 lastPos() const { return _lastPos; }
  Quaternion lastRotation() const { return _lastRotation; }

  // On creation (after the service search): takes the rigid body, the agent
  // and the animator, and listens to the joystick and to
  // the game mode.
  void Awake() override;
  // Enabled with no followers: the player creates them.
  void OnEnable() override;
  // "Run" follows the agent's speed.
  void Update() override;
  // Raises onDestroy and takes the followers with it.
  void OnDestroy() override;
  // Contacts with wild monsters (their collider may be solid or a trigger).
  void OnTriggerEnter(Collider* other) override;
  void OnCollisionEnter(const Collision& collision) override;

  // The point follower m walks towards: the avatar for the first follower,
  // the follower in front for the others, the last follower for a stranger.
  Vector3 GetFollowPos(const Monster* m) const;
  // Destination = own position + (v.x, 0, v.y): screen x is world x, screen y world z.
  void MoveAndRotate(Vector2 v);
  // Stops where it stands (only while the agent is enabled).
  void StopNav();
  void AddMonster(Monster* m);
  // Follower i again from roster record i, then the roster is saved.
  void RefreshMonster();
  void TpCharacter(Vector3 pos);
  // Teleports, and the team with it: each follower one follow distance
  // behind the one in front, against the avatar's facing.
  void RespawnCharacter(Vector3 pos);
  void SetLastPos();
  void ResetCharacterToLastPos();

 protected:
  Ref<Rigidbody> _rb;
  Ref<Animator> _anim;
  Ref<NavMeshAgent> _nav;
  Ref<CombatCharacter> _combatCharacter;
  std::vector<Ref<Monster>> _allyMonster;
  Vector3 _lastPos;
  Quaternion _lastRotation;

 private:
  void OnJoystickMove(Vector2 value, UiJoystick::e_Action action);
  void OnGameModeChange(GameMode mode);
  void TouchObject(Collider* other);
  bool navEnabled() const;

  Ref<UiJoystick> _joystick;
  ListenerId _moveListener = 0;
  Ref<Player> _modeSource;
  ListenerId _modeListener = 0;
};

}  // namespace cf
