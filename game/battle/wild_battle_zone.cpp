#include "game/battle/wild_battle_zone.h"

#include <string>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/render/virtual_camera.h"
#include "engine/tween/tweens.h"
#include "game/battle/battle_system.h"
#include "game/battle/capture_bar.h"
#include "game/battle/menu_battle.h"
#include "game/framework/game.h"
#include "game/framework/menus.h"
#include "game/monsters/monster.h"
#include "game/monsters/text_xp_effect.h"
#include "game/services/nv_manager.h"
#include "game/services/sound_manager.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

namespace {
using State = BaseMonster::MonsterState;

constexpr float kKnockDownTime = 0.5f;
constexpr float kKnockDownHeight = 0.4f;
constexpr float kKnockDownSlide = 0.5f;
// From the end of the tip-over to the capture phase.
constexpr float kKnockDownRest = 1.5f;
constexpr float kRegrowTime = 1.0f;
constexpr Vector3 kGone{0.001f, 0.001f, 0.001f};

void Cry(const Monster* m) {
  if (SoundManager* s = Sounds()) s->PlayEffect("Monster" + std::to_string(m->id()), 1, Random::Range(1.0f, 1.2f));
}

Character* Avatar() { return NVBehaviour::PLAYER ? NVBehaviour::PLAYER->character.get() : nullptr; }

Vector3 ChildPosition(const GameObject* holder, int index) {
  if (!holder || index >= holder->transform()->childCount()) return holder ? holder->transform()->position() : Vector3();
  return holder->transform()->GetChild(index)->position();
}
}  // namespace

Monster* WildBattleZone::enemy() const { return _monsterEnemies.empty() ? nullptr : _monsterEnemies[0].get(); }

void WildBattleZone::SetupArena(Monster* monster) {
  ABattleZone::SetupArena();
  _monsterEnemies.emplace_back(monster);
  if (_vcam) _vcam->gameObject()->SetActive(true);
  SetPosPlayer();
  SetPosAlly(monsterAllies());
  if (monster) SetPosEnemy(monster);
  InvokeCallback(START_DELAY, [this] { StartBattle(); });
}

void WildBattleZone::SetPosPlayer() {
  Character* avatar = Avatar();
  if (!avatar) return;
  if (NavMeshAgent* nav = avatar->nav(); nav && nav->enabled()) nav->isStopped = true;
  // A regrowth left over from the last fight would fight the shrink.
  DOKill(avatar->transform());
  const Vector3 place = _playerPos ? _playerPos->transform()->position() : transform()->position();
  MoveToPlace(avatar->gameObject(), place, Vector3::zero(), INIT_TIME);
}

void WildBattleZone::SetPosAlly(std::vector<Ref<Monster>>& monsters) {
  const int n = static_cast<int>(monsters.size());
  const int markers = _allySpawn ? _allySpawn->transform()->childCount() : 0;
  for (int i = 0; i < n; ++i) {
    Monster* m = monsters[static_cast<std::size_t>(i)].get();
    if (!m) continue;
    int marker = i;
    if (n == 1) marker = 1;
    if (n == 2) marker = i == 0 ? 0 : 2;
    if (marker >= markers) {
      // More followers than places: this one sits the fight out, hidden.
      m->gameObject()->SetActive(false);
      continue;
    }
    DOKill(m->transform());
    m->ChangeStateMonster(State::Battle);
    m->isWaiting = true;
    SubscribeDeath(m);
    MoveToPlace(m->gameObject(), ChildPosition(_allySpawn.get(), marker), Vector3::zero(), INIT_TIME);
  }
}

void WildBattleZone::SetPosEnemy(Monster* e) {
  DOKill(e->transform());
  e->ChangeStateMonster(State::Battle);
  e->isWaiting = true;
  e->IncressStatWildMonster();
  SubscribeDeath(e);
  MoveToPlace(e->gameObject(), ChildPosition(_enemySpawn.get(), 1), ROTATION_ENEMY, SCALE_ENEMY, INIT_TIME);
}

void WildBattleZone::StartBattle() {
  for (const Ref<Monster>& e : _monsterEnemies)
    if (e) Cry(e.get());
  for (const Ref<Monster>& a : monsterAllies()) {
    if (!a) continue;
    Ref<Monster> ally = a;
    InvokeCallback(ALLY_CRY_DELAY, [ally] {
      if (ally) Cry(ally.get());
    });
  }
  Game* game = GAME.get();
  if (game && game->menuGame && game->menuGame->menuBattle) game->menuGame->menuBattle->Display();
  for (const Ref<Monster>& a : monsterAllies())
    if (a) a->isWaiting = false;
  for (const Ref<Monster>& e : _monsterEnemies)
    if (e) e->isWaiting = false;
  // Defeat is otherwise noticed when an ally dies: with no living ally to start
  // with (an empty team) the fight would never end.
  Monster* e = enemy();
  const bool alreadyLost = PLAYER && PLAYER->currentGameMode() == GameMode::Loose;
  if (_nbMonsterAllyIsAlive() <= 0 && e && e->currentState() != State::none && !alreadyLost) LooseBattle();
}

void WildBattleZone::DeadMonster(Monster* m) {
  if (!m) return;
  Monster* e = enemy();
  const bool alreadyLost = PLAYER && PLAYER->currentGameMode() == GameMode::Loose;
  if (IsAlly(m)) {
    Ref<GameObject> body(m->gameObject());
    DOScale(m->transform(), kGone, DEAD_TIME).OnComplete([body] {
      if (body) body->SetActive(false);
    });
    m->ChangeStateMonster(State::none);
    // A team wiped out after the enemy fell does not lose the fight; a late
    // hit on the last ally must not lose it twice.
    if (_nbMonsterAllyIsAlive() <= 0 && e && e->currentState() != State::none && !alreadyLost) LooseBattle();
    return;
  }
  // The enemy reports a death on every hit taken at 0 or below: once is enough.
  // A lost fight stays lost: the win's close must not run beside the lose screen.
  if (m == e && e->currentState() != State::none && !alreadyLost) KnockDown(e);
}

void WildBattleZone::KnockDown(Monster* m) {
  m->ChangeStateMonster(State::none);
  Transform* model = m->visuel() ? m->visuel()->transform() : nullptr;
  DOMoveZ(m->transform(), m->transform()->position().z + kKnockDownSlide, kKnockDownTime);
  if (!model) {
    Ref<Monster> beaten(m);
    InvokeCallback(kKnockDownTime + kKnockDownRest, [this, beaten] {
      if (beaten) CaptureOrNot(beaten.get());
    });
    return;
  }
  DOMoveY(model, kKnockDownHeight, kKnockDownTime);
  const Vector3 e = model->eulerAngles();
  Ref<WildBattleZone> self(this);
  Ref<Monster> beaten(m);
  Ref<Transform> visual(model);
  // It tips over backwards, rests, gets up, and the capture phase begins.
  DORotate(model, {e.x - 90, e.y, e.z}, kKnockDownTime).OnComplete([self, beaten, visual] {
    WildBattleZone* zone = self.get();
    if (!zone || !zone->gameObject()->activeInHierarchy()) return;
    zone->InvokeCallback(kKnockDownRest, [self, beaten, visual] {
      if (Transform* v = visual.get()) {
        DOMoveY(v, 0, kKnockDownTime);
        DOLocalRotate(v, Vector3::zero(), kKnockDownTime);
      }
      if (WildBattleZone* z = self.get(); z && beaten) z->CaptureOrNot(beaten.get());
    });
  });
}

void WildBattleZone::CloseMenuBattle() {
  Game* game = GAME.get();
  if (game && game->menuGame && game->menuGame->menuBattle) game->menuGame->menuBattle->Hide();
}

void WildBattleZone::CaptureOrNot(Monster*) {
  CloseMenuBattle();
  CloseBattle();
}

void WildBattleZone::ResetBattleZoneIfLoose() {
  ABattleZone::ResetBattleZoneIfLoose();
  if (GameObject* cam = _captureCam.get()) DestroyImmediate(cam);
  _captureCam.reset();
  if (_vcam) _vcam->gameObject()->SetActive(false);
  _captureBar.reset();
  if (Monster* e = enemy()) {
    e->DeleteStunFX();
    e->DeadMonsterWithDestroy();
    _monsterEnemies[0].reset();
  }
}

void WildBattleZone::CloseBattle() {
  if (SoundManager* s = Sounds()) s->PlayEffect("Win");
  if (Monster* e = enemy()) {
    e->DeleteStunFX();
    e->DeadMonsterWithDestroy();
  }
  ResetBattleZone(false);
  CloseMenuBattle();
}

void WildBattleZone::ResetBattleZone(bool win) {
  Monster* e = enemy();
  const int L = e ? e->lvl() : 0;
  UnsubscribeDeaths();
  NVManager* nv = NVManager::instance.get();
  if (win && nv) nv->OnGameFinished(true, 0);
  if (GameObject* cam = _captureCam.get()) DestroyImmediate(cam);
  _captureCam.reset();
  Character* avatar = Avatar();
  if (avatar) avatar->StopNav();
  _captureBar.reset();

  std::vector<Ref<Monster>>& allies = monsterAllies();
  for (std::size_t i = 0; i < allies.size(); ++i) {
    Monster* m = allies[i].get();
    if (!m) continue;
    DOKill(m->transform());
    m->gameObject()->SetActive(true);
    if (i <= 2) DOScale(m->transform(), Vector3::one(), kRegrowTime);
    if (m != e) {
      m->GainXp(L);
      if (_fxGainXp)
        if (GameObject* fx = Instantiate(*_fxGainXp, m->transform()))
          if (auto* text = fx->GetComponent<TextXpEffect>()) text->LaunchEffect(L);
    }
    m->ResetBattleMonster();
    m->ChangeStateMonster(State::Follow);
  }

  // The monsters in storage exist only as records: the same experience, by arithmetic.
  if (PLAYER) {
    std::vector<DataMonster>& roster = PLAYER->dataMonster();
    for (std::size_t i = Player::MAX_SIZE_TEAM; i < roster.size(); ++i) {
      roster[i].monsterExperience += static_cast<float>(L);
      roster[i].UseXpForLevels();
    }
  }

  if (avatar) {
    DOScale(avatar->transform(), Vector3::one(), kRegrowTime).OnComplete([] {
      // A fight that began meanwhile keeps its mode.
      BattleSystem* bs = BattleSystem::Instance();
      if (NVBehaviour::PLAYER && (!bs || bs->state == BattleSystem::State::None))
        NVBehaviour::PLAYER->SetCurrentGameMode(GameMode::Free);
    });
  }

  if (e && win && PLAYER) {
    e->DeleteStunFX();
    DOKill(e->transform());
    if (allies.size() < static_cast<std::size_t>(Player::MAX_SIZE_TEAM)) {
      PLAYER->TryToAddMonster(e);
      DOScale(e->transform(), Vector3::one(), kRegrowTime);
      e->ResetBattleMonster();
      e->ChangeStateMonster(State::Follow);
      if (GAME) e->transform()->SetParent(GAME->transform(), true);
    } else {
      // Storage keeps only the record; the monster's object goes.
      PLAYER->TryToAddMonster(e);
    }
    _monsterEnemies[0].reset();
  }

  if (BattleSystem* bs = BattleSystem::Instance()) bs->EndBattle();
  if (PLAYER) PLAYER->SaveMonster();
  gameObject()->SetActive(false);
  if (GAME) GAME->Win();
}

}  // namespace cf
