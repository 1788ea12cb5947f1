/*
 * Drives a trainer from spotting the avatar to the fight and back. The trigger volume leads to
 * Aggro, which switches the mode to Trainer and starts the walk; a touch, or the time limit in
 * Update, leads to Challenge, which records both positions and asks BattleSystem for the fight.
 * OnGameModeChange then ends the chase and hides or restores the trainer. _chasing marks a running
 * approach, and _looser keeps a beaten trainer from starting another one. InvokeMonsters builds
 * the team for the arena.
 */
#include "game/battle/enemy_trainer.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/tween/tweens.h"
#include "game/battle/battle_system.h"
#include "game/battle/launcher_monster_trainer.h"
#include "game/battle/trainer_battle_zone.h"
#include "game/framework/data_manager.h"
#include "game/framework/a_game.h"
#include "game/framework/badge_data_manager.h"
#include "game/monsters/monster.h"
#include "game/services/sound_manager.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

namespace {
// These times are all in seconds.
constexpr float kSpottedTime = 2.0f;
constexpr float kBackToPostDelay = 2.0f;
constexpr float kBystanderDelay = 0.3f;
constexpr float kAgentBackDelay = 0.5f;
constexpr float kIconGrowTime = 1.0f;
// Each further loop of the world makes trainer monsters this much stronger.
constexpr int kLevelsPerLoop = 90;

float VoicePitch() { return Random::Range(0.8f, 1.2f); }

// Behind the home menu the map is only scenery: nobody challenges anyone there.
bool Playing() {
  // PLAYER is part of the test, so a caller may read the player's mode right after it.
  return NVBehaviour::AGAME && NVBehaviour::AGAME->state() == AGame::States::Playing && NVBehaviour::PLAYER;
}

TrainerBattleZone* RunningTrainerZone() {
  BattleSystem* bs = BattleSystem::Instance();
  // The cast gives nullptr for a wild zone as well as for no zone, so a non-null result means a
  // trainer fight is running.
  return bs ? dynamic_cast<TrainerBattleZone*>(bs->battleZone.get()) : nullptr;
}
}  // namespace

// The touching collider may sit on a child of the avatar, so the search climbs the parents.
Character* EnemyTrainer::AvatarOf(GameObject* go) { return go ? go->GetComponentInParent<Character>(true) : nullptr; }

void EnemyTrainer::PlayVoice(const char* man, const char* woman, int variants) {
  std::string name = isMan ? man : woman;
  // The integer upper bound is exclusive: "LaughMan" with 4 variants becomes LaughMan1 to
  // LaughMan4. With 0 the name is used as it is.
  if (variants > 0) name += std::to_string(Random::Range(1, variants + 1));
  const float pitch = VoicePitch();
  if (SoundManager* s = Sounds()) s->PlayEffect(name, 1, pitch);
}

void EnemyTrainer::Awake() {
  Pnj::Awake();
  _nav = Ref<NavMeshAgent>(GetComponent<NavMeshAgent>());
}

void EnemyTrainer::Start() {
  _initialPos = transform()->position();
  _initalRotation = transform()->rotation();
  _initialSpeed = _nav ? _nav->speed : 0;
  if (PLAYER) {
    Ref<EnemyTrainer> self(this);
    // The player subscribed to is remembered, so OnDestroy removes the listener from that same
    // object even if PLAYER has changed by then.
    _modeSource = PLAYER;
    _modeListener = PLAYER->onGameModeChange.AddListener([self](GameMode m) {
      if (self) self->OnGameModeChange(m);
    });
  }
  if (arenaChampion) {
    Ref<EnemyTrainer> self(this);
    onDefeated.AddListener([self] {
      EnemyTrainer* me = self.get();
      DataManager* dm = DATAMANAGER.get();
      if (me && dm && dm->badgeDataManager) dm->badgeDataManager->SetNbBadges(me->badge);
    });
  }
}

void EnemyTrainer::OnDestroy() {
  if (_modeSource) _modeSource->onGameModeChange.RemoveListener(_modeListener);
  Pnj::OnDestroy();
}

void EnemyTrainer::OnGameModeChange(GameMode m) {
  if (m == GameMode::Free) {
    transform()->SetLocalScale(Vector3::one());
    return;
  }
  // Reached for every mode but Free, so both Trainer and Battle end a chase that is already under
  // way.
  if (_chasing) ResetAggro();
  if (m == GameMode::Battle && RunningTrainerZone()) {
    // Bystanders vanish while a trainer fight runs; the fighting trainer is
    // shrunk too (its zone learns it only once the screen is black) and its
    // placement brings it back to arena size.
    Ref<EnemyTrainer> self(this);
    InvokeCallback(kBystanderDelay, [self] {
      EnemyTrainer* me = self.get();
      if (!me) return;
      TrainerBattleZone* zone = RunningTrainerZone();
      if (!zone || !zone->TrainerEnemyIsMe(me)) me->transform()->SetLocalScale(Vector3::zero());
    });
  }
}

void EnemyTrainer::OnTriggerEnter(Collider* other) {
  Character* avatar = AvatarOf(other ? other->gameObject() : nullptr);
  if (!avatar || !Playing() || PLAYER->currentGameMode() != GameMode::Free) return;
  if (_looser || arenaChampion) return;
  Aggro(avatar);
}

void EnemyTrainer::OnCollisionEnter(const Collision& collision) {
  Character* avatar = AvatarOf(collision.gameObject);
  // The collision's own object is tried first, then the object of the collider that was hit.
  if (!avatar && collision.collider) avatar = AvatarOf(collision.collider->gameObject());
  if (!avatar || _looser || !Playing()) return;
  // An ordinary trainer fights only the avatar it is walking up to; merely bumping into one that
  // has not spotted the avatar starts nothing.
  if (_chasing.get() != avatar && !arenaChampion) return;
  // Behind the home menu or during another fight nothing starts.
  BattleSystem* bs = BattleSystem::Instance();
  if (!bs || bs->state != BattleSystem::State::None) return;
  // Only champions need the mode Free. An ordinary trainer has already switched to Trainer when it
  // touches the avatar, while a champion must not cut in on another trainer's approach.
  if (arenaChampion && PLAYER && PLAYER->currentGameMode() != GameMode::Free) return;
  Challenge(avatar);
}

void EnemyTrainer::Challenge(Character* avatar) {
  // Both positions are saved before the fight is requested, because the arena may move the trainer
  // and the avatar; ResetTrainerInLastPos goes back to the trainer's.
  SetLastPos();
  avatar->SetLastPos();
  if (BattleSystem* bs = BattleSystem::Instance()) bs->StartTrainerBattle(this);
}

void EnemyTrainer::Update() {
  Pnj::Update();
  Character* avatar = _chasing.get();
  if (!avatar || _looser || !PLAYER || PLAYER->currentGameMode() != GameMode::Trainer) {
    // The clock restarts whenever no approach is running, so each chase gets its full 8 seconds.
    _approachTime = 0;
    return;
  }
  _approachTime += Time::deltaTime();
  BattleSystem* bs = BattleSystem::Instance();
  if (_approachTime >= MOST_APPROACH_SECONDS && bs && bs->state == BattleSystem::State::None) {
    Debug::LogWarning("[EnemyTrainer] " + gameObject()->name + " could not reach the avatar: the fight starts");
    Challenge(avatar);
  }
}

void EnemyTrainer::Aggro(Character* c) {
  PlayVoice("TrainerBattleMan", "TrainerBattleWoman", 0);
  if (SoundManager* s = Sounds()) s->PlayEffect("Encounter");
  // The mode changes before _chasing is set. In the other order, this trainer's own
  // OnGameModeChange would see a chase during the switch to Trainer and cancel it at once.
  if (PLAYER) PLAYER->SetCurrentGameMode(GameMode::Trainer);
  _chasing = Ref<Character>(c);
  _approachTime = 0;
  if (fxSpotted) fxSpotted->SetActive(true);
  // The destination is the avatar's position at this moment and is not updated afterwards; the
  // Trainer mode is what keeps the player from walking away.
  GoTo(c->transform()->position(), 1);
  Ref<GameObject> fx = fxSpotted;
  InvokeCallback(kSpottedTime, [fx] {
    if (fx) fx->SetActive(false);
  });
}

void EnemyTrainer::GoTo(Vector3 pos, float speedMultiplier) {
  if (!_nav || !_nav->enabled()) return;
  _nav->isStopped = false;
  _nav->SetDestination(pos);
  _nav->speed *= speedMultiplier;
}

void EnemyTrainer::TpEnemy(Vector3 pos) {
  // The agent is off while the position is written, so that it does not steer the transform during
  // the jump.
  if (_nav) _nav->SetEnabled(false);
  transform()->SetPosition(pos);
  if (_nav) _nav->SetEnabled(true);
}

void EnemyTrainer::SetLastPos() {
  _lastPos = transform()->position();
  _lastRotation = transform()->rotation();
}

void EnemyTrainer::ResetAggro() {
  if (_nav && _nav->enabled()) {
    _nav->SetDestination(transform()->position());
    _nav->isStopped = true;
  }
  _chasing.reset();
  Ref<EnemyTrainer> self(this);
  // Conditions are checked when the delay ends, not when it starts: within those 2 seconds the
  // trainer may have been beaten or placed in the arena, and walking off would then be wrong.
  InvokeCallback(kBackToPostDelay, [self] {
    EnemyTrainer* me = self.get();
    if (!me || me->_looser) return;
    // The fighting trainer stays on its arena marker.
    if (TrainerBattleZone* zone = RunningTrainerZone(); zone && zone->TrainerEnemyIsMe(me)) return;
    me->GoTo(me->_initialPos, 0.5f);
  });
}

void EnemyTrainer::ResetTrainerInInialPos() {
  PlayVoice("LaughMan", "LaughWoman", 4);
  if (_nav) _nav->SetEnabled(false);
  // Stops tweens left from the arena placement, which would otherwise keep moving or scaling the
  // trainer after it is put back.
  DOKill(transform());
  transform()->SetPositionAndRotation(_initialPos, _initalRotation);
  transform()->SetLocalScale(Vector3::one());
  if (_nav) {
    _nav->isStopped = false;
    // GoTo multiplies the agent's speed in place, so the speed recorded in Start is written back
    // for the next approach.
    _nav->speed = _initialSpeed;
  }
  _chasing.reset();
  Ref<NavMeshAgent> nav = _nav;
  InvokeCallback(kAgentBackDelay, [nav] {
    if (nav) nav->SetEnabled(true);
  });
}

void EnemyTrainer::ResetTrainerInLastPos() {
  PlayVoice("ManDefeat", "WomanDefeat", 3);
  DOKill(transform());
  if (_nav) _nav->SetEnabled(false);
  transform()->SetPositionAndRotation(_lastPos, _lastRotation);
  transform()->SetLocalScale(Vector3::one());
  if (_nav) {
    _nav->SetEnabled(true);
    // Unlike the return to the post, the agent stays stopped here: a beaten trainer remains where
    // the fight began.
    _nav->isStopped = true;
  }
  _chasing.reset();
}

std::vector<Ref<Monster>> EnemyTrainer::InvokeMonsters(const std::vector<Ref<GameObject>>& markers) {
  std::vector<Ref<Monster>> out;
  PlayVoice("TrainerLaunchMan", "TrainerLaunchWoman", 2);
  if (_animator) _animator->SetTrigger("Invoke");
  const int loop = DATAMANAGER ? DATAMANAGER->GetLoopNumber() : 0;
  const Vector3 from = transform()->position();
  for (std::size_t i = 0; i < monsters.size(); ++i) {
    // Monster i belongs to marker i. An empty marker leaves out just that monster, so the returned
    // list can be shorter than the team and its indices need not match the markers.
    if (i >= markers.size() || !markers[i]) {
      Debug::LogWarning("[EnemyTrainer] " + gameObject()->name + ": no arena marker for monster " + std::to_string(i) +
                        "; it stays out of the fight");
      continue;
    }
    if (!pfMonsterBase) break;
    const Vector3 at = markers[i]->transform()->position();
    GameObject* body = Instantiate(*pfMonsterBase, at, Quaternion::identity());
    Monster* m = body ? body->GetComponent<Monster>() : nullptr;
    if (!m) continue;
    // On loop 2 a level 12 entry fights at 12 + 90 * 2 = 192; on loop 0 it keeps its level.
    m->InitMonster(monsters[i].monsterID, monsters[i].monsterLvl + kLevelsPerLoop * loop,
                   BaseMonster::MonsterState::Battle);
    // The body stands on its marker from the start but at zero size, so it stays unseen while the
    // icon flies.
    body->transform()->SetLocalScale(Vector3::zero());
    body->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    if (pfLauncherMonsterTrainer) {
      if (GameObject* iconObj = Instantiate(*pfLauncherMonsterTrainer, from, Quaternion::identity()))
        if (auto* icon = iconObj->GetComponent<LauncherMonsterTrainer>()) {
          // The icon is given the monster it carries along with both ends of the flight.
          icon->LaunchMonster(from, at, monsters[i].monsterID, m);
          iconObj->transform()->SetLocalScale(Vector3::zero());
          DOScale(iconObj->transform(), Vector3::one(), kIconGrowTime);
        }
    } else {
      // Without an icon prefab nothing is launched, so the body grows to arena size by itself.
      DOScale(body->transform(), ABattleZone::SCALE_BATTLE, kIconGrowTime);
    }
    out.emplace_back(m);
  }
  return out;
}

}  // namespace cf
