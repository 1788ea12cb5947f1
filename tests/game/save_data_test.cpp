// Save keys, encodings and records through the versioned facade, and a damaged store.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/player_prefs.h"
#include "game/base/a_data_manager.h"
#include "game/framework/data_manager.h"
#include "game/framework/badge_data_manager.h"
#include "game/framework/inventory_items.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

// Checks the save layer from both sides: values written through the managers are read raw from the
// store, and raw values placed in the store are read through the managers. Each test has a bare
// world with one object carrying the data, inventory and badge components, over a MemoryStore of
// its own. Names get a version suffix on their way to the store and records become JSON text. Text
// that cannot be read as its record counts as absent, and a copy of it is kept under another key.
class SaveDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any component is added, so none of them can read from a backend left by another
    // test.
    PlayerPrefs::SetBackend(store);
    GameObject* go = GameObject::Create("Data");
    dm = go->AddComponent<DataManager>();
    // Wired by hand because no scene does it here; AddLoop, for one, has to reach the badges.
    dm->inventoryItems = Ref<InventoryItems>(go->AddComponent<InventoryItems>());
    dm->badgeDataManager = Ref<BadgeDataManager>(go->AddComponent<BadgeDataManager>());
  }
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  World world{1};
  DataManager* dm = nullptr;
};

TEST_F(SaveDataTest, KeysCarryTheVersionSuffix) {
  ADataManager::SetInt("LEVEL", 3);
  EXPECT_EQ(store->GetInt("LEVEL1", -1), 3);
  store->SetInt("LEVEL", 9);
  // Only the unsuffixed LEVEL with 9 is left now, so a result of 1 is the default and not a stored
  // value.
  store->DeleteKey("LEVEL1");
  EXPECT_EQ(dm->GetLevel(), 1) << "a raw key without the suffix is ignored";
  dm->UnlockNumCharacter(0);
  // The character number comes first and the version suffix last: NUMCHARACTER, 0, 1.
  EXPECT_EQ(store->GetInt("NUMCHARACTER01", 0), 1);
}

TEST_F(SaveDataTest, BoolIsTrueOnlyForOne) {
  struct Case {
    int stored;
    bool expected;
  };
  for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    store->SetInt("FIRSTLAUNCH1", c.stored);
    // The default passed is true, so the false results for 0, 2 and -1 come from the stored number
    // and not from the fallback.
    EXPECT_EQ(ADataManager::GetBool("FIRSTLAUNCH", true), c.expected) << c.stored;
  }
  store->DeleteKey("FIRSTLAUNCH1");
  EXPECT_TRUE(dm->IsFirstLaunch());
  dm->SetFistLaunch();
  EXPECT_FALSE(dm->IsFirstLaunch());
}

TEST_F(SaveDataTest, LevelsAndLoops) {
  // A missing level counts as 1, so the next is 2, and NextLevel also saves it.
  EXPECT_EQ(dm->NextLevel(), 2) << "fresh installation";
  EXPECT_EQ(dm->GetLevel(), 2);
  ADataManager::SetInt("LEVEL", 1);
  // Level 1 is the lower bound: going back from it stays there.
  EXPECT_EQ(dm->PrevLevel(), 1);
  EXPECT_EQ(dm->GetLevel(), 1);
  ADataManager::SetInt("LEVEL", 5);
  EXPECT_EQ(dm->PrevLevel(), 4);
  dm->badgeDataManager->SetNbBadges(3);
  dm->AddLoop();
  EXPECT_EQ(dm->GetLoopNumber(), 1);
  EXPECT_EQ(dm->badgeDataManager->GetNbBadges(), 0) << "a new loop resets the badges";
  EXPECT_FALSE(dm->IsUnlockNumCharacter(5));
  // The test never unlocks character 0, yet it is stored as unlocked, while 5 stays locked.
  EXPECT_EQ(store->GetInt("NUMCHARACTER01", 0), 1);
}

TEST_F(SaveDataTest, RecordsUseTheExactSaveFormat) {
  dm->SetDataMonster({DataMonster(4, 7, 12.5f, false)});
  EXPECT_EQ(store->GetString("MONSTERS1"),
            R"([{"monsterID":4,"monsterLvl":7,"monsterExperience":12.5,"isSuperEvolve":false}])");
  dm->SetDataMonster({DataMonster(0, 1, 0.0f, true), DataMonster(2, 3, 1.0f / 3.0f)});
  // The float nearest to one third is written with just enough digits to read back as the same
  // float, and a zero keeps its decimal point.
  EXPECT_EQ(store->GetString("MONSTERS1"),
            R"([{"monsterID":0,"monsterLvl":1,"monsterExperience":0.0,"isSuperEvolve":true},)"
            R"({"monsterID":2,"monsterLvl":3,"monsterExperience":0.33333334,"isSuperEvolve":false}])");
  dm->SetHistoMonster({4, 9, 12});
  EXPECT_EQ(store->GetString("HISTORIQUEMONSTERS1"), "[4,9,12]");
  DataGame g;
  g.dataScenes.push_back({"Map0", {"2", "5"}});
  g.lastScene = "Map0";
  dm->SaveGame(g);
  EXPECT_EQ(store->GetString("GAMESAVE1"),
            R"({"dataScenes":[{"nameScene":"Map0","idTrainerDefeated":["2","5"]}],"lastScene":"Map0"})");
  // Reading back what was saved must give an equal record, including the optional last scene.
  EXPECT_EQ(dm->GetSaveGame(), g);
}

TEST_F(SaveDataTest, ReadingKeepsDefaultsForMissingMembersAndIgnoresUnknownOnes) {
  store->SetString("MONSTERS1", R"([{"monsterID":3,"extra":1},{"monsterLvl":9}])");
  ASSERT_TRUE(dm->DataMonsterExist());
  auto list = dm->GetDataMonster();
  ASSERT_EQ(list.size(), 2u);
  // Missing members take the defaults of a new record: species 0, level 1, no experience, not
  // evolved. A gap in one record does not reject the list.
  EXPECT_EQ(list[0], DataMonster(3, 1, 0, false));
  EXPECT_EQ(list[1], DataMonster(0, 9, 0, false));
}

TEST_F(SaveDataTest, FreshInstallationHasNoRecords) {
  EXPECT_FALSE(dm->SaveGameExist());
  DataGame g = dm->GetSaveGame();
  EXPECT_TRUE(g.dataScenes.empty());
  EXPECT_FALSE(g.lastScene.has_value());
  EXPECT_FALSE(dm->DataMonsterExist());
  EXPECT_FALSE(dm->DataHistoMonsterExist());
  store->SetString("GAMESAVE1", "null");
  // The key is present here, so the existence check has to look at the value and not just at the
  // key.
  EXPECT_FALSE(dm->SaveGameExist()) << "a stored JSON null is not a record";
}

TEST_F(SaveDataTest, DamagedValueReadsAbsentIsLoggedAndKeptAside) {
  cf::testing::LogCapture log;
  // Cut off in the middle of a member, as an interrupted write would leave it.
  const std::string damaged = R"([{"monsterID":4,"monsterLvl":)";
  store->SetString("MONSTERS1", damaged);
  EXPECT_FALSE(dm->DataMonsterExist());
  EXPECT_TRUE(dm->GetDataMonster().empty());
  EXPECT_TRUE(log.Contains("MONSTERS1")) << "the log line names the key";
  // The two reads above, which only ask for data, already made this copy. Reading the same damage
  // twice keeps one copy under the first name.
  EXPECT_EQ(store->GetString("MONSTERS1.damaged"), damaged);
  // The game then writes a fresh roster; the damaged text stays kept.
  dm->SetDataMonster({DataMonster(1, 5)});
  EXPECT_TRUE(dm->DataMonsterExist());
  EXPECT_EQ(store->GetString("MONSTERS1.damaged"), damaged);
  // A second, different damage is kept beside the first.
  store->SetString("MONSTERS1", R"({"not":"a list"})");
  EXPECT_FALSE(dm->DataMonsterExist());
  // Valid JSON of the wrong shape counts as damage as well. The first name is taken by other text,
  // so this copy gets a number instead of replacing it.
  EXPECT_EQ(store->GetString("MONSTERS1.damaged2"), R"({"not":"a list"})");
  // A wrongly typed member is damage too, never a crash.
  store->SetString("GAMESAVE1", R"({"dataScenes":[{"nameScene":5}],"lastScene":"Map0"})");
  EXPECT_FALSE(dm->SaveGameExist());
  EXPECT_TRUE(store->HasKey("GAMESAVE1.damaged"));
}

TEST_F(SaveDataTest, ItemsAndBadges) {
  InventoryItems* inv = dm->inventoryItems.get();
  EXPECT_EQ(inv->GetItemCount("BAIE"), 0);
  EXPECT_FALSE(store->HasKey("ITEMBAIE1")) << "reading does not create the entry";
  inv->AddItem("BAIE", 2);
  EXPECT_EQ(store->GetInt("ITEMBAIE1", 0), 2);
  inv->SetItemCount("CANDYPEX", 4);
  // Setting replaces the count, up or down, so 4 and then 1 gives 1 and not 5.
  inv->SetItemCount("CANDYPEX", 1);
  EXPECT_EQ(inv->GetItemCount("CANDYPEX"), 1);
  inv->RemoveOneItem("BAIE");
  inv->RemoveOneItem("BAIE");
  inv->RemoveOneItem("BAIE");
  // Two berries less three removals is -1, so a caller must check the count before removing.
  EXPECT_EQ(inv->GetItemCount("BAIE"), -1) << "counts are not clamped";

  BadgeDataManager* b = dm->badgeDataManager.get();
  EXPECT_FALSE(b->IsBadgeUnlocked(0));
  b->SetNbBadges(1);
  b->SetNbBadges(3);
  // Badge numbers start at 0, so a count of 3 unlocks 0, 1 and 2.
  EXPECT_TRUE(b->IsBadgeUnlocked(2));
  b->SetNbBadges(2);
  EXPECT_EQ(b->GetNbBadges(), 3) << "a lower count is ignored";
  // The reset is needed to go down, since setting a lower count is ignored.
  b->ResetNbBadges();
  b->SetNbBadges(0);
  EXPECT_EQ(b->GetNbBadges(), 0);
}

}  // namespace
