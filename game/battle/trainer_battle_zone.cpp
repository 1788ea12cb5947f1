/*
 * Stages a trainer fight from the first fade to the win or loss. SetUpArena places both sides
 * behind a black screen, LaunchCinematic brings in the trainer's monsters, and StartBattle frees
 * everyone and listens for deaths. DeadMonster then decides after each death whether the fight is
 * over. WinBattle restores the world behind a second black screen, while ResetBattleZoneIfLoose
 * clears up after a loss. The steps are chained through delayed callbacks and share _enemyTrainer
 * and _monsterEnemies.
 */
#include "game/battle/trainer_battle_zone.h"

#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/render/virtual_camera.h"
#include "engine/tween/tweens.h"
#include "game/battle/battle_system.h"
#include "game/battle/combat_character.h"
#include "game/battle/enemy_trainer.h"
#include "game/battle/menu_battle.h"
#include "game/framework/a_game.h"
#include "game/monsters/monster.h"
#include "game/monsters/text_xp_effect.h"
#include "game/services/nv_manager.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

namespace {
using State = BaseMonster::MonsterState;
constexpr Vector3 kGone{0.001f, 0.001f, 0.001f};

Character* Avatar() { return NVBehaviour::PLAYER ? NVBehaviour::PLAYER->character.get() : nullptr; }

MenuBattle* BattleMenu() { return MenuBattle::current.get(); }

Vector3 MarkerPosition(const Ref<GameObject>& marker, const Transform* fallback) {
  return marker ? marker->transform()->position() : fallback->position();
}
}  // namespace

void TrainerBattleZone::OnDisable() {
  // Disabling the zone forgets the trainer, so steps that need it must run before that.
  _enemyTrainer.reset();
  ABattleZone::OnDisable();
}

void TrainerBattleZone::SetUpArena(EnemyTrainer* enemy) {
  ABattleZone::SetupArena();
  // The team stops where it stands while the screen darkens, waiting for its foes.
  for (const Ref<Monster>& m : monsterAllies())
    if (m) {
      m->ChangeStateMonster(State::Battle);
      m->isWaiting = true;
    }
  Ref<TrainerBattleZone> self(this);
  Ref<EnemyTrainer> trainer(enemy);
  // The placing waits until the screen is fully black, so nobody is seen jumping to their marker.
  FadeBlack(1, FADE_TIME, [self, trainer] {
    TrainerBattleZone* zone = self.get();
    if (!zone) return;
    // Stored before anything else because LaunchCinematic reads it later; with no trainer it stops
    // there and no battle starts.
    zone->_enemyTrainer = trainer;
    if (zone->vcam) zone->vcam->gameObject()->SetActive(true);
    zone->SetPosPlayer();
    zone->SetPosAlly(zone->monsterAllies());
    if (trainer) zone->SetPosEnemy(trainer.get());
    // Black is held for a while after the placing, and the cinematic starts only once the second
    // fade has ended, in full view.
    zone->InvokeCallback(BLACK_HOLD, [self] {
      FadeBlack(0, FADE_TIME, [self] {
        if (TrainerBattleZone* z = self.get()) z->LaunchCinematic();
      });
    });
  });
}

void TrainerBattleZone::SetPosPlayer() {
  Character* avatar = Avatar();
  CF_FAIL_NULL(avatar);
  // A tween still moving the avatar would drag it off its marker after the teleport.
  DOKill(avatar->transform());
  const Vector3 place = MarkerPosition(tPlayerPos, transform());
  avatar->TpCharacter(place);
  MoveToPlace(
      avatar->gameObject(), place, Vector3::zero(), [] {}, PLACE_TIME);
}

void TrainerBattleZone::SetPosAlly(std::vector<Ref<Monster>>& monsters) {
  for (std::size_t i = 0; i < monsters.size(); ++i) {
    Monster* m = monsters[i].get();
    if (!m) continue;
    // Places are matched by index: with five monsters and three markers, those at 3 and 4 are
    // hidden. An unset marker hides its monster too.
    if (i >= tMonsterAllyPos.size() || !tMonsterAllyPos[i]) {
      // More team monsters than places: this one sits the fight out, hidden.
      m->gameObject()->SetActive(false);
      continue;
    }
    DOKill(m->transform());
    m->ChangeStateMonster(State::Battle);
    m->isWaiting = true;
    const Vector3 place = tMonsterAllyPos[i]->transform()->position();
    m->TpMonster(place);
    MoveToPlace(
        m->gameObject(), place, Vector3::zero(), [] {}, PLACE_TIME);
  }
}

void TrainerBattleZone::SetPosEnemy(EnemyTrainer* enemy) {
  if (NavMeshAgent* nav = enemy->navMeshAgent()) nav->velocity = Vector3::zero();
  DOKill(enemy->transform());
  const Vector3 place = MarkerPosition(tEnemyPos, transform());
  enemy->TpEnemy(place);
  // The agent is stopped only if it is enabled, as stopping applies to an active agent.
  if (NavMeshAgent* nav = enemy->navMeshAgent(); nav && nav->enabled()) nav->isStopped = true;
  // The trainer gets 180 degrees on y where the team gets zero, so the two sides face each other.
  MoveToPlace(
      enemy->gameObject(), place, Vector3(0, 180, 0), [] {}, PLACE_TIME);
}

void TrainerBattleZone::LaunchCinematic() {
  EnemyTrainer* trainer = _enemyTrainer.get();
  CF_FAIL_NULL(trainer);
  if (Animator* anim = trainer->animator()) anim->SetTrigger("Start");
  // This list decides the win: DeadMonster looks up enemies in it and SendEnemiesAway adds up
  // their levels.
  _monsterEnemies = trainer->InvokeMonsters(tMonsterEnemyPos);
  InvokeCallback(START_DELAY, [this] { StartBattle(); });
}

// Ends the waiting set in SetUpArena and SetPosAlly. Deaths are subscribed only here, and
// ResetBattleZone drops the subscriptions after a win.
void TrainerBattleZone::StartBattle() {
  if (MenuBattle* menu = BattleMenu()) menu->Display();
  for (const Ref<Monster>& a : monsterAllies())
    if (a) {
      a->isWaiting = false;
      SubscribeDeath(a.get());
    }
  for (const Ref<Monster>& e : _monsterEnemies)
    if (e) {
      e->isWaiting = false;
      SubscribeDeath(e.get());
    }
}

// Shrinks the dead monster away, then checks whether its side has anyone left. A monster belonging
// to neither side is ignored.
void TrainerBattleZone::DeadMonster(Monster* m) {
  if (!m) return;
  bool enemy = false;
  for (const Ref<Monster>& e : _monsterEnemies) enemy = enemy || e.get() == m;
  const bool ally = IsAlly(m);
  if (!ally && !enemy) return;
  // The body can be destroyed before the shrink ends, so the callback holds a reference it can
  // test.
  Ref<GameObject> body(m->gameObject());
  DOScale(m->transform(), kGone, DEAD_TIME).OnComplete([body] {
    if (body) body->SetActive(false);
  });
  m->ChangeStateMonster(State::none);
  EnemyTrainer* trainer = _enemyTrainer.get();
  // A fight already lost or won stays so: the other side's last death is harmless.
  const bool lost = PLAYER && PLAYER->currentGameMode() == GameMode::Loose;
  if (ally) {
    // An empty enemy list means there is no fight to lose. With two allies, the first death leaves
    // one alive and changes nothing; the second loses.
    if (_nbMonsterAllyIsAlive() <= 0 && !_monsterEnemies.empty() && !lost && trainer && !trainer->looser())
      LooseBattle();
    return;
  }
  if (_nbMonsterEnemiesIsAlive() <= 0 && !monsterAllies().empty() && trainer && !trainer->looser() && !lost)
    WinBattle();
}

void TrainerBattleZone::WinBattle() {
  EnemyTrainer* trainer = _enemyTrainer.get();
  CF_FAIL_NULL(trainer);
  // Set at once rather than after the fade: DeadMonster tests it, so an ally dying while the
  // screen darkens cannot turn the win into a loss, nor can the win run twice.
  trainer->SetLooser(true);
  Ref<TrainerBattleZone> self(this);
  FadeBlack(1, FADE_TIME, [self] {
    TrainerBattleZone* zone = self.get();
    if (!zone) return;
    if (zone->vcam) zone->vcam->gameObject()->SetActive(false);
    Character* avatar = Avatar();
    // The avatar goes back first, because the team's spot below is computed from its new position.
    if (avatar) avatar->ResetCharacterToLastPos();
    if (EnemyTrainer* t = zone->_enemyTrainer.get()) t->ResetTrainerInLastPos();
    zone->ResetBattleZone();
    if (avatar) {
      const Vector3 behind = avatar->transform()->position() + Vector3(0, 0, -TEAM_BEHIND);
      for (const Ref<Monster>& m : zone->monsterAllies())
        if (m) m->TpMonster(behind);
    }
    zone->InvokeCallback(BLACK_HOLD, [self] {
      FadeBlack(0, FADE_TIME, [self] {
        HideBlack();
        TrainerBattleZone* z = self.get();
        if (!z) return;
        // A separate reference, since _enemyTrainer is reset as soon as the zone is disabled.
        Ref<EnemyTrainer> beaten = z->_enemyTrainer;
        if (beaten) beaten->onDefeated.Invoke();
        if (BattleSystem* bs = BattleSystem::Instance()) bs->EndBattle();
        // Comes last because it triggers OnDisable, which clears the fight's trainer.
        z->gameObject()->SetActive(false);
      });
    });
  });
  // These calls run right away, while the fade above has only begun; the clearing up follows in
  // its callbacks.
  if (NVManager* nv = NVManager::instance.get()) nv->OnGameFinished(true, 0);
  if (AGAME) AGAME->Win();
  if (MenuBattle* menu = BattleMenu()) menu->Hide();
}

// The order matters. Unsubscribing first keeps the enemies' removal from reaching DeadMonster, the
// levels are summed before the experience is shared out, and saving last includes what was gained.
void TrainerBattleZone::ResetBattleZone() {
  UnsubscribeDeaths();
  const int X = SendEnemiesAway();
  RegrowTeam(X);
  GiveStorageXp(X);
  RegrowAvatar();
  if (PLAYER) PLAYER->SaveMonster();
}

// Returns the sum of the enemies' levels, dead ones included: levels 4 and 6 give 10. The list is
// emptied, so a second call would return 0.
int TrainerBattleZone::SendEnemiesAway() {
  int X = 0;
  for (const Ref<Monster>& e : _monsterEnemies)
    if (e) {
      X += e->lvl();
      Destroy(e->gameObject());
    }
  _monsterEnemies.clear();
  return X;
}

// The team grows back to full size, gains the trainer's levels in experience and follows again.
void TrainerBattleZone::RegrowTeam(int X) {
  // Every follower grows back here, not only the first three.
  RegrowAllies(monsterAllies().size(), [&](Monster* m) {
    m->GainXp(X);
    if (_fxGainXp)
      if (GameObject* fx = Instantiate(*_fxGainXp, m->transform()))
        if (auto* text = fx->GetComponent<TextXpEffect>()) text->LaunchEffect(X, XP_TEXT_DELAY);
  });
}

void TrainerBattleZone::RegrowAvatar() {
  if (Character* avatar = Avatar()) {
    // An aim still open at the end of the fight is cancelled with it.
    if (auto* thrower = avatar->GetComponent<CombatCharacter>()) thrower->ResetPred();
    DOScale(avatar->transform(), Vector3::one(), REGROW_TIME);
  }
}

// After a loss no experience is given and the trainer is not marked as beaten. It returns to its
// initial position, not to the last one as after a win.
void TrainerBattleZone::ResetBattleZoneIfLoose() {
  ABattleZone::ResetBattleZoneIfLoose();
  for (const Ref<Monster>& e : _monsterEnemies)
    if (e) Destroy(e->gameObject());
  _monsterEnemies.clear();
  if (vcam) vcam->gameObject()->SetActive(false);
  if (MenuBattle* menu = BattleMenu()) menu->Hide();
  if (EnemyTrainer* t = _enemyTrainer.get()) t->ResetTrainerInInialPos();
}

}  // namespace cf
