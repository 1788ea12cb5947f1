// Whatever the store holds, the game reaches a playable state: a team lost with
// its save is offered the starter again, damaged values are kept aside as they
// were stored, and stored numbers are held in range where they are used.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "content/bot/invariants.h"
#include "content/store_warning.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "game/base/a_data_manager.h"
#include "game/framework/data_manager.h"
#include "game/flow/game.h"
#include "game/flow/menu_home.h"
#include "game/flow/menu_start.h"
#include "game/world/player.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

using RecoveryTest = cf::testing::GameFixture;

TEST_F(RecoveryTest, ATeamLostWithItsSaveIsOfferedTheStarterAgain) {
  struct Case {
    const char* what;
    PrefValue roster;
    // True when the stored value must reappear under MONSTERS1.damaged, false when it is valid
    // JSON that simply holds no team.
    bool keptAside;
  };
  // The last row passes its length, 10, so the zero byte and the seven letters after it are stored
  // too; without the length the string would stop at "[]" and repeat the empty list row.
  const Case cases[] = {
      {"truncated", PrefValue(std::string(R"([{"monsterID":4,"monsterLvl":)")), true},
      {"json null", PrefValue(std::string("null")), false},
      {"empty list", PrefValue(std::string("[]")), false},
      {"a number", PrefValue(5), true},
      {"trailing bytes", PrefValue(std::string("[]\0garbage", 10)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh store for each case, set before Boot, so a .damaged copy left by an earlier row
    // cannot satisfy or spoil this row's check.
    store = std::make_shared<MemoryStore>();
    // Writes the roster with the setter of its own type, so the row holding 5 reaches the store as
    // an int and not as text.
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // The branches must be constexpr: a plain if would compile every setter for every type,
          // and SetInt does not take a string.
          if constexpr (std::is_same_v<T, int>)
            store->SetInt("MONSTERS1", v);
          else if constexpr (std::is_same_v<T, float>)
            store->SetFloat("MONSTERS1", v);
          else
            store->SetString("MONSTERS1", v);
        },
        c.roster);
    // FailedSavesAreShownCountedAndRetried finds 0 here once a starter has been picked and saved,
    // so this save claims a team that its roster does not hold.
    store->SetInt("FIRSTLAUNCH1", 0);
    Boot();
    StepSeconds(3);
    Game* g = NVBehaviour::GAME.get();
    MenuStart* start = g->menuHome->menuStart.get();
    ASSERT_TRUE(start->gameObject()->activeInHierarchy()) << "no team: the starters are offered";
    EXPECT_EQ(store->GetValue("MONSTERS1.damaged").has_value(), c.keptAside);
    if (c.keptAside) {
      // The comparison covers the held type as well as the value, so 5 kept as the text "5" would
      // fail.
      EXPECT_TRUE(store->GetValue("MONSTERS1.damaged") == c.roster) << "kept as it was stored";
    }
    ASSERT_TRUE(ui::TapObject(world(), start->_listButtons[0]->gameObject()));
    Step(3);
    ASSERT_EQ(NVBehaviour::PLAYER->dataMonster().size(), 1u);
    StepSeconds(2);  // the play button grows into view
    ASSERT_TRUE(ui::TapObject(world(), g->menuHome->bPlay->gameObject()));
    Step(3);
    EXPECT_EQ(g->state(), Game::States::Playing);
    if (c.keptAside) {
      EXPECT_TRUE(store->GetValue("MONSTERS1.damaged") == c.roster) << "and stays after the new save";
    }
    // Ends this case's session before the next pass replaces the store and boots again.
    session.reset();
  }
}

TEST_F(RecoveryTest, TheChecksDoNotMistakeADamagedRosterForAStaleSave) {
  store->SetString("MONSTERS1", R"([{"monsterID":4,)");
  store->SetInt("FIRSTLAUNCH1", 0);
  Boot();
  content::InvariantChecker checker;
  for (int f = 0; f < 240; ++f) {
    Step();
    ASSERT_EQ(checker.AfterFrame(*session), "") << "frame " << f;
    // The full check runs on frames 29, 59 and so on up to 239, eight times in all, while
    // AfterFrame runs on each frame.
    if (f % 30 == 29) {
      ASSERT_EQ(checker.Check(*session), "") << "frame " << f;
    }
  }
  // Once the game writes a roster the check compares it again.
  NVBehaviour::PLAYER->TryToAddMonster(3, 5, false);
  Step();
  EXPECT_EQ(checker.AfterFrame(*session), "");
  // Written straight to the store, behind the game's back: the player still has the monster just
  // added, so the empty list no longer matches.
  store->SetString("MONSTERS1", "[]");
  EXPECT_NE(checker.AfterFrame(*session), "") << "a stale roster is still caught";
}

TEST_F(RecoveryTest, StoredNumbersAreHeldInRangeWhereTheyAreUsed) {
  Boot();
  DataManager* dm = NVBehaviour::DATAMANAGER.get();
  const int big = std::numeric_limits<int>::max();
  // Both ends of the int range, a value just below the top and a small negative one.
  for (int stored : {big, big - 5, -7, std::numeric_limits<int>::min()}) {
    store->SetInt("LOOP1", stored);
    const int loop = dm->GetLoopNumber();
    EXPECT_GE(loop, 0);
    // Widened before multiplying, or the check itself could overflow. With a 32-bit int the
    // largest loop number that passes is 23860929.
    EXPECT_LE(static_cast<long long>(loop) * 90, big) << "the wild level bonus cannot overflow";
  }
  store->SetString("HISTORIQUEMONSTERS1", "[1e20,-7e9,4,NaN]");
  EXPECT_FALSE(dm->DataHistoMonsterExist()) << "NaN is not JSON: damage";
  store->SetString("HISTORIQUEMONSTERS1", "[1e20,-7e9,4]");
  // Numbers beyond the int range are held at its nearest end, in their place in the list, and 4
  // passes unchanged.
  EXPECT_EQ(dm->GetHistoMonster(), (std::vector<int>{big, std::numeric_limits<int>::min(), 4}));
}

TEST_F(RecoveryTest, AHugeSavedMapNameIsNotLoggedWhole) {
  // 10 << 20 makes a scene name of 10485760 characters.
  store->SetString("GAMESAVE1", R"({"dataScenes":[],"lastScene":")" + std::string(10 << 20, 'x') + "\"}");
  Boot();
  Step(2);
  // Asserted first, because the length loop proves nothing unless the message about the unknown
  // map was really logged.
  ASSERT_TRUE(log.Contains("is not in the build"));
  for (const std::string& line : log.lines()) EXPECT_LT(line.size(), 400u);
}

TEST_F(RecoveryTest, WrongTypedValuesAreKeptAsideWithTheirRealValue) {
  store->SetInt("GAMESAVE1", 7);
  store->SetFloat("LOOP1", 2.5f);
  store->SetString("ITEMBAIE1", "three");
  Boot();
  Step(2);
  DataManager* dm = NVBehaviour::DATAMANAGER.get();
  EXPECT_EQ(dm->GetLoopNumber(), 0);
  // The key is passed without the trailing 1 that the stored name carries.
  EXPECT_EQ(ADataManager::GetInt("ITEMBAIE", 0), 0);
  EXPECT_TRUE(std::holds_alternative<std::string>(*store->GetValue("GAMESAVE1"))) << "a fresh world save replaced it";
  EXPECT_TRUE(store->GetValue("GAMESAVE1.damaged") == PrefValue(7));
  EXPECT_TRUE(store->GetValue("LOOP1.damaged") == PrefValue(2.5f));
  EXPECT_TRUE(store->GetValue("ITEMBAIE1.damaged") == PrefValue(std::string("three")));
  EXPECT_TRUE(log.Contains("GAMESAVE1")) << "an error line names the key";
}

}  // namespace

namespace {

// A store whose writes fail while `broken` is set, as a full or read-only disk would.
class FlakyStore : public MemoryStore {
 public:
  bool broken = false;

 protected:
  bool Write(const std::string& key, const PrefValue& value, std::string* error) override {
    if (broken) *error = "disk full";
    // When broken, the && stops before MemoryStore::Write, so the failed value never gets into the
    // store and the caller sees false.
    return !broken && MemoryStore::Write(key, value, error);
  }
};

Text* WarningLine() {
  // The true argument includes inactive objects, which is needed because the line starts hidden.
  auto found = FindObjectsOfType<content::StoreWarning>(true);
  return found.empty() ? nullptr : found[0]->line.get();
}

TEST_F(RecoveryTest, FailedSavesAreShownCountedAndRetried) {
  // Kept under its own type as well, since broken has to be switched later while the session is
  // using the store.
  auto flaky = std::make_shared<FlakyStore>();
  store = flaky;
  Boot();
  StepSeconds(3);
  ASSERT_TRUE(WarningLine()) << "the main scene holds the line, hidden";
  EXPECT_FALSE(WarningLine()->gameObject()->activeInHierarchy());
  // Switched on only after boot, so the failures counted below come from picking the starter.
  flaky->broken = true;
  MenuStart* start = NVBehaviour::GAME->menuHome->menuStart.get();
  ASSERT_TRUE(ui::TapObject(world(), start->_listButtons[0]->gameObject()));
  Step(2);
  EXPECT_TRUE(WarningLine()->gameObject()->activeInHierarchy()) << "the player is told";
  Json summary = session->Summary();
  EXPECT_GT(summary["store_errors"].get<int>(), 0);
  // Store errors are part of the general error count, so the total can never be the smaller one.
  EXPECT_GE(summary["errors"].get<int>(), summary["store_errors"].get<int>());
  EXPECT_GT(summary["store_lost_writes"].get<int>(), 0);
  EXPECT_EQ(NVBehaviour::PLAYER->dataMonster().size(), 1u) << "the game plays on";
  // The disk has room again: the next change carries the lost writes with it.
  flaky->broken = false;
  NVBehaviour::DATAMANAGER->NextLevel();
  Step(2);
  EXPECT_FALSE(WarningLine()->gameObject()->activeInHierarchy());
  // Lost writes count what is still unsaved, so the number returns to 0 once the retry succeeds.
  EXPECT_EQ(session->Summary()["store_lost_writes"].get<int>(), 0);
  // The fallback is 1, so reading 0 proves the key was really written.
  EXPECT_EQ(flaky->GetInt("FIRSTLAUNCH1", 1), 0);
  EXPECT_TRUE(ParseJson(flaky->GetString("MONSTERS1", ""))->is_array()) << "the roster reached the store";
}

}  // namespace
