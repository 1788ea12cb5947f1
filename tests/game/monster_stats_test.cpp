// Monster statistics, levels and experience, the wild bonus, potions and the species catalogue.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/species.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/player_prefs.h"
#include "engine/anim/animator.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/color_changer.h"
#include "game/monsters/event_anim_monster.h"
#include "game/monsters/monster.h"
#include "game/monsters/monster_stat.h"
#include "support/game_fixture.h"

using namespace cf;
using State = BaseMonster::MonsterState;

namespace {

// A bare world with the game's species catalogue and monster body.
class MonsterStatsTest : public ::testing::Test {
 protected:
  // A fresh in-memory store replaces the preference backend, so values saved by one test cannot
  // reach the next. Content is registered before the models and icons are counted and before any
  // test loads the monster body, and the manager is created between BeginBuild and EndBuild.
  void SetUp() override {
    PlayerPrefs::SetBackend(std::make_shared<MemoryStore>());
    content::RegisterResources();
    world.BeginBuild();
    rm = GameObject::Create("ResourcesManager")->AddComponent<ResourcesManager>();
    rm->numberMonster = ResourcesManager::CountMonsterModels();
    rm->numberMonsterIcon = ResourcesManager::CountMonsterIcons();
    world.EndBuild();
    // This reference is static and shared by all behaviours, so each test must point it at the
    // manager of its own world.
    NVBehaviour::RESOURCESMANAGER = Ref<ResourcesManager>(rm);
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.Tick(1.0f / 60.0f);
  }
  // The returned pointer is borrowed: tests never delete it. InitMonster runs right after
  // instantiation, so callers get a monster that already has its model, level and statistics.
  Monster* Spawn(int id, int lvl, State state = State::none) {
    auto body = Resources::Load<Prefab>(content::kMonsterBodyPath);
    Monster* m = InstantiateAs<Monster>(*body, {2, 0, 3}, Quaternion::identity());
    m->InitMonster(id, lvl, state);
    return m;
  }
  // Going through a record is the way to start with stored experience or the super-evolved flag.
  // This overload always starts in Follow.
  Monster* Spawn(const DataMonster& d) {
    auto body = Resources::Load<Prefab>(content::kMonsterBodyPath);
    Monster* m = InstantiateAs<Monster>(*body, {2, 0, 3}, Quaternion::identity());
    m->InitMonster(d, State::Follow);
    return m;
  }
  // Gives the live model the base statistics of the worked examples.
  static void SetBase(Monster* m, int pv, float rate, float damage) {
    // The base numbers are written to the model's own MonsterStat, and ResetStat then derives
    // health and damage from them. Without that call the monster would keep the numbers of its
    // species. ResetStat also refills health and drops boosts, so call this before hurting or
    // boosting the monster.
    m->stat()->pv = pv;
    m->stat()->attackRate = rate;
    m->stat()->damage = damage;
    m->ResetStat();
  }

  World world{7};
  ResourcesManager* rm = nullptr;
};

// Records four kinds of event in one list, so a test can check their order as well as their
// number. The listeners hold a pointer to this object, so it must stay alive and unmoved for as
// long as events are raised on the monster.
struct EventLog {
  std::vector<std::string> calls;
  void Attach(Monster* m) {
    m->onLvlUp.AddListener([this](float l) { calls.push_back("lvl " + Fmt(l)); });
    m->onXpGained.AddListener([this](float f) { calls.push_back("xp " + Fmt(f)); });
    m->onMonsterDamaged.AddListener([this](Monster*) { calls.push_back("damaged"); });
    m->onMonsterDead.AddListener([this](Monster*) { calls.push_back("dead"); });
  }
  static std::string Fmt(float v) {
    char b[32];
    // %g drops trailing zeros, so 4.0 is logged as "4" and 0.875 stays "0.875". The expected
    // strings below rely on this.
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
};

TEST(DataMonsterTest, NewRecordAndLevellingRule) {
  EXPECT_EQ(DataMonster(), DataMonster(0, 1, 0.0f, false));
  struct Case {
    int lvl;
    float xp;
    int lvlAfter;
    float xpAfter;
  };
  // Each level is paid for with its own number. Level 1 with 10 points pays 1, 2, 3 and 4 and ends
  // at level 5 with 0. Level 3 with 6.5 pays 3, and the remaining 3.5 is below 4. Level -2 "pays"
  // -2 and -1, which raises experience to 3, then pays 0, 1 and 2 and stops at level 3 with 0.
  for (Case c : {Case{2, 2, 3, 0}, Case{3, 6.5f, 4, 3.5f}, Case{1, 0.5f, 1, 0.5f}, Case{1, 10, 5, 0},
                 Case{4, 3.99f, 4, 3.99f}, Case{0, 0, 1, 0}, Case{-2, 0, 3, 0}, Case{3, -1, 3, -1}}) {
    DataMonster d(7, c.lvl, c.xp, true);
    d.UseXpForLevels();
    EXPECT_EQ(d, DataMonster(7, c.lvlAfter, c.xpAfter, true)) << c.lvl << " with " << c.xp;
  }
  // Leaving level L costs L: reaching level L from 1 takes L (L - 1) / 2 in total.
  for (int target = 1; target <= 40; ++target) {
    // The totals are whole numbers, at most 780 for level 40, so float holds them exactly and the
    // comparison with zero needs no tolerance.
    float total = target * (target - 1) / 2.0f;
    DataMonster exact(0, 1, total);
    exact.UseXpForLevels();
    EXPECT_EQ(exact.monsterLvl, target);
    EXPECT_EQ(exact.monsterExperience, 0.0f);
    if (target > 1) {
      // For target 4 the total is 6. With 5.5 points, levels 1 and 2 are paid and 2.5 is left,
      // less than the 3 needed. Target 1 is skipped because no level lies below the starting one.
      DataMonster shortBy(0, 1, total - 0.5f);
      shortBy.UseXpForLevels();
      EXPECT_EQ(shortBy.monsterLvl, target - 1) << "half a point short stays below";
    }
  }
}

TEST(DataMonsterTest, DamagedExperienceEndsInsteadOfHanging) {
  // Subtracting a small level cost changes neither infinity nor 1e30 in float, so paying level by
  // level would never run out of points. The cap on levels per conversion is what ends the loop.
  for (float xp : {INFINITY, 1e30f}) {
    DataMonster d(0, 1, xp);
    d.UseXpForLevels();
    EXPECT_GT(d.monsterLvl, 1);
    EXPECT_LE(d.monsterLvl, 1 + DataMonster::MAX_LEVELS_PER_CONVERSION);
  }
  // Ordered comparisons with NaN are false, so the points never count as enough and the level
  // stays at 1.
  DataMonster nan(0, 1, NAN);
  nan.UseXpForLevels();
  EXPECT_EQ(nan.monsterLvl, 1);
}

TEST_F(MonsterStatsTest, ResetStatFollowsLevelAndBase) {
  struct Case {
    int lvl;
    bool superEvolve;
    float pv, damage, hit;
  };
  // Base health 3 and damage 1.
  for (Case c : {Case{1, false, 9, 1.5f, 1.5f}, Case{5, false, 33, 3.5f, 3.5f}, Case{5, true, 33, 3.5f, 5.25f},
                 Case{0, false, 3, 1, 1}, Case{-1, false, -3, 0.5f, 0.5f}}) {
    Monster* m = Spawn(0, c.lvl);
    m->SetIsSuperEvolve(c.superEvolve);
    SetBase(m, 3, 1.5f, 1.0f);
    EXPECT_EQ(m->lvl(), c.lvl);
    EXPECT_EQ(m->maxPv(), c.pv) << "level " << c.lvl;
    EXPECT_EQ(m->pv(), c.pv);
    EXPECT_EQ(m->damage(), c.hit);
    EXPECT_EQ(m->attackRate(), 1.5f) << "the attack interval ignores the level";
    EXPECT_EQ(m->attackTimer(), 1.5f) << "the first attack comes at once";
    EXPECT_EQ(m->isAlive(), c.pv > 0);
  }
  // A species' own numbers, in 32-bit float arithmetic.
  Monster* m = Spawn(9, 7);
  SetBase(m, 7, 0.8f, 2.1f);
  EXPECT_EQ(m->maxPv(), 2.0f * 7.0f * 7.0f + 7.0f);
  // The comparison is exact and 2.1 has no exact float form, so the order of operations matters
  // here. Regrouping the formula, on either side, can change the last bit.
  EXPECT_EQ(m->damage(), 2.1f + 2.1f * (0.5f * 7.0f));
}

TEST_F(MonsterStatsTest, GainXpLevelsUpOncePerLevelThenReportsTheGauge) {
  struct Case {
    int lvl;
    float xp;
    int gain;
    int lvlAfter;
    float xpAfter;
    std::vector<std::string> events;
  };
  // The xp event carries the filled share of the gauge, experience divided by level. 2.5 + 4 = 6.5
  // pays 3 for level 4 and leaves 3.5, reported as 3.5 / 4 = 0.875. It comes once, after all the
  // level events, and also when no level is gained.
  for (const Case& c :
       {Case{3, 2.5f, 4, 4, 3.5f, {"lvl 4", "xp 0.875"}}, Case{2, 0, 2, 3, 0, {"lvl 3", "xp 0"}},
        Case{1, 0, 10, 5, 0, {"lvl 2", "lvl 3", "lvl 4", "lvl 5", "xp 0"}}, Case{6, 1, 2, 6, 3, {"xp 0.5"}}}) {
    Monster* m = Spawn(DataMonster(4, c.lvl, c.xp));
    ASSERT_EQ(m->lvl(), c.lvl);
    // Boost and damage are applied first so that their removal can be seen. The last case gains no
    // level, yet it passes the same checks: GainXp restores full health and drops the boost either
    // way. The log is attached afterwards, so this hit is not in it.
    m->GetBoost(TypeEffect::Boost);
    m->TakeDommage(1);
    EventLog log;
    log.Attach(m);
    m->GainXp(c.gain);
    EXPECT_EQ(m->lvl(), c.lvlAfter);
    EXPECT_EQ(m->xp(), c.xpAfter);
    EXPECT_EQ(log.calls, c.events);
    // Statistics of the new level, full health, boost gone.
    Monster* fresh = Spawn(4, c.lvlAfter);
    EXPECT_EQ(m->maxPv(), fresh->maxPv());
    EXPECT_EQ(m->pv(), m->maxPv());
    EXPECT_EQ(m->damage(), fresh->damage());
  }
}

TEST_F(MonsterStatsTest, RecordWithUnconvertedExperienceGetsTheStatisticsOfItsLevel) {
  Monster* m = Spawn(DataMonster(2, 2, 5.5f));
  EXPECT_EQ(m->lvl(), 4) << "2 -> 3 costs 2, 3 -> 4 costs 3";
  EXPECT_EQ(m->xp(), 0.5f);
  // A monster spawned directly at level 4 is the reference. Matching it shows that stored
  // experience is converted before the statistics are worked out, not after.
  Monster* fresh = Spawn(2, 4);
  EXPECT_EQ(m->maxPv(), fresh->maxPv());
  EXPECT_EQ(m->damage(), fresh->damage());
}

TEST_F(MonsterStatsTest, WildBonusDoublesCurrentHealthAndSpeedsUpAttacks) {
  Monster* m = Spawn(12, 1, State::Wild);
  SetBase(m, 3, 1.5f, 1.0f);
  m->ChangeStateMonster(State::Battle);
  m->IncressStatWildMonster();
  // Level 1 with base 3 gives 9 health, doubled to 18, and the maximum follows. The attack
  // interval drops by a tenth to 1.35, and damage rises from 1.5 by 35 percent to 2.025.
  EXPECT_EQ(m->pv(), 18.0f);
  EXPECT_EQ(m->maxPv(), 18.0f);
  EXPECT_EQ(m->attackRate(), 1.5f - 1.5f * 0.1f);
  EXPECT_EQ(m->attackTimer(), m->attackRate()) << "the next attack comes at once";
  EXPECT_EQ(m->damage(), 1.5f + 1.5f * 0.35f);
  EXPECT_NEAR(m->damage(), 2.025f, 1e-6f);

  Monster* hurt = Spawn(12, 1, State::Battle);
  SetBase(hurt, 3, 1.5f, 1.0f);
  // 9 - 4 leaves 5, which doubles to 10. That also becomes the new maximum, below the 18 an unhurt
  // monster gets.
  hurt->TakeDommage(4);
  hurt->IncressStatWildMonster();
  EXPECT_EQ(hurt->pv(), 10.0f) << "the current health is doubled, not the maximum";
  EXPECT_EQ(hurt->maxPv(), 10.0f);
}

TEST_F(MonsterStatsTest, PotionsHealPastTheMaximumAndBoostsCompound) {
  // The prefab sits at height 1 while the effects are expected 1.5 above the monster, so the
  // position check below cannot pass on the prefab's own offset.
  auto fx = MakePrefab("FxPotion", [](GameObject& g) { g.transform()->SetLocalPosition({0, 1, 0}); });
  Monster* m = Spawn(0, 1, State::Follow);
  m->_fxHealing = fx;
  m->_fxDamage = fx;
  SetBase(m, 3, 1.5f, 1.0f);
  EventLog log;
  log.Attach(m);

  m->GetBoost(TypeEffect::Heal);
  EXPECT_EQ(m->pv(), 9.0f + 9.0f * 0.3f);
  EXPECT_GT(m->pv(), m->maxPv());
  // Healing raises the same event as a hit, so a listener must not take it as proof that health
  // went down.
  EXPECT_EQ(log.calls, std::vector<std::string>{"damaged"});

  m->GetBoost(TypeEffect::Boost);
  m->GetBoost(TypeEffect::Boost);
  // Each boost multiplies damage by 1.3, and 1.3 * 1.3 = 1.69. The product is rounded at each
  // step, hence the comparison with a small tolerance.
  EXPECT_FLOAT_EQ(m->damage(), 1.5f * 1.69f);
  m->SetIsSuperEvolve(true);
  EXPECT_FLOAT_EQ(m->damage(), 1.5f * 1.69f * 1.5f) << "the boost applies before the super-evolution factor";
  EXPECT_EQ(log.calls.size(), 1u) << "a boost does not refresh health displays";

  // One heal and two boosts leave three effects, each a child of the monster.
  ASSERT_EQ(m->trash().size(), 3u);
  for (const Ref<GameObject>& t : m->trash()) {
    ASSERT_TRUE(t);
    EXPECT_EQ(t->transform()->parent(), m->transform());
    Vector3 expected = m->transform()->position() + Vector3{0, 1.5f, 0};
    EXPECT_NEAR(Vector3::Distance(t->transform()->position(), expected), 0, 1e-5f);
  }

  // The reset removes the extra health and both boosts but keeps super evolution, so damage is 1.5
  // * 1.5 = 2.25.
  m->ResetStat();
  EXPECT_EQ(m->pv(), 9.0f);
  EXPECT_EQ(m->damage(), 1.5f * 1.5f);

  // The list is copied first because disabling empties the monster's own. A Ref turns false once
  // its object is destroyed, so the copies show whether the effects are really gone.
  std::vector<Ref<GameObject>> spawned = m->trash();
  m->SetEnabled(false);
  Step();
  for (auto& t : spawned) EXPECT_FALSE(t) << "potion effects go when the monster is disabled";
  EXPECT_TRUE(m->trash().empty());
}

TEST_F(MonsterStatsTest, UnknownPotionChangesNothing) {
  Monster* m = Spawn(3, 4, State::Battle);
  m->_fxHealing = m->_fxDamage = MakePrefab("Fx", {});
  EventLog log;
  log.Attach(m);
  const float pv = m->pv(), damage = m->damage();
  // The object count would reveal an effect that was spawned but never entered in the trash list.
  const std::size_t objects = world.objectCount();
  m->GetBoost(static_cast<TypeEffect>(2));
  m->GetBoost(static_cast<TypeEffect>(-1));
  EXPECT_EQ(m->pv(), pv);
  EXPECT_EQ(m->damage(), damage);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_TRUE(m->trash().empty());
  EXPECT_EQ(world.objectCount(), objects);
}

TEST_F(MonsterStatsTest, HitsLowerHealthAndEveryHitAtOrBelowZeroReportsDeath) {
  Monster* m = Spawn(6, 1, State::Battle);
  SetBase(m, 3, 1.5f, 1.0f);
  EventLog log;
  log.Attach(m);
  // Health goes 9, 4, 0, -1. Zero already counts as dead, "damaged" comes before "dead", and
  // hitting a dead monster reports death again, so listeners must cope with repeated calls.
  m->TakeDommage(5);
  EXPECT_EQ(m->pv(), 4.0f);
  m->TakeDommage(4);
  EXPECT_FALSE(m->isAlive());
  m->TakeDommage(1);
  EXPECT_EQ(m->pv(), -1.0f);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"damaged", "damaged", "dead", "damaged", "dead"}));
}

TEST_F(MonsterStatsTest, ChangingSpeciesReplacesTheModelAtOnce) {
  Monster* m = Spawn(0, 5, State::Follow);
  // Leaving level 5 costs 5, so these 2 points stay as experience and can be seen to carry over.
  m->GainXp(2);
  Ref<GameObject> old(m->visuel());
  ASSERT_TRUE(old);
  m->TakeDommage(3);
  m->ChangeMonster(1);
  EXPECT_FALSE(old) << "the old model is gone before the new one is searched";
  EXPECT_EQ(m->id(), 1);
  // The search includes inactive objects. A leftover old model would make the count 2 and could be
  // picked up in place of the new one. No tick runs in between, so removal has to be immediate.
  EXPECT_EQ(m->gameObject()->GetComponentsInChildren<MonsterStat>(true).size(), 1u);
  EXPECT_EQ(m->stat()->gameObject(), m->visuel());
  EXPECT_EQ(m->visuel()->transform()->parent(), m->transform());
  EXPECT_TRUE(m->stat()->isEvolution);
  EXPECT_EQ(m->lvl(), 5);
  EXPECT_EQ(m->xp(), 2.0f) << "level and experience carry over";
  // 11 is 2 * 5 + 1, the health factor at level 5.
  EXPECT_EQ(m->maxPv(), m->stat()->pv * 11.0f);
  EXPECT_EQ(m->pv(), m->maxPv());
}

TEST_F(MonsterStatsTest, SpeciesIdsOutsideTheCatalogueWrapAndKeepTheirNumber) {
  const int count = rm->numberMonster;
  ASSERT_GT(count, 0);
  for (int id : {count + 3, 99, -1}) {
    Monster* m = Spawn(id, 2, State::Wild);
    EXPECT_EQ(m->id(), id);
    ASSERT_TRUE(m->stat());
    // In C++ the remainder of a negative number is negative or zero, so count is added before
    // taking it again. With 16 species, -1 would give slot 15 and 99 would give slot 3. Only the
    // model lookup wraps; the monster keeps the id it was given.
    int slot = ((id % count) + count) % count;
    EXPECT_EQ(m->visuel()->name, "Monster" + std::to_string(slot));
    EXPECT_EQ(m->stat()->pv, content::Species()[static_cast<std::size_t>(slot)].pv);
  }
}

TEST_F(MonsterStatsTest, SuperEvolvedRecordShowsItsExtraParts) {
  for (bool se : {false, true}) {
    Monster* m = Spawn(DataMonster(3, 21, 0, se));
    EXPECT_EQ(m->isSuperEvolve(), se);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(m->stat()->seElements.empty());
    for (auto& part : m->stat()->seElements) EXPECT_EQ(part->activeSelf(), se);
  }
}

TEST_F(MonsterStatsTest, StatesAreStoredAnnouncedAndTagTheObject) {
  Monster* m = Spawn(8, 3, State::Wild);
  EXPECT_EQ(m->currentState(), State::Wild);
  EXPECT_EQ(m->gameObject()->tag, "Monster") << "the avatar starts wild battles on this tag";
  std::vector<State> seen;
  m->onMonsterStateChanged.AddListener([&](State s) { seen.push_back(s); });
  m->ChangeStateMonster(State::Battle);
  m->ChangeStateMonster(State::Battle);
  m->ChangeStateMonster(State::Follow);
  // Setting the state it already has is announced again, so listeners cannot assume that the state
  // differs from the last one.
  EXPECT_EQ(seen, (std::vector<State>{State::Battle, State::Battle, State::Follow}));
  EXPECT_EQ(m->gameObject()->tag, "Untagged");
}

// The catalogue the game ships.
TEST_F(MonsterStatsTest, SpeciesCatalogueIsCompleteAndConsistent) {
  const auto& species = content::Species();
  ASSERT_GE(species.size(), 16u);
  EXPECT_EQ(rm->numberMonster, static_cast<int>(species.size()));
  EXPECT_EQ(rm->numberMonsterIcon, static_cast<int>(species.size()));
  std::set<std::string> names;
  int superLines = 0, standalone = 0;
  for (int id = 0; id < rm->numberMonster; ++id) {
    const content::SpeciesDef& s = species[static_cast<std::size_t>(id)];
    names.insert(s.name);
    Monster* m = Spawn(id, 1, State::Follow);
    ASSERT_TRUE(m->stat()) << id;
    const MonsterStat& st = *m->stat();
    EXPECT_EQ(st.pv, s.pv);
    EXPECT_GE(st.tauxCapture, 0.15f);
    EXPECT_LE(st.tauxCapture, 0.5f);
    ASSERT_GE(m->visuel()->transform()->childCount(), 2);
    EXPECT_TRUE(m->visuel()->transform()->GetChild(1)->gameObject()->activeSelf()) << "a live monster shows child 1";
    // What the behaviour reaches on the model: the animator's two parameters,
    // the hit-frame relay back to this monster, the tint, the extra parts.
    ASSERT_TRUE(m->anim()) << id;
    EXPECT_EQ(m->anim()->gameObject(), m->visuel());
    EXPECT_TRUE(m->anim()->HasParameter("walk")) << id;
    EXPECT_TRUE(m->anim()->HasParameter("attack")) << id;
    auto* relay = m->visuel()->GetComponent<EventAnimMonster>();
    ASSERT_TRUE(relay) << id;
    EXPECT_EQ(relay->monster(), m);
    EXPECT_TRUE(m->visuel()->GetComponent<ColorChanger>()) << id;
    ASSERT_FALSE(st.seElements.empty()) << id;
    for (const Ref<GameObject>& part : st.seElements) {
      ASSERT_TRUE(part) << id;
      EXPECT_FALSE(part->activeSelf()) << id << ": only super-evolved monsters show it";
    }
    if (st.canEvolve) {
      // Ids past the end wrap to another species, so a wrong target would still spawn a monster.
      // The range has to be checked before spawning.
      ASSERT_LT(st.idEvolve, rm->numberMonster);
      Monster* evolved = Spawn(st.idEvolve, 1);
      EXPECT_TRUE(evolved->stat()->isEvolution) << id;
      EXPECT_GT(st.levelEvolve, 0);
      // Counts lines whose evolved form is the last one and super-evolves at a higher level than
      // the first evolution.
      if (!evolved->stat()->canEvolve && evolved->stat()->levelSuperEvolve > st.levelEvolve) ++superLines;
    } else if (!st.isEvolution) {
      ++standalone;
    }
    // Fights last seconds: a lone equal-level opponent with the wild bonus
    // goes down within half a minute of this species' hits at level 5.
    Monster* self = Spawn(id, 5);
    Monster* foe = Spawn(id, 5);
    foe->IncressStatWildMonster();
    // Hits needed times the interval between them. With base health 3, damage 1 and interval 1.5,
    // the foe has 33 * 2 = 66 health, and 66 / 3.5 * 1.5 is about 28 seconds, just inside the
    // limit.
    float seconds = foe->pv() / self->damage() * self->attackRate();
    EXPECT_LT(seconds, 30.0f) << s.name;
    EXPECT_GT(seconds, 3.0f) << s.name;
  }
  EXPECT_EQ(names.size(), species.size()) << "every species has its own name";
  EXPECT_GE(superLines, 5);
  EXPECT_GE(standalone, 1);
}

TEST_F(MonsterStatsTest, IconsAndNavigationSettings) {
  std::set<std::vector<std::uint8_t>> distinct;
  for (int id = 0; id < rm->numberMonsterIcon; ++id) {
    auto icon = rm->GetMonsterIcon(id);
    ASSERT_TRUE(icon) << id;
    EXPECT_EQ(icon->name, "MonsterIcon" + std::to_string(id));
    const int w = icon->width;
    ASSERT_GE(w, 32);
    ASSERT_EQ(icon->height, w) << "square";
    // The pixel buffer is read directly below, so it has to be filled first.
    icon->EnsurePixels();
    ASSERT_EQ(icon->pixels.size(), static_cast<std::size_t>(w) * static_cast<std::size_t>(w) * 4u);
    EXPECT_EQ(icon->pixels[3], 0) << "the corner is clear";
    // Pixels are four bytes each, stored row by row, with alpha last. For width 32 the middle
    // pixel is 16 * 32 + 16 = 528, and its alpha is at 528 * 4 + 3 = 2115.
    EXPECT_EQ(icon->pixels[static_cast<std::size_t>((w / 2) * w + w / 2) * 4 + 3], 255) << "the body covers the middle";
    EXPECT_EQ(content::DrawMonsterIcon(content::Species()[static_cast<std::size_t>(id)], w)->pixels, icon->pixels)
        << "drawing is deterministic";
    distinct.insert(icon->pixels);
  }
  // The set keeps one copy of identical images, so the sizes match only if no two species share an
  // icon.
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(rm->numberMonsterIcon));

  auto chase = rm->GetNavmeshAgentSettings(content::kChaseNavSetting);
  auto wild = rm->GetNavmeshAgentSettings(content::kWildNavSetting);
  ASSERT_TRUE(chase);
  ASSERT_TRUE(wild);
  EXPECT_LT(wild->speed, chase->speed) << "roaming is slower than chasing";
  EXPECT_GT(wild->speed, 0.0f);
}

}  // namespace
