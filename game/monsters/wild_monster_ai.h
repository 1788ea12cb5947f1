#pragma once
#include <memory>
#include <vector>

#include "game/framework/nv_behaviour.h"
#include "game/monsters/state_machine.h"

namespace cf {

class Character;
class Collider;
class Monster;

// Steers a monster that walks the map on its own: wild monsters idle, roam and
// chase the avatar once they notice it; team monsters follow the avatar in
// single file. The monster switches this component on exactly while it is in
// the Follow or Wild state on the navigation mesh; switching it on and off
// enters and leaves the states.
class WildMonsterAI : public NVBehaviour {
 public:
  // A wild monster looks for the avatar this often while it steers itself.
  static constexpr float SEARCH_INTERVAL = 0.25f;
  // While a fight runs, wild monsters keep this far (flat distance) from its
  // arena's centre: none walks in among the fighters or over the buttons.
  static constexpr float FIGHT_KEEP_OUT = 8.0f;

  // Radius of the avatar search.
  float detectionRange = 5;
  Event<Character*> onCharacterDetection;
  Event<> onCharacterLostSight;

  StateMachine<WildMonsterAI>* stateMachine() const { return _stateMachine.get(); }
  Monster* monster() const { return _monster.get(); }
  Character* characterInSight() const { return _characterInSight.get(); }
  const std::vector<Collider*>& playerColliders() const { return _playerColliders; }

  // On creation: finds its monster and makes an empty state machine.
  void Awake() override;
  // First frame: the one-slot search buffer.
  void Start() override;
  // Follow for a team monster, Roaming for any other.
  void OnEnable() override;
  // Idle: the monster stops where it stands.
  void OnDisable() override;
  // Keeps a team monster in Follow, runs the state, and lets a wild monster
  // look for the avatar every SEARCH_INTERVAL seconds of game time while the
  // game is playing and the player walks freely.
  void Update() override;

  // One sphere search for an avatar collider on the "Player" layer.
  void SearchForCharacter();
  virtual void OnCharacterDetection(Character* c);
  virtual void OnCharacterLostSight();

  // Gives the monster's agent the named agent setting from the catalogue.
  void ApplyNavSetting(const char* settingName);

 private:
  // During a fight: turns a wild monster away from the arena.
  void KeepOutOfFight();
  bool ShouldSearch() const;

  Ref<Monster> _monster;
  std::unique_ptr<StateMachine<WildMonsterAI>> _stateMachine;
  Ref<Character> _characterInSight;
  std::vector<Collider*> _playerColliders;
  float _searchTimer = 0;
};

}  // namespace cf
