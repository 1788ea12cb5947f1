#pragma once
#include "engine/core/prefab.h"
#include "game/battle/a_battle_zone.h"

namespace cf {

class CaptureBar;
class VirtualCamera;

// The arena of a fight between the player's team and one wild monster (the
// one the avatar bumped into). The coordinator brings it to the avatar: the
// avatar, up to three team monsters and the enemy go to its markers, shrunk
// to arena scale, the view blends to its camera, and 2.1 s later the fight
// begins. A beaten enemy is knocked down and handed to the capture phase; the
// fight closes with experience for the whole collection and the win screen.
// What the capture did in this world's run (the run's summary reads them).
struct CaptureCounts {
  int tried = 0;
  int made = 0;
  int berriesThrown = 0;
  int berriesFound = 0;
  int secondChances = 0;
};

class WildBattleZone : public ABattleZone {
 public:
  // Seconds of each placement move and turn.
  static constexpr float INIT_TIME = 1.0f;
  // From the set-up to the fight's start, after the placement's move and turn.
  static constexpr float START_DELAY = INIT_TIME + 1.1f;
  // Team monsters cry this long after the enemy.
  static constexpr float ALLY_CRY_DELAY = 1.5f;
  // The enemy stands larger than the team and faces it.
  static constexpr Vector3 SCALE_ENEMY{0.7f, 0.7f, 0.7f};
  static constexpr Vector3 ROTATION_ENEMY{0, 180, 0};

  // Set in the scene: the enemy's markers (its place is child 1), the team's
  // markers (children 0, 1, 2) and the avatar's marker.
  Ref<GameObject> _enemySpawn;
  Ref<GameObject> _allySpawn;
  Ref<GameObject> _playerPos;
  // Templates: the capture camera rig, the capture success effect and the
  // floating experience text (it carries a TextXpEffect).
  PrefabRef _prefCaptureCam;
  PrefabRef _fxGoodCapture;
  PrefabRef _fxGainXp;
  // The arena's camera; switching its object on blends the view to the arena.
  Ref<VirtualCamera> _vcam;

  bool captureMode() const { return _captureMode; }
  CaptureBar* captureBar() const { return _captureBar.get(); }
  GameObject* captureCam() const { return _captureCam.get(); }
  static CaptureCounts& counts();
  // The enemy (entry 0 of the enemy list), or nullptr.
  Monster* enemy() const;

  using ABattleZone::SetupArena;
  // Sets up a fight against monster and schedules its start. The zone is
  // active and already at the avatar when the coordinator calls it.
  void SetupArena(Monster* monster);
  void SetPosPlayer();
  void SetPosAlly(std::vector<Ref<Monster>>& monsters);
  void SetPosEnemy(Monster* enemy);
  // Cries, the battle menu, and every fighter let loose.
  void StartBattle();
  void DeadMonster(Monster* m) override;
  void ResetBattleZoneIfLoose() override;
  // The knock-down is over: the capture phase, unless the species is owned
  // already (then the fight closes at once).
  void CaptureOrNot(Monster* m);
  // Some record of the roster (team and storage) is of the enemy's species.
  bool HasAlreadyMonster() const;
  // A tap while aiming: the cursor stops and is judged.
  void Capture();
  void TransitionCapture(bool succes);
  // After a miss: a rewarded ad buys another try with a wider window.
  void NewChanceCapture();
  // A berry landed: the window opens to the whole bar.
  void BaieCapture();
  // Closes a won fight without a capture: the beaten monster vanishes.
  void CloseBattle();
  // Closes a won fight: experience for every owned monster, the captured one
  // joining the player (win), the roster saved, the win screen.
  void ResetBattleZone(bool win);

  // On creation: listens to the in-game stick for the taps of the capture.
  void Awake() override;
  void OnDestroy() override;
  // A capture judged a success is kept even if the game quits during its jumps.
  void OnApplicationQuit() override;

  // The captured monster's happy jumps before the fight closes.
  static constexpr float CAPTURE_JUMP_TIME = 2.5f;
  // The chance a won wild fight leaves a berry behind.
  static constexpr float BERRY_REWARD_CHANCE = 0.2f;

 protected:
  bool _captureMode = false;
  Ref<GameObject> _captureCam;
  Ref<CaptureBar> _captureBar;

 private:
  void KnockDown(Monster* m);
  void CloseMenuBattle();
  void OfferBerry();
  void KeepCapturedRecord();
  void MaybeDropBerry();
  // The steps of ResetBattleZone.
  void LeaveCapture(bool win, Character* avatar);
  void RegrowTeam(Monster* enemy, int xp);
  void KeepCaughtMonster(Monster* caught);
  void FinishReset();
  ListenerId _moveListener = 0;
  Ref<GameObject> _joystickOwner;
  // Judged a success, its record not yet added (the jumps are playing).
  bool _capturePending = false;
};

}  // namespace cf
