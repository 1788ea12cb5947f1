// The autoplay bot plays the real game through touches alone, and the
// invariant checks catch each kind of broken state.
#include <gtest/gtest.h>

#include <functional>

#include "content/bot/autoplay_bot.h"
#include "content/bot/invariants.h"
#include "content/economy.h"
#include "content/bot/novice_bot.h"
#include "content/session.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/player_prefs.h"
#include "game/flow/game.h"
#include "game/monsters/base_monster.h"
#include "game/monsters/monster.h"
#include "game/monsters/wild_monster_ai.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

struct BotRun {
  content::GameSession session;
  content::AutoplayBot bot;
  content::InvariantChecker checker;
  std::string failure;

  explicit BotRun(std::uint64_t seed, content::BotStyle style = {}, std::shared_ptr<MemoryStore> store = nullptr)
      : bot(seed, style) {
    content::SessionOptions o;
    o.store = store ? store : std::make_shared<MemoryStore>();
    o.seed = seed;
    std::string err;
    EXPECT_TRUE(session.Boot(o, &err)) << err;
  }
  // The bot plays one frame, then the checks run as --check runs them.
  void Frame() {
    bot.Step(session);
    session.Tick();
    if (failure.empty()) failure = checker.AfterFrame(session);
    if (failure.empty() && session.frames() % 30 == 0) failure = checker.Check(session);
  }
  void PlaySeconds(float s) {
    for (int i = 0, n = static_cast<int>(s * 60); i < n; ++i) Frame();
  }
  // Plays until the avatar walks freely with its team behind it.
  bool PlayUntilWalking() {
    for (int i = 0; i < 60 * 60; ++i) {
      Frame();
      Player* p = NVBehaviour::PLAYER.get();
      Game* g = NVBehaviour::GAME.get();
      if (g && g->state() == Game::States::Playing && p && p->currentGameMode() == GameMode::Free &&
          !p->dataMonster().empty() && p->character && !p->character->allyMonster().empty())
        return true;
    }
    return false;
  }
};

TEST(BotTest, PlaysFromFirstLaunchThroughFightsPotionsAndPortalsWithEveryCheckHolding) {
  cf::testing::LogCapture log;
  std::string hash, text;
  long frames = 0;
  Json sum;
  content::InputTape tape;
  {
    BotRun run(5);
    run.session.StartRecording();
    run.PlaySeconds(150);
    ASSERT_EQ(run.failure, "");
    sum = run.session.Summary();
    EXPECT_EQ(sum["state"], "Playing");
    EXPECT_GE(sum["monsters_owned"].get<int>(), 1) << "a starter was chosen";
    EXPECT_GE(sum["battles_won"].get<int>(), 3) << sum.dump();
    EXPECT_GT(sum["top_level"].get<int>(), 5) << "won fights gave experience";
    EXPECT_GE(sum["maps_visited"].size(), 2u) << sum.dump();
    EXPECT_GT(run.bot.potionsThrown(), 0);
    EXPECT_GE(run.bot.mapChanges(), 1);
    EXPECT_GT(run.checker.saves(), 0) << "saves were compared";
    EXPECT_EQ(sum["errors"], 0);
    hash = run.session.StateHash();
    text = run.session.StateText();
    frames = run.session.frames();
    tape = run.session.tape();
    tape.seed = 5;
  }
  // The bot acts only through input: the tape alone, without the bot, plays
  // the same game to the same state.
  content::GameSession replay;
  content::SessionOptions o;
  o.store = std::make_shared<MemoryStore>();
  o.seed = tape.seed;
  std::string err;
  ASSERT_TRUE(replay.Boot(o, &err)) << err;
  replay.SetReplay(tape);
  while (replay.frames() < frames) replay.Tick();
  EXPECT_EQ(replay.StateText(), text);
  EXPECT_EQ(replay.StateHash(), hash);
  EXPECT_EQ(replay.Summary()["battles_won"], sum["battles_won"]);
}

// A lone, frail monster that outgrew the meadow is outmatched in the forest;
// the bot falls back to the meadow to grow stronger rather than losing there
// forever.
TEST(BotTest, LosingRunsFallBackToAnEasierMap) {
  cf::testing::LogCapture log;
  auto store = std::make_shared<MemoryStore>();
  store->SetString("MONSTERS1", R"([{"monsterID":14,"monsterLvl":7,"monsterExperience":0.0,"isSuperEvolve":false}])");
  store->SetString("HISTORIQUEMONSTERS1", "[14]");
  store->SetInt("FIRSTLAUNCH1", 0);
  store->SetString("GAMESAVE1", R"({"dataScenes":[],"lastScene":"Map0"})");
  BotRun run(3, {}, store);
  run.PlaySeconds(300);
  ASSERT_EQ(run.failure, "");
  Json sum = run.session.Summary();
  EXPECT_GE(run.bot.retreats(), 1) << sum.dump();
  EXPECT_GE(run.bot.mapChanges(), 2) << "forwards, then back";
  EXPECT_GE(sum["battles_won"].get<int>(), 3) << sum.dump();
}

// Beside fighting the bot trades once, takes every store entry and flips a
// setting; the store keeps what it did after the run quits.
TEST(BotTest, TradesOnceTakesTheStoreAndFlipsASetting) {
  cf::testing::LogCapture log;
  BotRun run(3);
  run.PlaySeconds(300);
  ASSERT_EQ(run.failure, "");
  Json sum = run.session.Summary();
  EXPECT_EQ(sum["trades"], 1) << sum.dump();
  EXPECT_EQ(sum["store_claims"], 6) << "berries 3, candies 2, the monster 1";
  EXPECT_GT(sum["coins"].get<int>(), 0) << "won fights paid";
  PrefStore& store = run.session.store();
  run.session.Quit();
  EXPECT_EQ(store.GetInt("COINS", -1), sum["coins"].get<int>()) << "quitting wrote the balance";
  EXPECT_EQ(store.GetInt("STORE_BERRIES", -1), 3);
  EXPECT_EQ(store.GetInt("VIBRATION1", 1), 0) << "the vibration switch was flipped";
  int traded = 0;
  for (const std::string& id : content::TraderIds()) traded += store.GetInt("TRADED" + id + "1", 0);
  EXPECT_EQ(traded, 1);
}

// A newcomer (slow to react, imprecise, no boosts) still wins most fights on
// the first map and on the second, where it goes after a couple of wins; the
// summary counts every fight under the map it began on.
TEST(BotTest, ANoviceWinsMostFirstMapFightsAndEachFightCountsForItsMap) {
  cf::testing::LogCapture log;
  BotRun run(2, content::NoviceStyle());
  run.PlaySeconds(240);
  ASSERT_EQ(run.failure, "");
  Json sum = run.session.Summary();
  const Json& byMap = sum["fights_by_map"];
  ASSERT_TRUE(byMap.contains("Map0") && byMap.contains("Map1")) << sum.dump();
  for (const char* map : {"Map0", "Map1"}) {
    const int won = byMap[map]["won"].get<int>(), lost = byMap[map]["lost"].get<int>();
    EXPECT_GE(won + lost, 2) << map << " " << sum.dump();
    EXPECT_GE(won, 0.7 * (won + lost)) << map << " " << sum.dump();
  }
  const int firstTwo = byMap["Map0"]["won"].get<int>() + byMap["Map0"]["lost"].get<int>() +
                       byMap["Map1"]["won"].get<int>() + byMap["Map1"]["lost"].get<int>();
  EXPECT_GE(firstTwo, 5) << sum.dump();
  int allWon = 0, allLost = 0;
  for (const auto& [map, f] : byMap.items()) {
    allWon += f["won"].get<int>();
    allLost += f["lost"].get<int>();
  }
  EXPECT_EQ(allWon, sum["battles_won"].get<int>());
  EXPECT_EQ(allLost, sum["battles_lost"].get<int>());
  EXPECT_EQ(run.bot.style().name, "novice");
}

TEST(InvariantTest, EachBrokenInvariantStopsTheRunWithAReason) {
  cf::testing::LogCapture log;
  using State = BaseMonster::MonsterState;
  struct Case {
    const char* name;
    std::function<void(BotRun&)> breakIt;
    const char* reason;
  };
  const Case cases[] = {
      {"a record without a follower", [](BotRun&) { NVBehaviour::PLAYER->dataMonster().push_back(DataMonster(3, 4)); },
       "1 walking for 2 roster records"},
      {"a follower of another level", [](BotRun&) { NVBehaviour::PLAYER->dataMonster()[0].monsterLvl += 3; },
       "but record 0 is species"},
      {"a follower destroyed but listed",
       [](BotRun& r) {
         r.session.world().DestroyImmediate(NVBehaviour::PLAYER->character->allyMonster()[0]->gameObject());
       },
       "destroyed but is still listed"},
      {"a save that wrote something else", [](BotRun& r) { r.session.store().SetString("MONSTERS1", "[]"); },
       "differs from the roster in memory"},
      {"too many objects", [](BotRun& r) { r.checker.maxObjects = 10; }, "object count"},
      {"a fighter that roams",
       [](BotRun& r) {
         for (BaseMonster* m : r.session.world().FindObjectsOfType<BaseMonster>()) {
           if (m->currentState() != State::Wild) continue;
           m->ChangeStateMonster(State::Battle);
           if (auto* ai = m->GetComponent<WildMonsterAI>()) ai->SetEnabled(true);
           return;
         }
         ADD_FAILURE() << "no wild monster to break";
       },
       "is in a battle and roaming"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BotRun run(3);
    ASSERT_TRUE(run.PlayUntilWalking());
    run.PlaySeconds(5);
    ASSERT_EQ(run.failure, "") << "holds before it is broken";
    ASSERT_EQ(run.checker.Check(run.session), "");
    c.breakIt(run);
    std::string failure = run.checker.AfterFrame(run.session);
    if (failure.empty()) failure = run.checker.Check(run.session);
    EXPECT_NE(failure.find(c.reason), std::string::npos) << "got: " << failure;
  }
}

}  // namespace
