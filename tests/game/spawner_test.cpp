// Spawners on the real first map: the start population and its levels, the
// 5-second top-up, dormant spawners, where monsters appear, areas with no
// usable point, zone selection and the map's arrival point.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "content/maps/map_kit.h"
#include "content/species.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "game/framework/data_manager.h"
#include "game/flow/game.h"
#include "game/framework/nv_scene_manager.h"
#include "game/monsters/monster.h"
#include "game/world/character.h"
#include "game/world/map.h"
#include "game/world/monster_spawner.h"
#include "game/world/player.h"
#include "game/world/zone_manager.h"
#include "support/game_fixture.h"

using namespace cf;
namespace maps = cf::content::maps;
using Entry = MonsterSpawner::StructSpawnMonster;

namespace {

// Boots the game and waits until Map0 is active, so the tests run against the real map, avatar and
// navigation mesh. The helpers add test spawners beside the map's own and read back which monsters
// are still wild.
class SpawnerTest : public cf::testing::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Boot();
    Step(2);
    NvSceneManager* loader = NVBehaviour::GAME->nvSceneManager.get();
    // The wait is capped at 600 steps, so a load that never ends fails the assertion below rather
    // than hanging the run. A fatal failure in SetUp also keeps the test body from running on the
    // wrong scene.
    for (int i = 0; i < 600 && loader->loading(); ++i) Step();
    ASSERT_EQ(world().scenes().GetActiveScene()->name(), "Map0");
  }
  Character* Avatar() { return NVBehaviour::PLAYER->character.get(); }
  // A spawner in the meadow's open encounter area, away from the avatar.
  MonsterSpawner* MakeSpawner(std::vector<Entry> table, bool running = true, Vector3 at = {0, 0, -22},
                              Vector3 size = {12, 0, 6}, Transform* parent = nullptr,
                              const char* name = "TestSpawner") {
    // The spawner's fields are filled right after AddComponent and before any frame runs, because
    // a running spawner reads them when it starts on the next Step. The position is set after
    // parenting, so `at` is where the spawner ends up in the world, even under a parent.
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent, false);
    go->transform()->SetPosition(at);
    auto* s = go->AddComponent<MonsterSpawner>();
    s->_prefabMonster = Resources::Load<Prefab>(content::kMonsterBodyPath);
    s->_volumeSize = size;
    s->_dataSpawn = std::move(table);
    s->isRunning = running;
    return s;
  }
  // Skips empty references and monsters that have left the Wild state, so the result can be
  // shorter than monsterZone(). It is a copy, which lets callers destroy monsters while looping
  // over it; the raw pointers must not be used after that.
  static std::vector<Monster*> Live(MonsterSpawner* s) {
    std::vector<Monster*> out;
    for (const Ref<Monster>& m : s->monsterZone())
      if (m && m->currentState() == BaseMonster::MonsterState::Wild) out.push_back(m.get());
    return out;
  }
};

// Each entry reads species, count, lowest level, highest level: two of species 3 at levels 2 to 4
// and one of species 7 at level 5. That makes a target population of 3.
const std::vector<Entry> kTable = {{3, 2, 2, 4}, {7, 1, 5, 5}};

TEST_F(SpawnerTest, StartFillsTheTableWithLevelsRaisedByNinetyPerLoop) {
  DataManager* dm = NVBehaviour::DATAMANAGER.get();
  for (int loop = 0; loop < 3; ++loop) {
    SCOPED_TRACE(loop);
    ASSERT_EQ(dm->GetLoopNumber(), loop);
    // Each loop adds 90 levels to both ends of the range. In the third pass (loop 2) the bonus is
    // 180, so species 3 must come out at 182 to 184 and species 7 at 185.
    const int bonus = 90 * loop;
    MonsterSpawner* s = MakeSpawner(kTable);
    Step();  // first active: starts
    ASSERT_EQ(s->monsterZone().size(), 3u);
    EXPECT_EQ(s->maxMonsterInZone(), 3);
    std::map<int, int> perSpecies;
    for (Monster* m : Live(s)) {
      perSpecies[m->id()]++;
      if (m->id() == 3) {
        EXPECT_GE(m->lvl(), 2 + bonus);
        EXPECT_LE(m->lvl(), 4 + bonus);
      } else {
        EXPECT_EQ(m->lvl(), 5 + bonus);
      }
      EXPECT_EQ(m->transform()->parent(), s->transform()) << "monsters live under their spawner";
    }
    EXPECT_EQ(perSpecies, (std::map<int, int>{{3, 2}, {7, 1}}));
    // Both ends of the level range come out, nothing beyond them.
    std::set<int> levels;
    // With three equally likely levels, 40 draws miss one of them about 3 times in 10 million, so
    // the exact comparison of the sets below is not flaky. Each monster is destroyed once its
    // level is noted, so they do not pile up in the area.
    for (int i = 0; i < 40; ++i) {
      Monster* m = s->SpawnMonster(kTable[0]);
      ASSERT_TRUE(m);
      levels.insert(m->lvl());
      DestroyImmediate(m->gameObject());
    }
    EXPECT_EQ(levels, (std::set<int>{2 + bonus, 3 + bonus, 4 + bonus}));
    DestroyImmediate(s->gameObject());
    dm->AddLoop();
  }
}

TEST_F(SpawnerTest, TopUpEveryFiveSecondsReplacesDestroyedAndCaughtMonsters) {
  MonsterSpawner* s = MakeSpawner(kTable);
  Step();
  ASSERT_EQ(Live(s).size(), 3u);
  StepSeconds(0.5f);
  // Keeps the three starting monsters by pointer: one is destroyed and one is caught, which are
  // the two ways a place in the area falls free. The third is left alone and is the single one
  // counted before the next top-up.
  std::vector<Monster*> first = Live(s);
  Destroy(first[0]->gameObject());                                  // beaten and removed
  first[1]->ChangeStateMonster(BaseMonster::MonsterState::Follow);  // caught: joins the team
  StepSeconds(4.2f);                                                // 4.7 s after the start
  EXPECT_EQ(Live(s).size(), 1u) << "nothing replaced before the next top-up";
  StepSeconds(0.5f);  // 5.2 s
  ASSERT_EQ(Live(s).size(), 3u);
  // Live() would hide a caught monster by its state, so the raw list is measured too: 3 here means
  // the caught one was really dropped from it, not just filtered out.
  EXPECT_EQ(s->monsterZone().size(), 3u) << "the caught one no longer counts";
  EXPECT_EQ(s->maxMonsterInZone(), 3) << "the target never grows";
  // A replacement may be of either species, so the start's split of two and one is not expected
  // any more.
  for (Monster* m : Live(s)) EXPECT_TRUE(m->id() == 3 || m->id() == 7);
  StepSeconds(5);
  EXPECT_EQ(Live(s).size(), 3u) << "a full area stays as it is";
}

// The counts are 4 and 1, so a choice weighted by count would give species 7 about 20% of the
// picks, while an equal choice between the two entries gives 50%.
TEST_F(SpawnerTest, TopUpPicksEveryTableEntryWithEqualChanceWhateverItsCount) {
  MonsterSpawner* s = MakeSpawner({{3, 4, 1, 1}, {7, 1, 1, 1}});
  Step();
  ASSERT_EQ(s->maxMonsterInZone(), 5);
  std::map<int, int> picked;
  for (int round = 0; round < 80; ++round) {
    for (Monster* m : Live(s)) DestroyImmediate(m->gameObject());
    // Calling the top-up directly refills the emptied area without waiting five seconds per round.
    s->UpdateSpawner();
    ASSERT_EQ(Live(s).size(), 5u);
    for (Monster* m : Live(s)) picked[m->id()]++;
  }
  // 80 rounds of 5 monsters make 400 picks. At an even chance the share's standard deviation is
  // 0.025, so the limits of 0.4 and 0.6 lie four deviations out and chance rarely crosses them.
  const float share7 = picked[7] / 400.0f;
  EXPECT_GT(share7, 0.4f) << "an entry's count does not weigh the top-up's choice";
  EXPECT_LT(share7, 0.6f);
}

TEST_F(SpawnerTest, TheMeadowsRunningSpawnerKeepsItsPopulation) {
  MonsterSpawner* s = nullptr;
  for (MonsterSpawner* c : FindObjectOfType<ZoneManager>()->GetZonesSpawners())
    if (c->gameObject()->activeSelf()) s = c;
  ASSERT_TRUE(s);
  const std::size_t target = static_cast<std::size_t>(s->maxMonsterInZone());
  // Two monsters are needed because the test destroys the first in the list and catches the
  // second.
  ASSERT_GE(target, 2u);
  StepSeconds(1);
  ASSERT_EQ(s->monsterZone().size(), target);
  Destroy(s->monsterZone()[0]->gameObject());
  s->monsterZone()[1]->ChangeStateMonster(BaseMonster::MonsterState::Follow);
  StepSeconds(5.1f);  // a top-up has run since, wherever the 5-second beat stood
  EXPECT_EQ(s->monsterZone().size(), target) << "back to its target";
  StepSeconds(5);
  EXPECT_EQ(s->monsterZone().size(), target) << "never beyond it";
  EXPECT_EQ(static_cast<std::size_t>(s->maxMonsterInZone()), target);
  EXPECT_EQ(s->skippedSpawns(), 0);
}

TEST_F(SpawnerTest, DormantSpawnerNeverSpawns) {
  MonsterSpawner* s = MakeSpawner(kTable, /*running=*/false);
  // Eleven seconds pass two 5-second beats, so neither a start nor a later top-up can go
  // unnoticed. Monsters are created under their spawner, hence the check on its child count as
  // well.
  StepSeconds(11);
  EXPECT_TRUE(s->monsterZone().empty());
  EXPECT_EQ(s->transform()->childCount(), 0);
  s->UpdateSpawner();
  EXPECT_TRUE(s->monsterZone().empty()) << "a top-up of a dormant spawner does nothing";
}

TEST_F(SpawnerTest, MonstersAppearOnTheGroundInsideTheAreaAndGrowInOneSecond) {
  const Vector3 at{0, 0, -22}, size{12, 0, 6};
  MonsterSpawner* s = MakeSpawner({{3, 6, 2, 4}}, /*running=*/false, at, size);
  // InitSpawner is called by hand so that no frame passes before the checks: the monsters are
  // still at their first scale of 0.01 and on the point where they were placed. The area spans x
  // from -6 to 6 and z from -25 to -19.
  s->InitSpawner();
  ASSERT_EQ(s->monsterZone().size(), 6u);
  const Vector3 avatar = Avatar()->transform()->position();
  for (Monster* m : Live(s)) {
    Vector3 p = m->transform()->position();
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_LE(std::abs(p.x - at.x), size.x / 2 + 1e-4f);
    EXPECT_LE(std::abs(p.z - at.z), size.z / 2 + 1e-4f);
    EXPECT_GE(Vector3::Distance(p, avatar), MonsterSpawner::MIN_DISTANCE_TO_CHARACTER);
    EXPECT_NEAR(m->transform()->localScale().x, 0.01f, 1e-6f);
  }
  StepSeconds(0.5f);
  for (Monster* m : Live(s)) {
    EXPECT_GT(m->transform()->localScale().x, 0.3f);
    EXPECT_LT(m->transform()->localScale().x, 0.99f);
  }
  // This brings the total to 1.05 s, just past the one-second growth.
  StepSeconds(0.55f);
  for (Monster* m : Live(s)) EXPECT_FLOAT_EQ(m->transform()->localScale().y, 1.0f);
}

TEST_F(SpawnerTest, AnAreaWithNoUsablePointSkipsItsSpawnsWithALogLineInsteadOfHanging) {
  struct Case {
    const char* name;
    Vector3 at;
    bool recoversWhenTheAvatarLeaves;
    const char* why;
  } cases[] = {
      {"SpawnerUnderTheAvatar", maps::kStartPoint, true, "within 10 units of the avatar"},
      {"SpawnerOffTheMap", {100, 0, 100}, false, "on the navigation mesh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left the avatar at the west point, so it is put back first; otherwise the
    // distance rule would not be tested from the start point.
    Avatar()->TpCharacter(maps::kStartPoint);
    Step();
    const auto linesBefore = log.lines().size();
    MonsterSpawner* s = MakeSpawner(kTable, /*running=*/false, c.at, {4, 0, 4}, nullptr, c.name);
    // InitSpawner also wakes a dormant spawner: its top-ups run from here on, which is why the
    // first case can fill up 5.1 seconds later.
    s->InitSpawner();  // returns: the search is bounded
    EXPECT_TRUE(s->monsterZone().empty());
    EXPECT_EQ(s->maxMonsterInZone(), 3) << "the target stays the table's total";
    // The start's three, and the three the first top-up (right after it) tries again.
    EXPECT_EQ(s->skippedSpawns(), 6);
    int lines = 0;
    // Just the lines logged since this case began are counted, and a line must hold the spawner's
    // name, the word "skipped" and the expected reason together.
    for (auto i = linesBefore; i < log.lines().size(); ++i)
      if (log.lines()[i].find(std::string("[MonsterSpawner] ") + c.name) != std::string::npos &&
          log.lines()[i].find("skipped") != std::string::npos && log.lines()[i].find(c.why) != std::string::npos)
        ++lines;
    EXPECT_EQ(lines, 6) << "one line per skipped spawn, naming the spawner and why";

    Avatar()->TpCharacter(maps::kWestPoint);  // 26 units away
    StepSeconds(5.1f);
    // The first spawner is blocked by the avatar alone, so it fills at the next top-up. The second
    // lies off the navigation mesh, which the avatar's leaving does not change.
    EXPECT_EQ(Live(s).size(), c.recoversWhenTheAvatarLeaves ? 3u : 0u);
    for (Monster* m : Live(s))
      EXPECT_GE(Vector3::Distance(m->transform()->position(), Avatar()->transform()->position()), 10.0f);
    DestroyImmediate(s->gameObject());
  }
}

TEST_F(SpawnerTest, ZoneManagerKeepsOnlyTheSpawnerNearestTheAvatarRunning) {
  // The meadow itself: from its start point the eastern spawner is the nearer one.
  auto* meadow = FindObjectOfType<ZoneManager>();
  ASSERT_TRUE(meadow);
  auto own = meadow->GetZonesSpawners();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_FALSE(own[0]->gameObject()->activeSelf());
  EXPECT_TRUE(own[1]->gameObject()->activeSelf());
  EXPECT_EQ(own[1]->monsterZone().size(), static_cast<std::size_t>(own[1]->maxMonsterInZone()));
  EXPECT_TRUE(own[0]->monsterZone().empty()) << "a spawner switched off before it started never spawns";

  // Distances from the avatar on the start point, as in the map: (first, second).
  struct Case {
    // Both spawners are placed along one axis from the avatar, so the offset is the distance. The
    // last case, 12 against 12, shows that the first spawner wins a tie.
    float first, second;
    int running;
  } cases[] = {{12, 30, 0}, {30, 12, 1}, {12, 12, 0}};
  const Vector3 from = maps::kStartPoint;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " / " + std::to_string(c.second));
    GameObject* root = GameObject::Create("TestZones");
    root->AddComponent<ZoneManager>();
    // East and north of the start point, on open ground.
    MonsterSpawner* a = MakeSpawner(kTable, true, from + Vector3(c.first, 0, 0), {4, 0, 4}, root->transform(), "A");
    MonsterSpawner* b = MakeSpawner(kTable, true, from + Vector3(0, 0, c.second), {4, 0, 4}, root->transform(), "B");
    // No frame has run since the manager was added, so both spawners are in place when it first
    // chooses between them.
    StepSeconds(0.5f);
    MonsterSpawner* on = c.running == 0 ? a : b;
    MonsterSpawner* off = c.running == 0 ? b : a;
    EXPECT_TRUE(on->gameObject()->activeSelf());
    EXPECT_FALSE(off->gameObject()->activeSelf());
    EXPECT_EQ(on->monsterZone().size(), 3u);
    EXPECT_TRUE(off->monsterZone().empty());
    DestroyImmediate(root);
  }
}

TEST_F(SpawnerTest, MapPlacesTheAvatarOnItsNearestSpawnPointFirstOnATie) {
  GameObject* go = GameObject::Create("TestMap");
  go->SetActive(false);  // its arrival runs when it first becomes active
  auto* map = go->AddComponent<Map>();
  // Adds a point under the map and appends it to spawnPoints. The order of the calls matters,
  // since a tie goes to the point listed first.
  auto point = [&](const char* name, Vector3 at) {
    GameObject* p = GameObject::Create(name);
    p->transform()->SetParent(go->transform(), false);
    p->transform()->SetPosition(at);
    map->spawnPoints.emplace_back(p);
    return p;
  };
  // Puts the avatar midway between TieA and TieB, 6 units from each, so the map's own arrival
  // below meets the same tie as the direct query.
  Avatar()->TpCharacter({0, 0, -22});
  point("Far", {-24, 0, 0});
  GameObject* tieA = point("TieA", {-6, 0, -22});
  point("TieB", {6, 0, -22});
  EXPECT_EQ(map->GetClosestSpawnPoint({0, 0, -22}), tieA);
  EXPECT_EQ(map->GetClosestSpawnPoint({-23, 0, 1})->name, "Far");
  // Activating the map must both move the avatar and record the point as the player's spawnPoint.
  // The avatar's own position is held to a looser tolerance than the recorded point.
  go->SetActive(true);
  EXPECT_LT(Vector3::Distance(Avatar()->transform()->position(), {-6, 0, -22}), 0.05f);
  EXPECT_LT(Vector3::Distance(NVBehaviour::PLAYER->spawnPoint, {-6, 0, -22}), 1e-4f);
}

}  // namespace
