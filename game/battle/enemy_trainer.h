#pragma once
#include <vector>

#include "engine/core/prefab.h"
#include "game/base/data_monster.h"
#include "game/world/game_mode.h"
#include "game/world/pnj.h"

namespace cf {

class Character;
class LauncherMonsterTrainer;
class Monster;
class NavMeshAgent;

// A trainer standing in a map with a fixed team. An ordinary trainer waits
// at its post until the avatar walks into its trigger volume, then spots it
// (effect, voice, encounter sound), freezes the player's control and walks up
// to it; the touch starts the fight. An arena champion spots nobody: walking
// into it starts the fight, and beating it raises the badge count.
class EnemyTrainer : public Pnj {
 public:
  static constexpr float MOST_APPROACH_SECONDS = 8.0f;
  // Set in the scene: the body every trainer monster is made from, the
  // flying icon, the team (species and level, in order) and the spotted effect.
  PrefabRef pfMonsterBase;
  PrefabRef pfLauncherMonsterTrainer;
  std::vector<DataMonster> monsters;
  // Raised when the trainer has been beaten and the arena is closing.
  Event<> onDefeated;
  Ref<GameObject> fxSpotted;
  bool arenaChampion = false;
  bool isMan = true;
  // The badge count an arena champion grants.
  int badge = 0;

  bool looser() const { return _looser; }
  void SetLooser(bool value) { _looser = value; }
  Character* chasing() const { return _chasing.get(); }
  Vector3 initialPos() const { return _initialPos; }

  // On creation: Pnj's step, then the agent.
  void Awake() override;
  // When first active: the post and speed are recorded, the game mode is
  // listened to, and a champion's defeat awards its badge.
  void Start() override;
  void OnDestroy() override;
  // Every frame: the running animation; an approach that cannot end in a
  // touch (the avatar out of the trainer's reach on the mesh) still starts
  // the fight after MOST_APPROACH_SECONDS, so the player is never left frozen.
  void Update() override;
  // The avatar in the trigger volume while walking freely: spotted.
  void OnTriggerEnter(Collider* other) override;
  // The avatar touching it (the one it chases, or anyone for a champion): the fight.
  void OnCollisionEnter(const Collision& collision) override;

  void Aggro(Character* c);
  void GoTo(Vector3 pos, float speedMultiplier);
  void TpEnemy(Vector3 pos);
  void SetLastPos();
  void ResetAggro();
  // Back at the post after the player lost, ready to fight again.
  void ResetTrainerInInialPos();
  // Back where the fight began after the player won.
  void ResetTrainerInLastPos();
  // Sends the team out: one monster per marker (in team order), each carried
  // by a flying icon. A team longer than the markers sends only as many.
  std::vector<Ref<Monster>> InvokeMonsters(const std::vector<Ref<GameObject>>& markers);

 private:
  void OnGameModeChange(GameMode m);
  void Challenge(Character* avatar);
  static Character* AvatarOf(GameObject* go);
  void PlayVoice(const char* man, const char* woman, int variants);

  bool _looser = false;
  Ref<Character> _chasing;
  Vector3 _initialPos;
  Quaternion _initalRotation;
  float _initialSpeed = 0;
  Ref<NavMeshAgent> _nav;
  Vector3 _lastPos;
  Quaternion _lastRotation;
  float _approachTime = 0;
  Ref<Player> _modeSource;
  ListenerId _modeListener = 0;
};

}  // namespace cf
