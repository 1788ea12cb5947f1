#include "game/battle/wild_battle_zone.h"

#include <string>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/render/virtual_camera.h"
#include "engine/tween/tweens.h"
#include "game/battle/battle_system.h"
#include "engine/render/camera.h"
#include "engine/ui/slider.h"
#include "game/battle/launch_berry.h"
#include "game/battle/menu_battle.h"
#include "game/battle/menu_capture.h"
#include "game/framework/data_manager.h"
#include "game/framework/inventory_items.h"
#include "game/monsters/capture_bar.h"
#include "game/monsters/pick_up_monster.h"
#include "game/services/ads_manager.h"
#include "game/world/ui_joystick.h"
#include "game/framework/a_game.h"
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
constexpr Vector3 kGone{0.001f, 0.001f, 0.001f};

// Fighters greet and a catch cries a little higher than a beaten monster.
void Cry(Monster* m) { m->Shout(Random::Range(1.0f, 1.2f)); }

Character* Avatar() { return NVBehaviour::PLAYER ? NVBehaviour::PLAYER->character.get() : nullptr; }

MenuCapture* CaptureMenu() { return MenuCapture::current.get(); }

Vector3 ChildPosition(const GameObject* holder, int index) {
  if (!holder || index >= holder->transform()->childCount())
    return holder ? holder->transform()->position() : Vector3();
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
  CF_FAIL_NULL(avatar);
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
  if (MenuBattle::current) MenuBattle::current->Display();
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
  if (MenuBattle::current) MenuBattle::current->Hide();
}

CaptureCounts& WildBattleZone::counts() { return PerWorld<CaptureCounts>(); }

void WildBattleZone::Awake() {
  ABattleZone::Awake();
  UiJoystick* stick = UiJoystick::current.get();
  CF_FAIL_NULL(stick);
  _joystickOwner = Ref<GameObject>(stick->gameObject());
  Ref<WildBattleZone> self(this);
  _moveListener = stick->onMove.AddListener([self](Vector2, UiJoystick::e_Action action) {
    WildBattleZone* z = self.get();
    if (!z || action != UiJoystick::e_Action::BEGAN || !AGAME || AGAME->state() != AGame::States::Playing) return;
    if (z->_captureMode && !z->_monsterEnemies.empty()) z->Capture();
  });
}

void WildBattleZone::OnDestroy() {
  if (GameObject* owner = _joystickOwner.get())
    if (auto* stick = owner->GetComponent<UiJoystick>()) stick->onMove.RemoveListener(_moveListener);
  ABattleZone::OnDestroy();
}

bool WildBattleZone::HasAlreadyMonster() const {
  Monster* e = enemy();
  if (!e || !PLAYER) return false;
  for (const DataMonster& d : PLAYER->dataMonster())
    if (d.monsterID == e->id()) return true;
  return false;
}

void WildBattleZone::OfferBerry() {
  MenuCapture* menu = CaptureMenu();
  CF_FAIL_NULL(menu);
  Ref<Monster> target(enemy());
  menu->ShowBaieCapture([target] {
    ++counts().berriesThrown;
    if (target && LaunchBerry::Instance()) LaunchBerry::Instance()->LaunchB(target->transform()->position());
  });
}

void WildBattleZone::CaptureOrNot(Monster* m) {
  CloseMenuBattle();
  if (!m || m != enemy()) return;
  if (HasAlreadyMonster()) {
    CloseBattle();
    return;
  }
  MenuCapture* menu = CaptureMenu();
  if (menu) menu->Display();
  OfferBerry();
  if (_captureCam) return;
  m->ChangeStateMonster(State::Capture);
  if (_prefCaptureCam)
    _captureCam =
        Ref<GameObject>(Instantiate(*_prefCaptureCam, m->transform()->position(), Quaternion::identity(), transform()));
  _captureMode = true;
  _captureBar = Ref<CaptureBar>(m->GetComponentInChildren<CaptureBar>(false));
  ++counts().tried;
  // The team steps aside so the stunned monster has the stage.
  std::vector<Ref<Monster>>& allies = monsterAllies();
  const std::size_t n = std::min<std::size_t>(allies.size(), Player::MAX_SIZE_TEAM);
  for (std::size_t i = 0; i < n; ++i)
    if (Monster* a = allies[i].get(); a && a->gameObject()->activeInHierarchy()) a->DeadMonster();
}

void WildBattleZone::Capture() {
  // One tap, one judgement: the closing frames never see a second.
  if (!_captureMode || !_captureBar) return;
  if (MenuCapture* menu = CaptureMenu()) menu->HideButtonBaie();
  _captureMode = false;
  _captureBar->StopMove();
  TransitionCapture(_captureBar->WinOrNot());
}

void WildBattleZone::TransitionCapture(bool succes) {
  Monster* e = enemy();
  CF_FAIL_NULL(e);
  SoundManager* sounds = Sounds();
  if (!succes) {
    if (sounds) sounds->PlayEffect("Fail");
    if (MenuCapture* menu = CaptureMenu()) {
      Ref<WildBattleZone> self(this);
      menu->InitButton(
          [self] {
            if (self) self->NewChanceCapture();
          },
          [self] {
            if (self) self->CloseBattle();
          });
    }
    return;
  }
  ++counts().made;
  _capturePending = true;
  if (sounds) sounds->PlayEffect("Captured");
  Cry(e);
  if (CaptureBar* bar = e->GetComponentInChildren<CaptureBar>(true)) bar->gameObject()->SetActive(false);
  if (_fxGoodCapture) Instantiate(*_fxGoodCapture, e->transform()->position(), Quaternion::Euler(-90, 0, 0));
  e->DeleteStunFX();
  const Vector3 eye =
      CAM && CAM->nvCamera ? CAM->nvCamera->transform()->position() : e->transform()->position() + Vector3::back();
  Ref<WildBattleZone> self(this);
  Ref<Monster> captured(e);
  DOLookAt(e->transform(), eye, 0.2f).OnComplete([self, captured] {
    Monster* m = captured.get();
    if (!m) return;
    DOJump(m->transform(), m->transform()->position() + Vector3::up() * 0.15f, 1.0f, 4, CAPTURE_JUMP_TIME)
        .SetEase(Ease::Linear)
        .OnComplete([self] {
          WildBattleZone* z = self.get();
          if (!z || !z->_capturePending) return;
          z->ResetBattleZone(true);
          if (SoundManager* s = Sounds()) s->PlayEffect("Win");
        });
  });
}

void WildBattleZone::NewChanceCapture() {
  CF_FAIL_NULL(_captureBar);
  NVManager* nv = NVManager::instance.get();
  AdsManager* ads = nv ? nv->adsManager.get() : nullptr;
  Ref<WildBattleZone> self(this);
  auto answer = [self](bool earned) {
    WildBattleZone* z = self.get();
    // The fight may have closed while the ad showed.
    if (!z || !z->_captureBar) return;
    if (earned) {
      ++counts().secondChances;
      z->_captureBar->ResetBar();
      z->OfferBerry();
      z->InvokeCallback(0.5f, [self] {
        if (self && self->_captureBar) self->_captureMode = true;
      });
      return;
    }
    if (MenuCapture* menu = CaptureMenu())
      menu->InitButton(
          [self] {
            if (self) self->NewChanceCapture();
          },
          [self] {
            if (self) self->CloseBattle();
          });
  };
  if (ads)
    ads->ShowRewarded(answer);
  else
    answer(false);
}

void WildBattleZone::BaieCapture() {
  if (_captureBar) _captureBar->FullCapture();
}

void WildBattleZone::KeepCapturedRecord() {
  Monster* e = enemy();
  if (!_capturePending || !e || !PLAYER) return;
  _capturePending = false;
  // Record only: the live monster is the zone's to send away.
  PLAYER->TryToAddMonster(e->id(), e->lvl(), e->isSuperEvolve());
}

void WildBattleZone::OnApplicationQuit() {
  ABattleZone::OnApplicationQuit();
  KeepCapturedRecord();
}

void WildBattleZone::MaybeDropBerry() {
  if (Random::value() >= BERRY_REWARD_CHANCE) return;
  DataManager* dm = DATAMANAGER.get();
  InventoryItems* items = dm ? dm->inventoryItems.get() : nullptr;
  CF_FAIL_NULL(items);
  // A damaged negative count starts again from nothing rather than swallow the gift.
  items->SetItemCount(MenuCapture::KEY_BAIE, std::max(0, items->GetItemCount(MenuCapture::KEY_BAIE)) + 1);
  ++counts().berriesFound;
}

void WildBattleZone::ResetBattleZoneIfLoose() {
  ABattleZone::ResetBattleZoneIfLoose();
  if (GameObject* cam = _captureCam.get()) DestroyImmediate(cam);
  _captureCam.reset();
  if (_vcam) _vcam->gameObject()->SetActive(false);
  _captureBar.reset();
  _captureMode = false;
  _capturePending = false;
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
  Character* avatar = Avatar();
  LeaveCapture(win, avatar);
  RegrowTeam(e, L);
  GiveStorageXp(L);

  if (avatar) {
    DOScale(avatar->transform(), Vector3::one(), REGROW_TIME).OnComplete([] {
      // A fight that began meanwhile keeps its mode, and so does a menu opened
      // meanwhile (the team menu would otherwise sit over free play).
      BattleSystem* bs = BattleSystem::Instance();
      Player* p = NVBehaviour::PLAYER.get();
      if (p && (!bs || bs->state == BattleSystem::State::None) && p->currentGameMode() != GameMode::Menu)
        p->SetCurrentGameMode(GameMode::Free);
    });
  }

  if (e && win && PLAYER) KeepCaughtMonster(e);
  MaybeDropBerry();
  FinishReset();
}

// The fight's listeners and the capture's camera and bar go; the avatar stops.
void WildBattleZone::LeaveCapture(bool win, Character* avatar) {
  UnsubscribeDeaths();
  _captureMode = false;
  NVManager* nv = NVManager::instance.get();
  if (win && nv) nv->OnGameFinished(true, 0);
  if (GameObject* cam = _captureCam.get()) DestroyImmediate(cam);
  _captureCam.reset();
  if (avatar) avatar->StopNav();
  _captureBar.reset();
}

// The team grows back to full size and follows again; all but the caught
// monster gain the enemy's level in experience.
void WildBattleZone::RegrowTeam(Monster* e, int xp) {
  RegrowAllies(3, [&](Monster* m) {
    if (m == e) return;
    m->GainXp(xp);
    if (_fxGainXp)
      if (GameObject* fx = Instantiate(*_fxGainXp, m->transform()))
        if (auto* text = fx->GetComponent<TextXpEffect>()) text->LaunchEffect(xp);
  });
}

// A caught monster joins the walking team while there is room, else storage.
void WildBattleZone::KeepCaughtMonster(Monster* e) {
  _capturePending = false;
  e->DeleteStunFX();
  DOKill(e->transform());
  if (monsterAllies().size() < static_cast<std::size_t>(Player::MAX_SIZE_TEAM)) {
    PLAYER->TryToAddMonster(e);
    DOScale(e->transform(), Vector3::one(), REGROW_TIME);
    e->ResetBattleMonster();
    e->ChangeStateMonster(State::Follow);
    if (AGAME) e->transform()->SetParent(AGAME->transform(), true);
  } else {
    // Storage keeps only the record, saved here before anything can be
    // cut short; the monster itself stays ours to shrink, and once it is
    // gone its icon flies to the inventory.
    const int id = e->id();
    PLAYER->TryToAddMonster(id, e->lvl(), e->isSuperEvolve());
    e->DeadMonsterWithDestroy([id] {
      Character* a = Avatar();
      if (PickUpMonster* pick = PickUpMonster::Instance(); pick && a)
        pick->LaunchPickUp(a->transform()->position(), id);
    });
  }
  _monsterEnemies[0].reset();
}

// The battle ends, the roster is saved and the win screen shows.
void WildBattleZone::FinishReset() {
  if (BattleSystem* bs = BattleSystem::Instance()) bs->EndBattle();
  if (PLAYER) PLAYER->SaveMonster();
  gameObject()->SetActive(false);
  if (AGAME) AGAME->Win();
}

}  // namespace cf
