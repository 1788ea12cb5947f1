// The player's roster: loading, followers, adding, trading and saving, on the real main scene.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "content/species.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "game/flow/game.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/monster.h"
#include "game/monsters/monster_stat.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "support/game_fixture.h"

using namespace cf;
using State = BaseMonster::MonsterState;

namespace {

// Checks that the player's records, the live followers and the saved text stay in step through
// loading, adding, catching, trading, swapping and saving. Tests put a roster in the store before
// Boot, act on Player, then compare the record list, the character's followers and the JSON left
// in the store. The first records, up to the team size, each have a live follower at the same
// index; the rest are storage and exist only as data. SaveMonster copies live values into the
// followers' records before it writes, while RefreshData writes the records as they stand.
class RosterTest : public cf::testing::GameFixture {
 protected:
  // Boots on a store that holds this roster (and this history, unless empty).
  void BootWith(const std::vector<DataMonster>& roster, const std::string& history = "") {
    // The store is filled before Boot because the roster is read during startup. An empty history
    // leaves its key absent, which makes the game rebuild the history from the roster.
    store->SetString("MONSTERS1", DumpJson(Json(roster)));
    if (!history.empty()) store->SetString("HISTORIQUEMONSTERS1", history);
    Boot();
  }
  // Valid only after Boot, and it must be called again after Restart, since the player belongs to
  // the session.
  Player& player() { return *NVBehaviour::PLAYER; }
  std::vector<Ref<Monster>>& followers() { return player().character->allyMonster(); }
  std::vector<int> FollowerIds() {
    std::vector<int> ids;
    // A destroyed follower becomes -999, an id no test uses, so a comparison fails with a readable
    // list instead of dereferencing a dead reference.
    for (auto& f : followers()) ids.push_back(f ? f->id() : -999);
    return ids;
  }
  std::vector<int> RecordIds() {
    std::vector<int> ids;
    for (auto& d : player().dataMonster()) ids.push_back(d.monsterID);
    return ids;
  }
  // The fallback text tells a key that was never written from one that holds an empty list.
  std::string SavedRoster() { return store->GetString("MONSTERS1", "<absent>"); }
  std::string SavedHistory() { return store->GetString("HISTORIQUEMONSTERS1", "<absent>"); }
  // Expected text goes through the same serializer as the save, so it checks content only; the
  // exact format is held by tests that use literal text.
  std::string Text(const std::vector<DataMonster>& roster) { return DumpJson(Json(roster)); }
  // A wild monster standing on the map, as a spawner makes it.
  Monster* Wild(int id, int lvl) {
    // The body prefab is the same for all species; InitMonster then sets species, level and state.
    // The result is in neither the roster nor the team until it is passed to TryToAddMonster or
    // ExchangeMonster.
    auto body = Resources::Load<Prefab>(content::kMonsterBodyPath);
    Monster* m = InstantiateAs<Monster>(*body, {5, 0, 5}, Quaternion::identity());
    m->InitMonster(id, lvl, State::Wild);
    return m;
  }
  // Follower i is the live monster of record i.
  void ExpectAligned() {
    auto& roster = player().dataMonster();
    // Five records give three followers, one record gives one. The size is asserted first because
    // the loop indexes both lists; a failed assert leaves only this helper, not the calling test.
    ASSERT_EQ(followers().size(), std::min<std::size_t>(Player::MAX_SIZE_TEAM, roster.size()));
    for (std::size_t i = 0; i < followers().size(); ++i) {
      ASSERT_TRUE(followers()[i]) << i;
      EXPECT_EQ(followers()[i]->id(), roster[i].monsterID) << "follower " << i;
      EXPECT_EQ(followers()[i]->lvl(), roster[i].monsterLvl) << "follower " << i;
      EXPECT_EQ(followers()[i]->currentState(), State::Follow);
      EXPECT_EQ(followers()[i]->transform()->parent(), NVBehaviour::GAME->transform());
    }
  }
};

TEST_F(RosterTest, FreshInstallationOwnsNothingAndWritesNothing) {
  Boot();
  EXPECT_TRUE(player().dataMonster().empty());
  EXPECT_TRUE(player().dataHistoriqueMonster().empty());
  EXPECT_TRUE(followers().empty());
  StepSeconds(1);
  // Pausing saves, and so does quitting in Restart. With nothing owned, neither may create a key,
  // not even one holding an empty list.
  session->Pause(true);
  session->Pause(false);
  Restart();
  EXPECT_FALSE(store->HasKey("MONSTERS1"));
  EXPECT_FALSE(store->HasKey("HISTORIQUEMONSTERS1"));
  EXPECT_TRUE(followers().empty());
}

TEST_F(RosterTest, SavedRosterComesBackAsFollowersWithARebuiltHistory) {
  // Four records with a team of three: the last one, species 2, stays in storage but still enters
  // the rebuilt history.
  BootWith({DataMonster(4, 7, 2.5f), DataMonster(9, 3, 0, true), DataMonster(4, 2), DataMonster(2, 5, 1)});
  EXPECT_EQ(player().dataHistoriqueMonster(), (std::vector<int>{4, 9, 4, 2})) << "roster order, duplicates kept";
  EXPECT_EQ(SavedHistory(), "[4,9,4,2]") << "the rebuilt history is written at once";
  EXPECT_EQ(FollowerIds(), (std::vector<int>{4, 9, 4}));
  ExpectAligned();
  EXPECT_EQ(followers()[0]->xp(), 2.5f);
  EXPECT_TRUE(followers()[1]->isSuperEvolve());
  EXPECT_FALSE(followers()[2]->isSuperEvolve());
  for (auto& f : followers()) {
    EXPECT_TRUE(f->isAlly());
    // The followers all start at one point, 2.5 units behind the avatar at the origin.
    EXPECT_NEAR(Vector3::Distance(f->transform()->position(), {0, 0, -2.5f}), 0, 1e-5f);
  }
}

TEST_F(RosterTest, SavedHistoryIsUsedAsItIsAndCompletedOnSave) {
  BootWith({DataMonster(4, 7), DataMonster(2, 1)}, "[6,4,4]");
  EXPECT_EQ(player().dataHistoriqueMonster(), (std::vector<int>{6, 4, 4}));
  EXPECT_EQ(SavedHistory(), "[6,4,4]");
  // Loading leaves the history alone even though owned species 2 is missing from it. Saving
  // appends 2, does not add 4 again, and keeps 6 although it is not owned.
  player().SaveMonster();
  EXPECT_EQ(SavedHistory(), "[6,4,4,2]") << "owned species missing from the history are appended";
}

TEST_F(RosterTest, OddRecordsLoadWithoutCrashingAndStorageKeepsThemAsStored) {
  BootWith({DataMonster(99, 3), DataMonster(-1, 2), DataMonster(5, 0), DataMonster(2, -2)});
  const int count = NVBehaviour::RESOURCESMANAGER->numberMonster;
  ASSERT_GT(count, 0);
  // The follower keeps the stored id; only the model lookup wraps it. That is why saving below can
  // write 99 and -1 back unchanged.
  EXPECT_EQ(FollowerIds(), (std::vector<int>{99, -1, 5}));
  EXPECT_EQ(followers()[0]->visuel()->name, "Monster" + std::to_string(99 % count)) << "unknown ids wrap";
  EXPECT_EQ(followers()[1]->visuel()->name, "Monster" + std::to_string(count - 1));
  EXPECT_EQ(followers()[2]->lvl(), 1) << "level 0 with 0 experience levels up at once (it costs 0)";
  EXPECT_EQ(followers()[2]->maxPv(), followers()[2]->stat()->pv * 3.0f) << "with level 1 statistics";
  player().SaveMonster();
  // Only the third record changes, from level 0 to 1, because its follower levelled up. The fourth
  // has no follower, so its level of -2 is written back untouched.
  EXPECT_EQ(SavedRoster(), Text({DataMonster(99, 3), DataMonster(-1, 2), DataMonster(5, 1), DataMonster(2, -2)}));
}

TEST_F(RosterTest, OutOfRangeNumbersInAStoredRecordAreHeldAtTheEndsOfTheRange) {
  // Written as raw text because a DataMonster cannot hold these numbers. 1e30 and 99999999999 stop
  // at the largest int, -5000000000 at the smallest, and 4.75 loses its fraction and becomes 4.
  store->SetString("MONSTERS1",
                   R"([{"monsterID":1e30,"monsterLvl":99999999999,"monsterExperience":0.0,"isSuperEvolve":false},)"
                   R"({"monsterID":-5000000000,"monsterLvl":4.75,"monsterExperience":1.5,"isSuperEvolve":true}])");
  Boot();
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  ASSERT_EQ(player().dataMonster().size(), 2u) << "the roster is read, not thrown away";
  EXPECT_EQ(player().dataMonster()[0], DataMonster(kMax, kMax, 0));
  EXPECT_EQ(player().dataMonster()[1], DataMonster(kMin, 4, 1.5f, true));
  ASSERT_EQ(FollowerIds(), (std::vector<int>{kMax, kMin}));
  const int count = NVBehaviour::RESOURCESMANAGER->numberMonster;
  EXPECT_EQ(followers()[0]->visuel()->name, "Monster" + std::to_string(kMax % count));
  EXPECT_EQ(followers()[0]->lvl(), kMax);
  // Health grows with the level, so the largest int is the case where an overflow would turn it
  // negative.
  EXPECT_GT(followers()[0]->pv(), 0);
  EXPECT_EQ(followers()[1]->lvl(), 4);
}

TEST_F(RosterTest, CreateMonsterStandsBehindTheAvatarAlongWorldZ) {
  BootWith({DataMonster(1, 4)});
  Transform* avatar = player().character->transform();
  // The avatar is turned a quarter so that its own backward direction is no longer world -z. The
  // monster must still land at z 5 - 2.5 = 2.5 with x unchanged, and must not take over the
  // avatar's rotation.
  avatar->SetPositionAndRotation({3, 0, 5}, Quaternion::Euler({0, 90, 0}));
  Monster* m = player().CreateMonster(DataMonster(6, 8, 1.5f));
  ASSERT_TRUE(m);
  EXPECT_NEAR(Vector3::Distance(m->transform()->position(), {3, 0, 2.5f}), 0, 1e-5f);
  EXPECT_NEAR(Quaternion::Angle(m->transform()->rotation(), Quaternion::identity()), 0, 1e-3f);
  EXPECT_EQ(followers().back().get(), m);
  EXPECT_EQ(m->lvl(), 8);
  EXPECT_EQ(m->xp(), 1.5f);
}

TEST_F(RosterTest, AddingBySpeciesFillsTheTeamThenStorage) {
  for (int owned = 0; owned <= 4; ++owned) {
    std::vector<DataMonster> roster;
    // Ids from 10 upwards never clash with species 3, which is added below.
    for (int i = 0; i < owned; ++i) roster.emplace_back(10 + i, 2);
    // With nothing owned the key is left absent, as on a first launch, instead of holding an empty
    // list.
    if (owned == 0)
      Boot();
    else
      BootWith(roster);
    int added = 0;
    player().onAddMonster.AddListener([&] { ++added; });

    player().TryToAddMonster(3, 5, false);
    roster.emplace_back(3, 5);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(player().dataMonster(), roster);
    // Two owned gives min(3, 3) = 3, so the new monster follows. Three owned gives min(4, 3) = 3,
    // so it goes to storage.
    EXPECT_EQ(followers().size(), static_cast<std::size_t>(std::min(owned + 1, 3))) << owned << " owned";
    ExpectAligned();
    EXPECT_EQ(player().dataHistoriqueMonster().back(), 3);
    EXPECT_EQ(SavedRoster(), Text(roster));

    // The same species again changes nothing and writes nothing.
    auto writes = store->writeCount();
    // Level and evolution differ from the first call, so overwriting the record would show. The
    // write count also catches a save that writes the same text again.
    player().TryToAddMonster(3, 9, true);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(player().dataMonster(), roster);
    EXPECT_EQ(store->writeCount(), writes);
    // The session goes first: closing it can still save, and that must land in the old store. It
    // also removes the listener's session before the counter it refers to leaves scope.
    session.reset();
    store = std::make_shared<MemoryStore>();
  }
}

TEST_F(RosterTest, StarterIsSavedInTheExactFormat) {
  Boot();
  player().TryToAddMonster(4, 5, false);
  // Literal text on purpose: a change of member order, member names or number style would break
  // reading of existing saves, and Text() would change along with it.
  EXPECT_EQ(SavedRoster(), R"([{"monsterID":4,"monsterLvl":5,"monsterExperience":0.0,"isSuperEvolve":false}])");
  EXPECT_EQ(SavedHistory(), "[4]");
  EXPECT_EQ(FollowerIds(), std::vector<int>{4});
}

TEST_F(RosterTest, CaughtMonsterJoinsAsThirdFollowerOrGoesToStorage) {
  BootWith({DataMonster(1, 6), DataMonster(2, 6)});
  // Species 1 is already owned. Adding a live monster accepts the duplicate, whereas adding by
  // species number refuses it.
  Monster* caught = Wild(1, 4);
  caught->SetIsSuperEvolve(true);
  // Going from level 4 to 5 costs 4, so 2 points stay as experience and the level does not move.
  caught->GainXp(2);
  ASSERT_EQ(caught->xp(), 2.0f);
  player().TryToAddMonster(caught);
  EXPECT_EQ(followers().size(), 3u);
  // The caught object itself becomes the follower; no copy is made.
  EXPECT_EQ(followers()[2].get(), caught);
  EXPECT_EQ(caught->currentState(), State::Follow);
  EXPECT_EQ(caught->gameObject()->tag, "Untagged");
  ExpectAligned();
  EXPECT_EQ(player().dataHistoriqueMonster(), (std::vector<int>{1, 2, 1})) << "a second entry for the same species";
  EXPECT_EQ(SavedRoster(), Text({DataMonster(1, 6), DataMonster(2, 6), DataMonster(1, 4, 2, true)}))
      << "the record is saved from the live follower";

  Monster* second = Wild(8, 3);
  // The reference turns false once the object is destroyed, which the raw pointer cannot show. The
  // step afterwards gives the destruction time to take effect.
  Ref<GameObject> secondObject(second->gameObject());
  player().TryToAddMonster(second);
  Step();
  EXPECT_FALSE(secondObject) << "with a full team only the record stays";
  EXPECT_EQ(followers().size(), 3u);
  EXPECT_EQ(player().dataMonster().back(), DataMonster(8, 3));
  EXPECT_EQ(SavedHistory(), "[1,2,1,8]");
}

TEST_F(RosterTest, TradingKeepsFollowerIAtRecordI) {
  struct Case {
    const char* what;
    std::vector<int> roster;
    int given;
    std::vector<int> rosterAfter;
    bool received;  // the offered monster follows
  };
  // Every record of the given species goes. If one of them was following, the new monster takes
  // the first one's index: {1,4,4,3,5} becomes {1,7,3,5}, and stored species 3 moves up into the
  // team. Otherwise the new record goes to the end and follows only if the team has room, as {1}
  // becoming {1,7} does.
  const std::vector<Case> cases = {
      {"a follower in the middle", {1, 4, 2, 3, 5}, 4, {1, 7, 2, 3, 5}, true},
      {"two followers of the species", {1, 4, 4, 3, 5}, 4, {1, 7, 3, 5}, true},
      {"the species only in storage", {1, 2, 3, 4, 5}, 4, {1, 2, 3, 5, 7}, false},
      {"two stored records of the species", {1, 2, 3, 4, 4}, 4, {1, 2, 3, 7}, false},
      {"a species no longer owned", {1}, 4, {1, 7}, true},
      {"the whole roster", {4, 4}, 4, {7}, true},
  };
  for (const Case& c : cases) {
    std::vector<DataMonster> roster;
    // The level depends on the species, so a follower paired with the wrong record fails on level
    // as well as on id.
    for (int id : c.roster) roster.emplace_back(id, 3 + id);
    BootWith(roster);
    // Collected before the trade, since afterwards these followers are no longer in the list to be
    // found.
    std::vector<Ref<GameObject>> traded;
    for (auto& f : followers())
      if (f->id() == c.given) traded.emplace_back(f->gameObject());
    Monster* offered = Wild(7, 11);
    Ref<GameObject> offeredObject(offered->gameObject());
    int added = 0;
    player().onAddMonster.AddListener([&] { ++added; });

    player().ExchangeMonster(c.given, offered);
    // Destroyed objects are checked only after a frame has passed.
    Step();
    EXPECT_EQ(RecordIds(), c.rosterAfter) << c.what;
    EXPECT_EQ(added, 1) << c.what;
    ExpectAligned();
    EXPECT_EQ(static_cast<bool>(offeredObject), c.received) << c.what;
    for (auto& t : traded) EXPECT_FALSE(t) << c.what << ": a traded follower leaves";
    for (const DataMonster& d : player().dataMonster())
      if (d.monsterID == 7) {
        // The offered monster's level is kept whether it follows or goes to storage; in the
        // storage case its object is gone and the record is all that remains.
        EXPECT_EQ(d, DataMonster(7, 11));
      }
    EXPECT_EQ(SavedRoster(), Text(player().dataMonster())) << c.what;
    session.reset();
    store = std::make_shared<MemoryStore>();
  }
}

TEST_F(RosterTest, TradedInSpeciesEntersTheHistoryOnce) {
  BootWith({DataMonster(1, 2), DataMonster(4, 2)}, "[1,4,7]");
  player().ExchangeMonster(4, Wild(7, 5));
  EXPECT_EQ(player().dataHistoriqueMonster(), (std::vector<int>{1, 4, 7}));
  // Species 7 was already in the history, so the first trade added nothing. Species 9 is new and
  // is appended, while 7 stays listed although it has just been given away.
  player().ExchangeMonster(7, Wild(9, 5));
  EXPECT_EQ(SavedHistory(), "[1,4,7,9]");
  EXPECT_EQ(RecordIds(), (std::vector<int>{1, 9}));
}

TEST_F(RosterTest, SaveCopiesOnlyTheFollowersLiveValues) {
  // Records four and five are storage. The fourth carries 1 experience to show that saving leaves
  // data without a follower alone.
  std::vector<DataMonster> roster = {DataMonster(1, 2), DataMonster(2, 2), DataMonster(3, 2), DataMonster(4, 2, 1),
                                     DataMonster(5, 2)};
  BootWith(roster);
  followers()[0]->GainXp(3);  // 2 -> 3 costs 2: level 3 with 1
  // One point is below the cost of 2 at level 2, so it stays as experience.
  followers()[2]->GainXp(1);
  followers()[2]->SetIsSuperEvolve(true);
  player().SaveMonster();
  roster[0] = DataMonster(1, 3, 1);
  roster[2] = DataMonster(3, 2, 1, true);
  EXPECT_EQ(player().dataMonster(), roster);
  EXPECT_EQ(SavedRoster(), Text(roster));
  EXPECT_EQ(SavedHistory(), "[1,2,3,4,5]");
}

TEST_F(RosterTest, PausingAndQuittingSave) {
  BootWith({DataMonster(1, 4), DataMonster(2, 4)});
  followers()[1]->GainXp(5);  // 4 -> 5 costs 4: level 5 with 1
  session->Pause(true);
  EXPECT_EQ(SavedRoster(), Text({DataMonster(1, 4), DataMonster(2, 5, 1)}));
  followers()[0]->GainXp(1);
  // Experience was gained since the last save, so a save on resuming would have something new to
  // write and would raise the count.
  auto writes = store->writeCount();
  session->Pause(false);
  EXPECT_EQ(store->writeCount(), writes) << "resuming writes nothing";
  // Quitting is what saves the first follower's point; the pause came before it was gained.
  Restart();
  EXPECT_EQ(SavedRoster(), Text({DataMonster(1, 4, 1), DataMonster(2, 5, 1)}));
  ExpectAligned();
  EXPECT_EQ(followers()[1]->xp(), 1.0f);
}

TEST_F(RosterTest, SwapReordersInPlaceAndRefreshDataWritesOnlyTheRecords) {
  BootWith({DataMonster(1, 2), DataMonster(2, 2), DataMonster(3, 2), DataMonster(4, 2)});
  std::vector<int> list = {5, 6, 7};
  // Comparing addresses shows that Swap changes the caller's own list and returns it, not a copy.
  EXPECT_EQ(&Player::Swap(list, 0, 2), &list);
  EXPECT_EQ(list, (std::vector<int>{7, 6, 5}));
  // Index 3 is just past the end of a list of three, and {3, 3} shows that equal indices are
  // checked too.
  for (auto [a, b] : {std::pair{0, 3}, std::pair{-1, 1}, std::pair{3, 3}}) {
    EXPECT_EQ(&Player::Swap(list, a, b), &list);
    EXPECT_EQ(list, (std::vector<int>{7, 6, 5})) << "an index outside the list changes nothing: " << a << ", " << b;
  }

  // Four points take the live follower from level 2 to 3, with 2 left over. The saved text must
  // still say level 2.
  followers()[0]->GainXp(4);
  player().SwapToDataMonster(0, 3);
  // Changed in memory only, so a history write by RefreshData would show 42 in the store.
  player().dataHistoriqueMonster().push_back(42);
  const std::string history = SavedHistory();
  player().RefreshData();
  EXPECT_EQ(SavedRoster(), Text({DataMonster(4, 2), DataMonster(2, 2), DataMonster(3, 2), DataMonster(1, 2)}))
      << "live values are not copied";
  EXPECT_EQ(SavedHistory(), history);
}

TEST_F(RosterTest, GameModeIsAnnouncedOnlyWhenItChanges) {
  Boot();
  std::vector<GameMode> seen;
  player().onGameModeChange.AddListener([&](GameMode m) { seen.push_back(m); });
  EXPECT_EQ(player().currentGameMode(), GameMode::Free);
  player().SetCurrentGameMode(GameMode::Free);
  player().SetCurrentGameMode(GameMode::Battle);
  player().SetCurrentGameMode(GameMode::Battle);
  player().SetCurrentGameMode(GameMode::Free);
  // Four calls give two announcements: Free at the start and the repeated Battle match the current
  // mode and stay silent.
  EXPECT_EQ(seen, (std::vector<GameMode>{GameMode::Battle, GameMode::Free}));
}

TEST_F(RosterTest, OnlyFollowersAreAllies) {
  BootWith({DataMonster(1, 2)});
  Monster* wild = Wild(3, 2);
  EXPECT_TRUE(followers()[0]->isAlly());
  EXPECT_FALSE(wild->isAlly());
  // Being an ally follows from joining the team: the same object gave false just before.
  player().TryToAddMonster(wild);
  EXPECT_TRUE(wild->isAlly());
}

}  // namespace
