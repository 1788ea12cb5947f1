#pragma once
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "game/base/world_hook.h"
#include "game/monsters/a_fight_zone.h"

namespace cf {

class Character;
class Image;
class Monster;

// Base of the places where fights happen: a scene object resting inactive in
// the map, with child markers saying where everyone stands. It holds the two
// sides, picks the opponent of each fighting monster, runs the lost-fight
// sequence and offers the tween that brings a fighter to its marker.
//
// Monsters in the Battle state ask the zone of the running fight for their
// opponent; the zone only reacts to deaths and ends the fight.
class ABattleZone : public AFightZone {
 public:
  // The full-screen black the fights fade through, set where the in-game screen is built.
  static inline WorldHandle<ABattleZone, Image> blackTransition;
  // The scale of the avatar and the monsters inside a zone.
  static constexpr Vector3 SCALE_BATTLE{0.4f, 0.4f, 0.4f};
  // Seconds the team and the avatar take to grow back to full size after a fight.
  static constexpr float REGROW_TIME = 1.0f;
  // After a lost fight the team lands this far behind the avatar (world -z).
  static constexpr float RESPAWN_BEHIND = 3.0f;

  // The player's side: the avatar's own list of followers (shared, not a
  // copy), or an empty list before the first set-up or without an avatar.
  std::vector<Ref<Monster>>& monsterAllies();
  const std::vector<Ref<Monster>>& monsterEnemies() const { return _monsterEnemies; }
  // Entries of each side with hit points above 0 (active or not).
  int _nbMonsterAllyIsAlive();
  int _nbMonsterEnemiesIsAlive() const;

  // The player's side becomes the avatar's team list; the enemy side a new
  // empty list. Subscriptions left from an earlier fight are dropped first.
  virtual void SetupArena();
  // The opponent `monster` should attack: the nearest living entry of the
  // other side (ties go to the earlier entry), or nullptr when there is none.
  // A monster that is not on the player's side is treated as an enemy.
  Monster* GetTarget(Monster* monster) override;
  // A fighter this zone placed died (its onMonsterDead). Nothing in the base.
  virtual void DeadMonster(Monster* m);
  // The last ally died: lose screen, and after its retry button the fade to
  // black, the team and avatar back at the spawn point, and the fade back.
  virtual void LooseBattle();
  // The team back to full health and walking order after a lost fight.
  virtual void ResetBattleZoneIfLoose();

  // Scales obj to SCALE_BATTLE (or size) while moving it to pos over `time`,
  // then turns it to the world Euler angles `rotation` over `time` (action, if
  // any, runs as the turn starts).
  void MoveToPlace(GameObject* obj, Vector3 pos, Vector3 rotation, float time);
  void MoveToPlace(GameObject* obj, Vector3 pos, Vector3 rotation, Vector3 size, float time);
  void MoveToPlace(GameObject* obj, Vector3 pos, Vector3 rotation, std::function<void()> action, float time);

  // Whether this zone is listening to m's death (tests and the trainer zone).
  bool IsSubscribedTo(const Monster* m) const;
  int subscriptionCount() const { return static_cast<int>(_deathSubscriptions.size()); }

  void OnDestroy() override;

 protected:
  // Routes m's deaths to DeadMonster, once however often it is asked in a
  // fight. Every subscription is dropped when the fight ends or the next one
  // is set up, so a monster that fights again in any zone reports each death
  // to the zone of that fight only, once.
  void SubscribeDeath(Monster* m);
  void UnsubscribeDeaths();
  bool IsAlly(const Monster* m);
  // The game time continuation of LooseBattle, once the retry button is pressed.
  void OnLoseRetry();
  // The in-game screen's full-screen fade: brought over every panel and shown,
  // then its alpha tweened; `done` runs when the tween ends (at once without
  // a fade image).
  static void FadeBlack(float alpha, float duration, std::function<void()> done);
  static void HideBlack();
  // Every follower out of the fight: its tweens stopped, shown again, grown
  // back (only the first `grown` of the list), `gain` run on it (experience),
  // then following with its fight statistics reset.
  void RegrowAllies(std::size_t grown, const std::function<void(Monster*)>& gain);
  // The monsters in storage exist only as records: they gain xp by arithmetic.
  static void GiveStorageXp(int xp);

  std::vector<Ref<Monster>> _monsterEnemies;

 private:
  void PlaceTween(GameObject* obj, Vector3 pos, Vector3 rotation, Vector3 size, std::function<void()> action,
                  float time);

  struct DeathSubscription {
    Ref<Monster> monster;
    ListenerId id = 0;
  };
  std::vector<DeathSubscription> _deathSubscriptions;
  // The avatar whose list is _monsterAllies; the list lives as long as it does.
  Ref<Character> _alliesOwner;
  std::vector<Ref<Monster>> _noAllies;
};

}  // namespace cf
