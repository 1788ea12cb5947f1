// The autoplay bot plays the real game through touches alone, and the
// invariant checks catch each kind of broken state.
#include <gtest/gtest.h>

#include <functional>

#include "content/bot/autoplay_bot.h"
#include "content/bot/invariants.h"
#include "content/bot/novice_bot.h"
#include "content/session.h"
#include "engine/storage/memory_store.h"
#include "game/framework/game.h"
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

  explicit BotRun(std::uint64_t seed, content::BotStyle style = {}) : bot(seed, style) {
    content::SessionOptions o;
    o.store = std::make_shared<MemoryStore>();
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

// A seed with a weak start loses on the second map; the bot falls back to
// the first to grow stronger rather than losing there forever.
TEST(BotTest, LosingRunsFallBackToAnEasierMap) {
  cf::testing::LogCapture log;
  BotRun run(1);
  run.PlaySeconds(200);
  ASSERT_EQ(run.failure, "");
  Json sum = run.session.Summary();
  EXPECT_GE(run.bot.retreats(), 1) << sum.dump();
  EXPECT_GE(run.bot.mapChanges(), 2) << "forwards, then back";
  EXPECT_GE(sum["battles_won"].get<int>(), 3) << sum.dump();
}

// A newcomer (slow to react, imprecise, no boosts) still wins most fights on
// the first map; the summary counts every fight under the map it began on.
TEST(BotTest, ANoviceWinsMostFirstMapFightsAndEachFightCountsForItsMap) {
  cf::testing::LogCapture log;
  BotRun run(2, content::NoviceStyle());
  run.PlaySeconds(240);
  ASSERT_EQ(run.failure, "");
  Json sum = run.session.Summary();
  const Json& byMap = sum["fights_by_map"];
  ASSERT_TRUE(byMap.contains("Map0")) << sum.dump();
  const int won = byMap["Map0"]["won"].get<int>(), lost = byMap["Map0"]["lost"].get<int>();
  EXPECT_GE(won + lost, 5) << sum.dump();
  EXPECT_GE(won, 0.7 * (won + lost)) << sum.dump();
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
      {"a record without a follower",
       [](BotRun&) { NVBehaviour::PLAYER->dataMonster().push_back(DataMonster(3, 4)); }, "1 walking for 2 roster records"},
      {"a follower of another level",
       [](BotRun&) { NVBehaviour::PLAYER->dataMonster()[0].monsterLvl += 3; }, "but record 0 is species"},
      {"a follower destroyed but listed",
       [](BotRun& r) { r.session.world().DestroyImmediate(NVBehaviour::PLAYER->character->allyMonster()[0]->gameObject()); },
       "destroyed but is still listed"},
      {"a save that wrote something else",
       [](BotRun& r) { r.session.store().SetString("MONSTERS1", "[]"); }, "differs from the roster in memory"},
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
