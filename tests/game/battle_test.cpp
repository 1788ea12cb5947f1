// Fights through the real main scene, map and templates: the coordinator, the
// wild arena's placement and start, targets, the knock-down, experience for
// the whole collection, the lost fight's way back, and fights in a row.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/battle_zones.h"
#include "content/species.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/ui.h"
#include "game/battle/battle_system.h"
#include "game/battle/combat_character.h"
#include "game/battle/menu_battle.h"
#include "game/battle/potion.h"
#include "game/battle/wild_battle_zone.h"
#include "game/flow/game.h"
#include "game/flow/menus.h"
#include "game/framework/nv_scene_manager.h"
#include "game/monsters/a_fight_zone.h"
#include "game/monsters/capture_bar.h"
#include "game/monsters/monster.h"
#include "game/monsters/text_xp_effect.h"
#include "game/monsters/ui_monster.h"
#include "game/monsters/ui_monster_hp.h"
#include "game/monsters/ui_monster_lvl.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "support/capture_steps.h"
#include "support/fight_fixture.h"
#include "support/game_fixture.h"

using namespace cf;
using State = BaseMonster::MonsterState;

namespace {

using cf::testing::kField;
// One frame at 60 per second, used only as slack when times are compared: 2 * kDt allows about
// 0.033 s and 3 * kDt allows 0.05 s.
constexpr float kDt = 1.0f / 60.0f;

// Distance on the ground: both heights are set to 0 first, so a marker or an arena lying higher or
// lower still counts as reached. From (3, 5, 4) to the origin this gives 5.
float Flat(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

// The angle between a transform's world rotation and these Euler angles.
float TurnFrom(const Transform* t, Vector3 euler) { return Quaternion::Angle(t->rotation(), Quaternion::Euler(euler)); }

// What a fighter's status widget shows: the full level and health display
// (not the collapsed badge), no capture bar, and the tint of its side.
struct WidgetView {
  // Each flag is the activeInHierarchy of its part, so a part that is switched on under a hidden
  // parent counts as not shown.
  bool full, collapsed, capture;
  Color tint;
};
// A monster without a widget yields an all-false view, which fails the callers' checks that either
// the full display or the badge shows. The tint is read from the health bar itself, so the tests
// compare the colour in use with the widget's allyColor or enemyColor.
WidgetView ViewOf(Monster* m) {
  UiMonster* w = m->GetComponentInChildren<UiMonster>(true);
  if (!w) return {};
  return {w->uIMonsterHp->gameObject()->activeInHierarchy(),
          w->uiCollapsedMonsterLvl->gameObject()->activeInHierarchy(),
          w->uiCaptureBar->gameObject()->activeInHierarchy(), w->uIMonsterHp->iHpBar->color};
}

// The pooled player of a sound effect, once it has been played.
GameObject* SoundPlayed(const std::string& name) { return GameObject::Find("AudioSourceEffects-" + name); }

// A record after gaining xp by the levelling rule (leaving level L costs L).
DataMonster Gained(DataMonster d, int xp) {
  // Works on its own copy, so the caller's record keeps its old values and can be compared later.
  // A level 12 record with 3 experience that gains 5 holds 8, too little for the 12 that leaving
  // the level costs, and stays at 12.
  d.monsterExperience += static_cast<float>(xp);
  d.UseXpForLevels();
  return d;
}

// Shared ground for the fight tests. A test boots a roster, places a wild monster near kField,
// lets Collide bring about the contact and then steps simulated time to the moments it wants to
// check. The accessors look their objects up anew on every call instead of storing them, because
// one test throws its session away and boots another; pointers taken from them must not be kept
// across that.
class BattleTest : public cf::testing::FightFixture {
 protected:
  // The avatar's own list, not a copy: a captured monster appears in it at once, and index i is
  // the entry that the marker checks rely on.
  std::vector<Ref<Monster>>& team() { return avatar()->allyMonster(); }
  BattleSystem* battle() { return BattleSystem::Instance(); }
  // Null when there is no coordinator, when no fight is on, or when the battle zone is of another
  // kind. ASSERT_TRUE(zone()) therefore checks in one go that a wild fight has begun.
  WildBattleZone* zone() { return battle() ? dynamic_cast<WildBattleZone*>(battle()->battleZone.get()) : nullptr; }
  MenuBattle* menu() { return NVBehaviour::GAME->menuGame->menuBattle.get(); }

  // Steps until pred holds, at most `seconds`; false if it never did.
  bool StepUntil(const std::function<bool()>& pred, float seconds) {
    return cf::testing::StepUntilTrue(*session, pred, seconds);
  }

  // The capture phase has begun, or the fight is over.
  bool z_captureOrDone() { return battle()->state == BattleSystem::State::None || (zone() && zone()->captureMode()); }

  // The true argument brings in inactive zones as well. It is needed because a zone rests inactive
  // between fights.
  std::vector<WildBattleZone*> Zones() { return FindObjectsOfType<WildBattleZone>(true); }

  // The fights use the map's own zone.
  void BootPlayingWithZone(const std::vector<DataMonster>& roster) {
    // A failed ASSERT leaves only the function it stands in, so after a failure here the calling
    // test still runs on. That is one reason for the tests to assert zone() again after the
    // contact.
    BootPlaying(roster);
    ASSERT_FALSE(Zones().empty()) << "the first map holds a wild battle zone";
  }
};

// Visits the maps one after the other in a single session and checks that each holds a zone with
// all the parts a fight needs, switched off along with its camera.
TEST_F(BattleTest, EveryMapHoldsAWildBattleZoneRestingInactive) {
  Boot();
  StepSeconds(3);
  auto* loader = NVBehaviour::GAME->nvSceneManager.get();
  ASSERT_TRUE(loader);
  // The build list holds the main scene, then the maps.
  const int maps = world().scenes().sceneCountInBuildSettings() - 1;
  // At least five maps means at least six scenes in the build list, since one was taken off for
  // the main scene. The names then run from Map0 to Map4 or further.
  ASSERT_GE(maps, 5);
  for (int i = 0; i < maps; ++i) {
    const std::string name = "Map" + std::to_string(i);
    // Map0 is expected to be in place after the boot, so only the later maps are loaded here, each
    // with 4 s to arrive.
    if (i > 0) {
      loader->LoadScene(name, nullptr);
      StepSeconds(4);
    }
    std::vector<WildBattleZone*> zones;
    // The search covers every loaded scene. Filtering by scene name keeps a zone from another map
    // from passing for this one's.
    for (WildBattleZone* z : Zones())
      if (z->gameObject()->scene() && z->gameObject()->scene()->name() == name) zones.push_back(z);
    ASSERT_FALSE(zones.empty()) << name << " holds a wild battle zone";
    for (WildBattleZone* z : zones) {
      EXPECT_FALSE(z->gameObject()->activeSelf()) << name;
      // An ASSERT and not an EXPECT, because the next lines go through these pointers.
      ASSERT_TRUE(z->_playerPos && z->_allySpawn && z->_enemySpawn && z->_vcam && z->_fxGainXp) << name;
      // Three ally markers serve the largest walking team, and two enemy markers are the least
      // that will do, since a lone enemy stands on child 1.
      EXPECT_GE(z->_allySpawn->transform()->childCount(), 3) << name;
      EXPECT_GE(z->_enemySpawn->transform()->childCount(), 2) << name;
      EXPECT_FALSE(z->_vcam->gameObject()->activeSelf()) << name;
    }
  }
}

// The Overview's typical wild battle, from the contact to the win screen.
TEST_F(BattleTest, TypicalWildBattleFromContactToWinScreen) {
  // The weak one stands in the middle, nearest to the enemy: it falls in the fight.
  const std::vector<DataMonster> roster = {DataMonster(0, 12), DataMonster(4, 3, 2), DataMonster(2, 12, 3),
                                           DataMonster(6, 3), DataMonster(8, 2, 1)};
  // Five records but only three walkers: the last two stay in the roster, and they show later that
  // experience also reaches monsters that took no part.
  BootPlayingWithZone(roster);
  ASSERT_EQ(team().size(), 3u);
  std::vector<Monster*> allies;
  std::vector<DataMonster> before;
  // Copies the numbers before the fight, because the win changes level and experience on the
  // monsters themselves.
  for (auto& m : team()) {
    allies.push_back(m.get());
    before.emplace_back(m->id(), m->lvl(), m->xp());
  }
  // Its level, 5, is also the experience that every record gains at the end, so L and the "+5"
  // text below have to change along with it.
  Monster* enemy = Wild(7, 5, kField + Vector3(0, 0, 4));
  // The raw pointer says nothing about whether the monster still exists. This reference turns
  // false once the object is destroyed, so it is checked before the enemy is used late in the
  // test.
  Ref<GameObject> enemyObject(enemy->gameObject());
  // Has to be read before the contact, as entering the fight doubles the maximum health.
  const float baseHealth = enemy->maxPv();
  // Another wild monster, close enough to chase the avatar.
  Monster* bystander = Wild(3, 2, kField + Vector3(6, 0, 2));
  ASSERT_FALSE(SoundPlayed("Woosh"));

  // The time of the contact, from which the later moments of the fight are measured.
  const float t0 = Collide(enemy);
  ASSERT_EQ(battle()->state, BattleSystem::State::WildBattle);
  WildBattleZone* z = zone();
  ASSERT_TRUE(z);
  ASSERT_TRUE(AFightZone::running);
  EXPECT_EQ(AFightZone::running(), z) << "what the fighting monsters ask for their targets";
  EXPECT_EQ(player().currentGameMode(), GameMode::Battle);
  EXPECT_FALSE(avatar()->nav()->enabled()) << "the avatar's agent is off during the fight";
  EXPECT_TRUE(z->gameObject()->activeSelf());
  EXPECT_LT(Flat(z->transform()->position(), kField), 0.6f) << "the arena comes to the avatar";
  EXPECT_TRUE(z->_vcam->gameObject()->activeInHierarchy()) << "the arena camera takes the view";
  EXPECT_TRUE(SoundPlayed("Woosh"));
  EXPECT_EQ(enemy->currentState(), State::Battle);
  EXPECT_EQ(enemy->maxPv(), baseHealth * 2) << "the wild bonus";

  // Stays at -1 until either side is struck. Only the first blow sets it, so it tells both whether
  // and when the fighting began.
  float firstHit = -1;
  for (Monster* m : allies)
    m->onMonsterDamaged.AddListener([&](Monster*) {
      if (firstHit < 0) firstHit = Time::time();
    });
  enemy->onMonsterDamaged.AddListener([&](Monster*) {
    if (firstHit < 0) firstHit = Time::time();
  });

  // After the move (1 s) and the turn (1 s) everyone stands on a marker.
  const Vector3 bystanderAt = bystander->transform()->position();
  // Steps only what is left of 2.05 s since the contact. That moment lies after the turn ends at 2
  // s and before the fight opens at 2.1 s, so everyone is in place and nobody has struck.
  StepSeconds(2.05f - (Time::time() - t0));
  EXPECT_LT(Vector3::Distance(bystander->transform()->position(), bystanderAt), 0.05f)
      << "the other wild monsters stand still during the fight";
  const Transform* allyRow = z->_allySpawn->transform();
  // A full team fills the markers in list order, entry 0 on child 0 up to entry 2 on child 2.
  // Smaller teams are placed differently, as a later test shows.
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(Flat(allies[i]->transform()->position(), allyRow->GetChild(i)->position()), 0.05f) << i;
    EXPECT_NEAR(allies[i]->transform()->localScale().x, 0.4f, 1e-4f) << i;
    EXPECT_LT(TurnFrom(allies[i]->transform(), {0, 0, 0}), 1.0f) << i;
    EXPECT_TRUE(allies[i]->isWaiting) << "nothing fights before 2.1 s";
    EXPECT_EQ(allies[i]->currentState(), State::Battle);
  }
  EXPECT_LT(Flat(enemy->transform()->position(), z->_enemySpawn->transform()->GetChild(1)->position()), 0.05f);
  EXPECT_NEAR(enemy->transform()->localScale().x, 0.7f, 1e-4f);
  EXPECT_LT(TurnFrom(enemy->transform(), {0, 180, 0}), 1.0f);
  EXPECT_LT(Flat(avatar()->transform()->position(), z->_playerPos->transform()->position()), 0.05f);
  EXPECT_NEAR(avatar()->transform()->localScale().x, 0.4f, 1e-4f);
  EXPECT_LT(firstHit, 0.0f);
  EXPECT_FALSE(menu()->gameObject()->activeSelf());
  EXPECT_FALSE(SoundPlayed("Monster7"));
  // Every fighter's widget shows its health and level, tinted by side.
  UiMonster* enemyWidget = enemy->GetComponentInChildren<UiMonster>(true);
  ASSERT_TRUE(enemyWidget);
  for (Monster* m : allies) {
    const WidgetView v = ViewOf(m);
    EXPECT_TRUE(v.full && !v.collapsed && !v.capture) << m->id();
    EXPECT_EQ(v.tint, enemyWidget->allyColor) << m->id();
  }
  const WidgetView ev = ViewOf(enemy);
  EXPECT_TRUE(ev.full && !ev.collapsed && !ev.capture);
  EXPECT_EQ(ev.tint, enemyWidget->enemyColor);

  // 2.1 s: the enemy cries, the menu shows, everyone picks a target.
  StepSeconds(0.1f);
  // The clock now stands at about 2.15 s, just past the opening at 2.1 s.
  EXPECT_TRUE(SoundPlayed("Monster7"));
  EXPECT_TRUE(menu()->gameObject()->activeSelf());
  Step(2);
  for (Monster* m : allies) EXPECT_EQ(m->target(), enemy) << "the only enemy";
  // Works out the expected target from the positions alone. The strict comparison keeps the
  // earlier entry when two are equally far, which is the zone's own rule for ties.
  Monster* nearest = allies[0];
  for (Monster* m : allies)
    if (Vector3::Distance(m->transform()->position(), enemy->transform()->position()) <
        Vector3::Distance(nearest->transform()->position(), enemy->transform()->position()))
      nearest = m;
  EXPECT_EQ(enemy->target(), nearest);
  EXPECT_TRUE(SoundPlayed("Monster" + std::to_string(allies[0]->id())) == nullptr)
      << "team monsters cry 1.5 s after the enemy";
  StepSeconds(1.5f);
  for (Monster* m : allies) EXPECT_TRUE(SoundPlayed("Monster" + std::to_string(m->id()))) << m->id();

  // The fight runs by itself until the enemy falls.
  float death = -1;
  enemy->onMonsterDead.AddListener([&](Monster*) {
    if (death < 0) death = Time::time();
  });
  // 60 s is only a ceiling that keeps a fight without an end from hanging the test.
  ASSERT_TRUE(StepUntil([&] { return death >= 0; }, 60)) << "the team beats the enemy";
  // Also fails if no blow was ever struck, because firstHit would still be -1. One frame of slack
  // covers a clock that moves in whole steps.
  EXPECT_GE(firstHit - t0, 2.1f - kDt);
  // This rests on the roster: entry 1 is only level 3 and stands closest to the enemy, so it is
  // the one attacked. Changing the levels or the order can break this line without any fault in
  // the fight.
  EXPECT_FALSE(allies[1]->gameObject()->activeSelf()) << "the fallen ally shrank away";
  EXPECT_EQ(allies[1]->currentState(), State::none);
  EXPECT_EQ(enemy->currentState(), State::none);
  EXPECT_EQ(battle()->state, BattleSystem::State::WildBattle);
  const float zAtDeath = enemy->transform()->position().z;

  // The knock-down: the model rises to 0.4 and tips over backwards, the monster slides back.
  StepSeconds(0.6f);
  ASSERT_TRUE(enemyObject);
  EXPECT_NEAR(enemy->visuel()->transform()->position().y, 0.4f, 1e-3f);
  // The enemy is turned by 180 degrees and so faces towards -z. Sliding backwards therefore raises
  // its z by 0.5.
  EXPECT_NEAR(enemy->transform()->position().z, zAtDeath + 0.5f, 0.05f);
  const Vector3 up = enemy->visuel()->transform()->up();
  EXPECT_NEAR(up.y, 0.0f, 0.03f) << "tipped over: its up lies flat";
  EXPECT_TRUE(z->gameObject()->activeSelf()) << "still fighting while it lies there";
  EXPECT_FALSE(enemyWidget->uiMonsterStats->activeInHierarchy()) << "a beaten monster shows no statistics";
  EXPECT_FALSE(enemyWidget->uiCaptureBar->gameObject()->activeInHierarchy());

  // 2 s after the death the capture phase begins; a miss and give-up close
  // the fight: win screen, experience, save.
  ASSERT_TRUE(StepUntil([&] { return z->captureMode(); }, 2.0f - 0.6f + 0.1f));
  // Of the 2 s, 0.6 s had already been stepped for the knock-down, so the wait above covers the
  // other 1.4 s plus a margin of 0.1 s.
  EXPECT_NEAR(Time::time() - death, 2.0f, 2 * kDt);
  EXPECT_FALSE(SoundPlayed("Win"));
  // Turning the capture down keeps the team at its three members, so the loops over allies and the
  // expected roster below still fit.
  ASSERT_TRUE(cf::testing::DeclineCapture(*session));
  ASSERT_EQ(battle()->state, BattleSystem::State::None);
  EXPECT_TRUE(SoundPlayed("Win"));
  EXPECT_FALSE(battle()->battleZone);
  EXPECT_EQ(AFightZone::running(), nullptr) << "the wild monsters see no fight to keep out of";
  EXPECT_FALSE(z->gameObject()->activeSelf());
  EXPECT_FALSE(z->_vcam->gameObject()->activeInHierarchy()) << "the map camera has the view again";
  EXPECT_EQ(player().currentGameMode(), GameMode::Free);
  EXPECT_TRUE(NVBehaviour::GAME->menuWin->gameObject()->activeSelf());
  EXPECT_FALSE(menu()->gameObject()->activeSelf());

  // The level of the beaten enemy, given in full to each record and not shared out among them.
  const int L = 5;
  for (int i = 0; i < 3; ++i) {
    Monster* m = allies[i];
    const DataMonster expect = Gained(before[i], L);
    EXPECT_EQ(m->lvl(), expect.monsterLvl) << i;
    EXPECT_FLOAT_EQ(m->xp(), expect.monsterExperience) << i;
    EXPECT_TRUE(m->gameObject()->activeSelf()) << "the fallen come back";
    EXPECT_EQ(m->pv(), m->maxPv()) << i;
    EXPECT_EQ(m->currentState(), State::Follow);
    EXPECT_TRUE(m->isWaiting);
    EXPECT_FALSE(m->target());
    TextXpEffect* text = m->GetComponentInChildren<TextXpEffect>();
    ASSERT_TRUE(text) << i;
    EXPECT_EQ(text->_text->text, "+5");
    const WidgetView v = ViewOf(m);
    EXPECT_TRUE(v.collapsed && !v.full && !v.capture) << "walking again: the collapsed badge, " << i;
    UiMonsterLvl* badge = m->GetComponentInChildren<UiMonster>(true)->uiCollapsedMonsterLvl.get();
    EXPECT_EQ(badge->tLevel->text, std::to_string(m->lvl())) << i;
  }
  // The first three come from the copies of the walkers, the last two straight from the starting
  // roster. The order must match the roster's, as both comparisons below depend on it.
  std::vector<DataMonster> expected = {Gained(before[0], L), Gained(before[1], L), Gained(before[2], L),
                                       Gained(roster[3], L), Gained(roster[4], L)};
  EXPECT_EQ(expected[3], DataMonster(6, 4, 2)) << "0 + 5: leaving level 3 costs 3, 2 left at level 4";
  EXPECT_EQ(expected[4], DataMonster(8, 4, 1)) << "1 + 5: leaving 2 and 3 costs 5, 1 left at level 4";
  EXPECT_EQ(player().dataMonster(), expected);
  // Compares the saved text itself, so a change in field order or number format fails here even if
  // the values are equal.
  EXPECT_EQ(store->GetString("MONSTERS1", ""), DumpJson(Json(expected))) << "the roster is saved";

  // One second is enough for the avatar and the team to grow back to full size and for the enemy
  // to be removed. From here on the enemy pointer must not be used.
  StepSeconds(1.0f);
  EXPECT_FALSE(enemyObject) << "the beaten monster shrinks away";
  EXPECT_NEAR(avatar()->transform()->localScale().x, 1.0f, 1e-4f);
  for (Monster* m : allies) EXPECT_NEAR(m->transform()->localScale().x, 1.0f, 1e-4f);
  EXPECT_TRUE(avatar()->nav()->enabled());
  EXPECT_EQ(player().currentGameMode(), GameMode::Free);
}

// Deaths reported after the other side has fallen do not change the outcome:
// a team wiped out after the enemy fell still wins.
TEST_F(BattleTest, TeamFallingAfterTheEnemyStillWins) {
  BootPlayingWithZone({DataMonster(0, 10), DataMonster(2, 10)});
  Monster* enemy = Wild(7, 3, kField + Vector3(0, 0, 4));
  Collide(enemy);
  ASSERT_TRUE(zone());
  StepSeconds(2.2f);
  // One point more than the health left, so a single blow is enough.
  enemy->TakeDommage(enemy->pv() + 1);
  ASSERT_EQ(enemy->currentState(), State::none);
  // No frame is stepped between the enemy's fall and these blows, so the order of the reports
  // alone has to decide who wins.
  for (auto& m : team()) m->TakeDommage(m->pv() + 1);
  enemy->TakeDommage(1);  // a late blow on the fallen enemy
  Step();
  EXPECT_EQ(player().currentGameMode(), GameMode::Battle);
  EXPECT_FALSE(NVBehaviour::GAME->menuLose->gameObject()->activeSelf());
  ASSERT_TRUE(cf::testing::DeclineCapture(*session)) << "the capture is offered, not the lose screen";
  ASSERT_EQ(battle()->state, BattleSystem::State::None);
  EXPECT_TRUE(NVBehaviour::GAME->menuWin->gameObject()->activeSelf());
  EXPECT_FALSE(NVBehaviour::GAME->menuLose->gameObject()->activeSelf());
  for (auto& m : team()) EXPECT_EQ(m->pv(), m->maxPv()) << "back on their feet";
}

// The team menu opened from the win screen while the team is still growing
// back to its walking size keeps its mode: the end of that growth no longer
// hands the game back to free play under the menu (where a wild monster could
// start a fight and the ad banner came back over the menu's Back button).
TEST_F(BattleTest, AMenuOpenedAsTheTeamRegrowsKeepsItsMode) {
  BootPlayingWithZone({DataMonster(0, 10)});
  Monster* enemy = Wild(7, 3, kField + Vector3(0, 0, 4));
  Collide(enemy);
  ASSERT_TRUE(zone());
  StepSeconds(2.2f);
  enemy->TakeDommage(enemy->pv() + 1);
  ASSERT_TRUE(cf::testing::DeclineCapture(*session));
  ASSERT_EQ(battle()->state, BattleSystem::State::None);
  // Set right after the win, while the team is still growing. That takes about a second, so the
  // 1.5 s below reach past its end, where a switch back to Free would show.
  player().SetCurrentGameMode(GameMode::Menu);
  StepSeconds(1.5f);
  EXPECT_EQ(player().currentGameMode(), GameMode::Menu);
}

// Entry i of the team is expected on marker markers[i]: a lone monster on 1, a pair on 0 and 2.
TEST_F(BattleTest, SmallTeamsStandOnTheMiddleOrTheOuterMarkers) {
  struct Case {
    std::vector<DataMonster> roster;
    std::vector<int> markers;
  };
  for (const Case& c : {Case{{DataMonster(0, 10)}, {1}}, Case{{DataMonster(0, 10), DataMonster(2, 10)}, {0, 2}}}) {
    BootPlayingWithZone(c.roster);
    Collide(Wild(7, 1, kField + Vector3(0, 0, 4)));
    ASSERT_TRUE(zone());
    StepSeconds(2.0f);
    for (std::size_t i = 0; i < c.markers.size(); ++i)
      EXPECT_LT(
          Flat(team()[i]->transform()->position(), zone()->_allySpawn->transform()->GetChild(c.markers[i])->position()),
          0.05f)
          << c.roster.size() << " in the team, entry " << i;
    // Each case needs a fresh game. The new store keeps the first case's saves out of the second,
    // and the old session goes first, taking every monster pointer with it.
    session.reset();
    store = std::make_shared<MemoryStore>();
  }
}

// With all zones gone, a contact must leave everything as it was: no fight, the mode still Free,
// and the monster still Wild and not stuck in Battle.
TEST_F(BattleTest, WithoutAWildZoneNothingStarts) {
  BootPlaying({DataMonster(0, 10)});
  for (WildBattleZone* z : Zones()) DestroyImmediate(z->gameObject());
  Monster* m = Wild(7, 1, kField + Vector3(0, 0, 4));
  Collide(m);
  Step(5);
  EXPECT_EQ(battle()->state, BattleSystem::State::None);
  EXPECT_FALSE(battle()->battleZone);
  EXPECT_EQ(player().currentGameMode(), GameMode::Free);
  EXPECT_EQ(m->currentState(), State::Wild);
  EXPECT_TRUE(log.Contains("[BattleSystem] no wild battle zone"));
}

TEST_F(BattleTest, NearestZoneIsWokenAndBroughtToTheAvatarAndASecondContactIsIgnored) {
  BootPlaying({DataMonster(0, 10)});
  for (WildBattleZone* z : Zones()) DestroyImmediate(z->gameObject());
  // For the first query below, both zones are exactly 15 away. For the second, at (-1, 0, -30),
  // west is about 17.2 away and east about 18.9.
  WildBattleZone* west = content::AddWildBattleZone(nullptr, {-15, 0, -20});
  WildBattleZone* east = content::AddWildBattleZone(nullptr, {15, 0, -20});
  EXPECT_EQ(battle()->GetClosestWildBattleZone({0, 0, -20}), west) << "equal distances: the one found first";
  EXPECT_EQ(battle()->GetClosestWildBattleZone({-1, 0, -30}), west);
  // The contact happens nearer to the second zone found.
  const Vector3 contact{6, 0, -22};
  // From here east is about 9.2 away and west about 21.1. A choice that simply took the first zone
  // found would pick west and fail.
  avatar()->RespawnCharacter(contact);
  Step(2);
  Monster* m = Wild(7, 1, contact + Vector3(0, 0, 4));
  Monster* other = Wild(3, 1, contact + Vector3(0, 0, -4));
  Collide(m);
  ASSERT_EQ(battle()->state, BattleSystem::State::WildBattle);
  ASSERT_EQ(zone(), east);
  EXPECT_TRUE(east->gameObject()->activeSelf()) << "the inactive zone was found and woken";
  EXPECT_FALSE(west->gameObject()->activeSelf());
  EXPECT_LT(Flat(east->transform()->position(), contact), 0.6f) << "brought to the avatar";
  EXPECT_EQ(east->transform()->rotation(), Quaternion::identity()) << "its rotation is unchanged";

  // A second contact during the fight starts nothing.
  other->transform()->SetPosition(avatar()->transform()->position() + Vector3(0.3f, 0, 0));
  // The frames let the touch between the two bodies play out. The direct call that follows then
  // tests the coordinator's own refusal, whether or not the touch got that far.
  Step(3);
  battle()->StartWildBattle(other);
  EXPECT_EQ(zone(), east);
  ASSERT_EQ(east->monsterEnemies().size(), 1u);
  EXPECT_EQ(east->monsterEnemies()[0].get(), m);
  EXPECT_EQ(other->currentState(), State::Wild);
  EXPECT_EQ(battle()->state, BattleSystem::State::WildBattle);
}

// The zone's target choice, with a second enemy added the way a trainer zone would.
class TwoEnemyZone : public WildBattleZone {
 public:
  // Opens the zone's enemy list to the test, since a wild fight puts just one monster in it and
  // the choice between enemies needs two.
  void AddEnemy(Monster* m) { _monsterEnemies.emplace_back(m); }
};

// Calls GetTarget directly on a zone that was never started. No frame is stepped after the
// monsters are placed, so the distances stay exactly as set.
TEST_F(BattleTest, TargetsAreTheNearestLivingOpponentsEarlierEntryOnTies) {
  BootPlaying({DataMonster(0, 10), DataMonster(2, 10)});
  auto* z = GameObject::Create("TestZone")->AddComponent<TwoEnemyZone>();
  Monster* a = team()[0].get();
  Monster* b = team()[1].get();
  Monster* e1 = Wild(7, 1, kField + Vector3(-2, 0, 6));
  Monster* e2 = Wild(3, 1, kField + Vector3(2, 0, 6));
  z->SetupArena();
  z->AddEnemy(e1);
  z->AddEnemy(e2);
  EXPECT_EQ(&z->monsterAllies(), &team()) << "the avatar's own list";
  // Ally a now stands 2 away from both enemies. The later shift by 0.1 makes it 2.1 to e1 and 1.9
  // to e2, which tips the choice.
  a->transform()->SetPosition(kField + Vector3(0, 0, 6));
  b->transform()->SetPosition(kField + Vector3(-1, 0, 0));
  EXPECT_EQ(z->GetTarget(a), e1) << "equal distances: the first enemy entry";
  a->transform()->SetPosition(kField + Vector3(0.1f, 0, 6));
  EXPECT_EQ(z->GetTarget(a), e2);
  e2->TakeDommage(1e6f);
  EXPECT_EQ(z->GetTarget(a), e1) << "the dead do not count";

  b->gameObject()->SetActive(false);
  // Puts e1 only 1 away from the hidden b and about 5.1 from a, so picking a would mean that
  // hidden allies are skipped.
  e1->transform()->SetPosition(kField + Vector3(-1, 0, 1));
  EXPECT_EQ(z->GetTarget(e1), b) << "an enemy gets the nearest living ally, hidden or not";
  EXPECT_EQ(z->_nbMonsterAllyIsAlive(), 2);
  // The stranger is 0.9 from a and about 6.3 from b. It is also close to the enemies, yet it must
  // be given an ally.
  Monster* stranger = Wild(5, 1, kField + Vector3(1, 0, 6));
  EXPECT_EQ(z->GetTarget(stranger), a) << "a monster of neither side is treated as an enemy";

  e1->TakeDommage(1e6f);
  EXPECT_EQ(z->_nbMonsterEnemiesIsAlive(), 0);
  EXPECT_EQ(z->GetTarget(a), nullptr) << "no living opponent: none";
  a->TakeDommage(1e6f);
  b->TakeDommage(1e6f);
  EXPECT_EQ(z->GetTarget(stranger), nullptr);
}

TEST_F(BattleTest, LostFightReturnsToTheSpawnPointWithFullHealthAndFreeOnlyAfterTheFade) {
  BootPlayingWithZone({DataMonster(14, 1), DataMonster(15, 1)});
  const Vector3 spawn = player().spawnPoint;
  // Without this distance, the later checks that the team is back at the spawn point could pass
  // with nobody having moved.
  ASSERT_GT(Flat(spawn, kField), 5.0f) << "the spawn point is away from the fight";
  std::vector<Monster*> allies = {team()[0].get(), team()[1].get()};
  Monster* enemy = Wild(7, 12, kField + Vector3(0, 0, 4));
  Ref<GameObject> enemyObject(enemy->gameObject());
  Collide(enemy);
  WildBattleZone* z = zone();
  ASSERT_TRUE(z);
  ASSERT_TRUE(StepUntil([&] { return player().currentGameMode() == GameMode::Loose; }, 60)) << "the team falls";
  Game* game = NVBehaviour::GAME.get();
  EXPECT_TRUE(SoundPlayed("Lose"));
  EXPECT_TRUE(game->menuLose->gameObject()->activeSelf());
  EXPECT_FALSE(menu()->gameObject()->activeSelf());
  Image* black = game->menuGame->blackTransition.get();
  EXPECT_TRUE(black->gameObject()->activeSelf());
  const Transform* screen = black->transform()->parent();
  EXPECT_EQ(black->transform()->GetSiblingIndex(), screen->childCount() - 1)
      << "the black covers every panel of the in-game screen, the battle menu included";
  EXPECT_EQ(game->state(), Game::States::Playing);
  // The fight stays open behind the lose screen and closes only during the way back, so the
  // coordinator's state alone does not tell that it was lost.
  EXPECT_EQ(battle()->state, BattleSystem::State::WildBattle);

  // The lose screen waits: the mode stays Loose and the avatar cannot walk.
  // A blow that still fells the enemy now does not turn the loss into a win.
  ASSERT_TRUE(enemyObject);
  // The 3 s stepped next are longer than the 2 s between an enemy's death and its capture phase,
  // so a win set off by this blow would have time to show.
  enemy->TakeDommage(enemy->pv() + 1);
  StepSeconds(3);
  EXPECT_EQ(player().currentGameMode(), GameMode::Loose);
  EXPECT_EQ(battle()->state, BattleSystem::State::WildBattle);
  EXPECT_FALSE(game->menuWin->gameObject()->activeSelf());
  EXPECT_TRUE(game->menuLose->gameObject()->activeSelf());

  ASSERT_TRUE(ui::TapObject(world(), game->menuLose->bRetry->gameObject()));
  ASSERT_TRUE(StepUntil([&] { return game->menuGame->gameObject()->activeSelf(); }, 0.1f))
      << "the in-game screen is back under the black";
  // Taken once the in-game screen is back, which may be a frame or so after the tap. The 3 * kDt
  // tolerances below allow for that.
  const float pressed = Time::time();
  ASSERT_TRUE(StepUntil([&] { return black->color.a >= 1.0f; }, 1));
  EXPECT_NEAR(Time::time() - pressed, 0.5f, 3 * kDt);
  Step();
  // The team is restored as soon as the screen is fully black, before it is moved, so the player
  // sees neither change.
  for (Monster* m : allies) {
    EXPECT_EQ(m->pv(), m->maxPv()) << "full health";
    EXPECT_EQ(m->currentState(), State::Follow);
    EXPECT_TRUE(m->gameObject()->activeSelf());
  }
  EXPECT_FALSE(z->_vcam->gameObject()->activeInHierarchy());
  EXPECT_EQ(player().currentGameMode(), GameMode::Loose);
  StepSeconds(0.15f);
  EXPECT_LT(Flat(avatar()->transform()->position(), spawn), 0.1f) << "the avatar is back at its spawn point";
  for (Monster* m : allies) EXPECT_LT(Flat(m->transform()->position(), spawn), 4.0f) << "with its team";
  EXPECT_EQ(player().currentGameMode(), GameMode::Loose) << "not while the screen is black";
  EXPECT_TRUE(z->gameObject()->activeSelf());

  ASSERT_TRUE(StepUntil([&] { return player().currentGameMode() == GameMode::Free; }, 2));
  // 0.5 s to black, 0.7 s held black and 0.5 s back make 1.7 s from the press.
  EXPECT_NEAR(Time::time() - pressed, 0.5f + 0.7f + 0.5f, 3 * kDt) << "Free only once the fade back ends";
  EXPECT_NEAR(black->color.a, 0.0f, 1e-4f);
  EXPECT_FALSE(black->gameObject()->activeSelf());
  EXPECT_EQ(battle()->state, BattleSystem::State::None);
  EXPECT_FALSE(z->gameObject()->activeSelf());
  EXPECT_FALSE(enemyObject) << "the enemy shrank away";
  EXPECT_TRUE(avatar()->nav()->enabled());
  for (Monster* m : allies) EXPECT_NEAR(m->transform()->localScale().x, 1.0f, 1e-4f);
  EXPECT_NEAR(avatar()->transform()->localScale().x, 1.0f, 1e-4f);
}

// Fights in a row reuse the zone and the team: every death of a fighter is
// handled once by the zone of the fight in progress, and nothing is left
// listening once a fight is over.
TEST_F(BattleTest, AFightWithNoLivingAllyIsLostAtOnce) {
  // An empty team (a roster lost with its save): nothing would ever die on our side.
  BootPlayingWithZone({});
  // With no allies there is no death to report a loss, so the fight has to notice by itself that
  // nobody can stand against the enemy.
  ASSERT_TRUE(team().empty());
  Monster* enemy = Wild(7, 12, kField + Vector3(0, 0, 4));
  const float contact = Collide(enemy);
  ASSERT_EQ(battle()->state, BattleSystem::State::WildBattle);
  ASSERT_TRUE(StepUntil([&] { return player().currentGameMode() == GameMode::Loose; }, 5)) << "the fight ends";
  // The fight opens 2.1 s after the contact, so a limit of 3 s leaves under a second for the loss
  // to be declared.
  EXPECT_LT(Time::time() - contact, 3.0f) << "as soon as it starts";
  EXPECT_TRUE(NVBehaviour::GAME->menuLose->gameObject()->activeSelf());
  // The retry button is tapped only if the battle has not closed by itself within 30 s; otherwise
  // the || skips the tap.
  ASSERT_TRUE(StepUntil([&] { return battle()->state == BattleSystem::State::None; }, 30) ||
              ui::TapObject(world(), NVBehaviour::GAME->menuLose->bRetry->gameObject()));
  EXPECT_TRUE(StepUntil([&] { return player().currentGameMode() == GameMode::Free; }, 30)) << "and play goes on";
}

TEST_F(BattleTest, SeveralFightsInARowHandleEachDeathOnce) {
  BootPlayingWithZone({DataMonster(0, 14), DataMonster(2, 14), DataMonster(4, 1)});
  std::vector<Monster*> allies;
  // Two separate counts for each ally: deaths it reported, and switches to none that followed. A
  // zone still listening from an earlier fight could push the second above the first.
  std::map<Monster*, int> deaths, handled;
  for (auto& r : team()) {
    Monster* m = r.get();
    allies.push_back(m);
    m->onMonsterDead.AddListener([&deaths, m](Monster*) { ++deaths[m]; });
    // The zone's answer to a death is the switch to none; each report gets one.
    m->onMonsterStateChanged.AddListener([&handled, m](State s) {
      if (s == State::none) ++handled[m];
    });
  }
  // The result is planned through the levels: allies of level 14 beat a level 2 enemy and lose to
  // one of level 30.
  struct Fight {
    int species, level;
    bool won;
  };
  int losses = 0;
  // Adds 1 for each change to Loose and 0 for other modes, so a single lost fight that reported
  // its loss twice would show as 2.
  player().onGameModeChange.AddListener([&](GameMode mode) { losses += mode == GameMode::Loose; });
  WildBattleZone* used = nullptr;
  for (const Fight& f : {Fight{7, 2, true}, Fight{5, 30, false}, Fight{3, 2, true}, Fight{9, 2, true}}) {
    // The lost fight leaves the avatar at its spawn point, so every round starts by bringing it
    // back to the field.
    avatar()->RespawnCharacter(kField);
    Step(2);
    Monster* enemy = Wild(f.species, f.level, kField + Vector3(0, 0, 4));
    Collide(enemy);
    ASSERT_TRUE(zone());
    if (used) {
      EXPECT_EQ(zone(), used) << "the zone is reused";
    }
    used = zone();
    if (f.won) {
      ASSERT_TRUE(StepUntil([&] { return z_captureOrDone(); }, 60)) << f.species;
      // The wait above also ends when the fight has closed without a capture phase, and then there
      // is nothing to decline.
      if (battle()->state != BattleSystem::State::None) {
        ASSERT_TRUE(cf::testing::DeclineCapture(*session));
      }
      ASSERT_EQ(battle()->state, BattleSystem::State::None) << f.species;
      EXPECT_TRUE(NVBehaviour::GAME->menuWin->gameObject()->activeSelf());
      ui::TapObject(world(), NVBehaviour::GAME->menuWin->bNext->gameObject());
    } else {
      ASSERT_TRUE(StepUntil([&] { return player().currentGameMode() == GameMode::Loose; }, 60));
      ui::TapObject(world(), NVBehaviour::GAME->menuLose->bRetry->gameObject());
      // The way back takes about 1.7 s after the tap, so 3 s is ample.
      ASSERT_TRUE(StepUntil([&] { return battle()->state == BattleSystem::State::None; }, 3));
    }
    StepSeconds(1.2f);
    // Checked after won and lost fights alike, as each ends along its own path and both must drop
    // every subscription.
    EXPECT_EQ(used->subscriptionCount(), 0) << "nothing left listening after fight " << f.species;
    for (Monster* m : allies) {
      EXPECT_FALSE(used->IsSubscribedTo(m));
      EXPECT_EQ(handled[m], deaths[m]) << "each death report handled once";
    }
  }
  EXPECT_EQ(losses, 1);
  int totalDeaths = 0;
  for (Monster* m : allies) totalDeaths += deaths[m];
  // A lower bound, because the level 1 ally may also fall in fights that are won.
  EXPECT_GE(totalDeaths, 3) << "the lost fight alone took the whole team";
}

TEST_F(BattleTest, CoordinatorRegistersOnceAndEndBattleOutsideAFightChangesNothing) {
  BootPlaying({DataMonster(0, 10)});
  BattleSystem* registered = battle();
  ASSERT_TRUE(registered);
  // Held through a reference so that the check after one frame can see the object gone without
  // touching freed memory.
  Ref<BattleSystem> second(GameObject::Create("SecondBattleSystem")->AddComponent<BattleSystem>());
  Step();
  EXPECT_FALSE(second) << "a second coordinator destroys itself";
  EXPECT_EQ(battle(), registered);

  // A real end of a fight sets the mode to Free. Starting from Menu makes a wrongly applied ending
  // visible.
  player().SetCurrentGameMode(GameMode::Menu);
  battle()->EndBattle();
  EXPECT_EQ(player().currentGameMode(), GameMode::Menu);
  EXPECT_EQ(battle()->state, BattleSystem::State::None);
}

TEST_F(BattleTest, CapturedMonsterJoinsASmallTeamAtFullHealthWithoutItsWildBonus) {
  BootPlayingWithZone({DataMonster(0, 14), DataMonster(2, 14)});
  Monster* enemy = Wild(7, 3, kField + Vector3(0, 0, 4));
  Collide(enemy);
  WildBattleZone* z = zone();
  ASSERT_TRUE(z);
  StepSeconds(2.2f);
  // Read during the fight, so it includes the doubling; half of it is what the monster should have
  // once it is caught.
  const float wildHealth = enemy->maxPv();
  // The capture half decides on success; the fight half closes with the catch.
  for (auto& m : team()) m->isWaiting = true;
  // With both sides waiting, nobody strikes while the capture is settled.
  enemy->isWaiting = true;
  // Called directly with true, the outcome of a successful catch, so the test depends neither on a
  // throw nor on chance.
  z->ResetBattleZone(true);
  ASSERT_EQ(team().size(), 3u);
  EXPECT_EQ(team()[2].get(), enemy);
  EXPECT_EQ(enemy->currentState(), State::Follow);
  EXPECT_EQ(enemy->maxPv(), wildHealth / 2) << "statistics from its level only";
  EXPECT_EQ(enemy->pv(), enemy->maxPv());
  EXPECT_EQ(enemy->transform()->parent(), NVBehaviour::GAME->transform()) << "it outlives the zone";
  // The newcomer goes to the end of the roster with its wild level and no experience.
  EXPECT_EQ(player().dataMonster().back(), DataMonster(7, 3));
  EXPECT_EQ(enemy->xp(), 0.0f) << "the newcomer gains nothing from its own defeat";
  // The zone may either empty its list or keep an entry that refers to nothing. Both are accepted,
  // as long as it no longer holds the caught monster.
  EXPECT_TRUE(z->monsterEnemies().empty() || !z->monsterEnemies()[0]);
  StepSeconds(1.2f);
  EXPECT_NEAR(enemy->transform()->localScale().x, 1.0f, 1e-4f);
  EXPECT_TRUE(enemy->gameObject()->activeInHierarchy());
}

}  // namespace
