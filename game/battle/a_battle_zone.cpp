/*
 * Common ground for battle arenas: it finds targets, listens for monster deaths, places objects
 * with tweens and leads the player out of a lost battle. SetupArena clears the previous battle's
 * listeners and enemies and takes the allies from the player's character. On defeat, LooseBattle
 * hands the game a retry callback; OnLoseRetry then fades to black, resets the team, teleports it
 * with the avatar and fades back before ending the battle. Delayed callbacks hold a Ref to the
 * zone and check it before use, since the zone may be destroyed first.
 */
#include "game/battle/a_battle_zone.h"

#include <limits>

#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "game/battle/battle_system.h"
#include "game/battle/combat_character.h"
#include "game/battle/menu_battle.h"
#include "game/framework/a_game.h"
#include "game/framework/ui_tweens.h"
#include "game/monsters/monster.h"
#include "game/services/nv_manager.h"
#include "game/services/sound_manager.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

namespace {
constexpr float kFadeTime = 0.5f;
// After the screen is black: the avatar's teleport, then the fade back.
constexpr float kTeleportDelay = 0.1f;
// Counted from the same moment as kTeleportDelay, not after it: the teleport comes at 0.1, the
// fade starts at 0.7 and ends at 1.2.
constexpr float kFadeBackDelay = 0.7f;

Image* BlackTransition() { return ABattleZone::blackTransition.get(); }

// Shown over everything else on the in-game screen: panels added after it
// (the battle menu, later sub-menus) must not show through the black.
void ShowBlack(Image* black) {
  black->transform()->SetAsLastSibling();
  black->gameObject()->SetActive(true);
}
}  // namespace

// Without an owner this returns an emptied placeholder, so callers can loop without a null check,
// but whatever they add to it is gone at the next call.
std::vector<Ref<Monster>>& ABattleZone::monsterAllies() {
  if (Character* c = _alliesOwner.get()) return c->allyMonster();
  _noAllies.clear();
  return _noAllies;
}

// Uses the same test as GetTarget (present, pv above 0), so 0 here means an enemy finds no target.
int ABattleZone::_nbMonsterAllyIsAlive() {
  int n = 0;
  for (const Ref<Monster>& m : monsterAllies())
    if (m && m->pv() > 0) ++n;
  return n;
}

int ABattleZone::_nbMonsterEnemiesIsAlive() const {
  int n = 0;
  for (const Ref<Monster>& m : _monsterEnemies)
    if (m && m->pv() > 0) ++n;
  return n;
}

bool ABattleZone::IsAlly(const Monster* m) {
  if (!m) return false;
  for (const Ref<Monster>& a : monsterAllies())
    if (a.get() == m) return true;
  return false;
}

void ABattleZone::SetupArena() {
  // Listeners left from an earlier battle would still report their monsters' deaths to this zone.
  UnsubscribeDeaths();
  _alliesOwner = PLAYER ? PLAYER->character : Ref<Character>();
  _monsterEnemies = {};
}

Monster* ABattleZone::GetTarget(Monster* monster) {
  if (!monster) return nullptr;
  // Whatever isn't in the allies' list is treated as an enemy and aims at the allies, even if
  // _monsterEnemies doesn't hold it.
  const std::vector<Ref<Monster>>& candidates = IsAlly(monster) ? _monsterEnemies : monsterAllies();
  const Vector3 from = monster->transform()->position();
  Monster* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const Ref<Monster>& c : candidates) {
    Monster* m = c.get();
    if (!m || m->pv() <= 0) continue;
    // Strictly nearer only: at equal distance the earlier entry stays.
    const float d = Vector3::Distance(m->transform()->position(), from);
    if (d < bestDistance) {
      bestDistance = d;
      best = m;
    }
  }
  // Null when no candidate is alive, so callers must check.
  return best;
}

void ABattleZone::DeadMonster(Monster*) {}

void ABattleZone::SubscribeDeath(Monster* m) {
  // A second listener on the same monster would report one death twice.
  if (!m || IsSubscribedTo(m)) return;
  Ref<ABattleZone> self(this);
  const ListenerId id = m->onMonsterDead.AddListener([self](Monster* dead) {
    if (ABattleZone* zone = self.get()) zone->DeadMonster(dead);
  });
  _deathSubscriptions.push_back({Ref<Monster>(m), id});
}

void ABattleZone::UnsubscribeDeaths() {
  // Monsters destroyed in the meantime are skipped. The list is emptied either way, so calling
  // this again is harmless.
  for (DeathSubscription& s : _deathSubscriptions)
    if (Monster* m = s.monster.get()) m->onMonsterDead.RemoveListener(s.id);
  _deathSubscriptions.clear();
}

bool ABattleZone::IsSubscribedTo(const Monster* m) const {
  for (const DeathSubscription& s : _deathSubscriptions)
    if (s.monster && s.monster.get() == m) return true;
  return false;
}

void ABattleZone::OnDestroy() {
  UnsubscribeDeaths();
  NVBehaviour::OnDestroy();
}

void ABattleZone::LooseBattle() {
  if (MenuBattle::current) MenuBattle::current->Hide();
  if (PLAYER) PLAYER->SetCurrentGameMode(GameMode::Loose);
  if (SoundManager* s = Sounds()) s->PlayEffect("Lose");
  // Only activates the image; the fade to full black waits for OnLoseRetry.
  if (Image* black = BlackTransition()) ShowBlack(black);
  AGame* game = AGAME.get();
  CF_FAIL_NULL(game);
  game->Lose();
  Ref<ABattleZone> self(this);
  game->SetLoseRetry([self] {
    if (ABattleZone* zone = self.get()) zone->OnLoseRetry();
  });
}

void ABattleZone::OnLoseRetry() {
  Ref<ABattleZone> self(this);
  auto whenBlack = [self] {
    ABattleZone* zone = self.get();
    if (!zone) return;
    // The reset makes every remaining ally active and sets it to Follow before the team is moved.
    zone->ResetBattleZoneIfLoose();
    Character* avatar = PLAYER && PLAYER->character ? PLAYER->character.get() : nullptr;
    zone->InvokeCallback(kTeleportDelay, [self] {
      ABattleZone* z = self.get();
      Character* c = PLAYER && PLAYER->character ? PLAYER->character.get() : nullptr;
      if (!z || !c) return;
      c->TpCharacter(PLAYER->spawnPoint);
      // The team comes along: left at the arena it would walk the whole way back.
      const Vector3 behind = c->transform()->position() + Vector3(0, 0, -RESPAWN_BEHIND);
      for (const Ref<Monster>& m : z->monsterAllies())
        if (m) m->TpMonster(behind);
    });
    // First of two moves: the team goes behind the avatar where it stands now, then behind it
    // again once it has reached the spawn point.
    if (avatar) {
      const Vector3 behind = avatar->transform()->position() + Vector3(0, 0, -RESPAWN_BEHIND);
      for (const Ref<Monster>& m : zone->monsterAllies())
        if (m) m->TpMonster(behind);
    }
    zone->InvokeCallback(kFadeBackDelay, [self] {
      // The zone is switched off last. If it is destroyed during the fade, the black is still
      // hidden and the battle still ended.
      auto done = [self] {
        if (Image* b = BlackTransition()) b->gameObject()->SetActive(false);
        if (BattleSystem* bs = BattleSystem::Instance()) bs->EndBattle();
        if (ABattleZone* z = self.get()) z->gameObject()->SetActive(false);
      };
      Image* black = BlackTransition();
      if (black)
        DOFade(black, 0, kFadeTime).OnComplete(done);
      else
        done();
    });
  };
  Image* black = BlackTransition();
  if (black) {
    ShowBlack(black);
    DOFade(black, 1, kFadeTime).OnComplete(whenBlack);
  } else {
    // With no image to fade, the reset runs at once, but the teleport and the ending keep their
    // delays.
    whenBlack();
  }
}

// Without an image, done runs immediately, so a caller waiting on it still goes on. A fade to
// alpha 0 leaves the image active until HideBlack.
void ABattleZone::FadeBlack(float alpha, float duration, std::function<void()> done) {
  Image* black = BlackTransition();
  if (!black) {
    if (done) done();
    return;
  }
  ShowBlack(black);
  Tween t = DOFade(black, alpha, duration);
  if (done) t.OnComplete(std::move(done));
}

void ABattleZone::HideBlack() {
  if (Image* b = BlackTransition()) b->gameObject()->SetActive(false);
}

void ABattleZone::GiveStorageXp(int xp) {
  CF_FAIL_NULL(PLAYER);
  std::vector<DataMonster>& roster = PLAYER->dataMonster();
  // Team slots come first in the roster, so starting at MAX_SIZE_TEAM leaves them out. A stored
  // monster at level 3 with 2 experience that gets 5 pays 3, then 4, and ends at level 5 with 0.
  for (std::size_t i = Player::MAX_SIZE_TEAM; i < roster.size(); ++i) {
    roster[i].monsterExperience += static_cast<float>(xp);
    roster[i].UseXpForLevels();
  }
}

void ABattleZone::ResetBattleZoneIfLoose() {
  // Done before the allies are touched, so nothing the reset does to them can reach DeadMonster.
  UnsubscribeDeaths();
  Character* avatar = PLAYER && PLAYER->character ? PLAYER->character.get() : nullptr;
  if (avatar) {
    avatar->StopNav();
    if (auto* thrower = avatar->GetComponent<CombatCharacter>()) thrower->ResetPred();
  }
  RegrowAllies(3, nullptr);
  if (avatar) DOScale(avatar->transform(), Vector3::one(), REGROW_TIME);
  if (NVManager* nv = NVManager::instance.get()) nv->OnGameFinished(false, 0);
}

void ABattleZone::RegrowAllies(std::size_t grown, const std::function<void(Monster*)>& gain) {
  std::vector<Ref<Monster>>& allies = monsterAllies();
  for (std::size_t i = 0; i < allies.size(); ++i) {
    Monster* m = allies[i].get();
    if (!m) continue;
    // Tweens still running on the ally would pull against the new scaling.
    DOKill(m->transform());
    m->gameObject()->SetActive(true);
    // Allies from index grown onwards are reactivated and reset too, but keep their current scale.
    if (i < grown) DOScale(m->transform(), Vector3::one(), REGROW_TIME);
    // Called before the reset, so gain sees the monster's battle state as it was left.
    if (gain) gain(m);
    m->ResetBattleMonster();
    m->ChangeStateMonster(BaseMonster::MonsterState::Follow);
  }
}

void ABattleZone::PlaceTween(GameObject* obj, Vector3 pos, Vector3 rotation, Vector3 size, std::function<void()> action,
                             float time) {
  if (!obj) return;
  Transform* t = obj->transform();
  DOScale(t, size, time);
  Ref<Transform> target(t);
  // Scaling and moving run together; the rotation starts on arrival. With time 0.5, action runs at
  // 0.5, as the turn begins, and the turn ends at 1. If the object is destroyed on the way, action
  // isn't called.
  DOMove(t, pos, time).OnComplete([target, rotation, action, time] {
    Transform* tr = target.get();
    if (!tr) return;
    DORotate(tr, rotation, time);
    if (action) action();
  });
}

void ABattleZone::MoveToPlace(GameObject* obj, Vector3 pos, Vector3 rotation, float time) {
  PlaceTween(obj, pos, rotation, SCALE_BATTLE, nullptr, time);
}

void ABattleZone::MoveToPlace(GameObject* obj, Vector3 pos, Vector3 rotation, Vector3 size, float time) {
  PlaceTween(obj, pos, rotation, size, nullptr, time);
}

// The action is for arrival, not for the end of the turn, and a null obj drops it without a call.
void ABattleZone::MoveToPlace(GameObject* obj, Vector3 pos, Vector3 rotation, std::function<void()> action,
                              float time) {
  PlaceTween(obj, pos, rotation, SCALE_BATTLE, std::move(action), time);
}

}  // namespace cf
