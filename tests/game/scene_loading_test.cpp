// Map changes behind the loading screen, the world save and the level rule.
#include <gtest/gtest.h>

#include "game/framework/a_data_manager.h"
#include "game/framework/data_manager.h"
#include "game/framework/game.h"
#include "game/framework/nv_scene_manager.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

class SceneLoadingTest : public cf::testing::GameFixture {
 protected:
  void BootWithMaps() {
    Boot();
    // Extra empty maps after the game's own, so build indices reach 3 and more.
    auto& sm = world().scenes();
    while (sm.sceneCountInBuildSettings() < 5)
      sm.AddBuildScene({"Test" + std::to_string(sm.sceneCountInBuildSettings()), [](Scene&) {}});
    loader = NVBehaviour::GAME->nvSceneManager.get();
  }
  void WaitLoaded() {
    for (int i = 0; i < 600 && loader->loading(); ++i) Step();
  }
  NvSceneManager* loader = nullptr;
};

TEST_F(SceneLoadingTest, FreshInstallSavesBeforeAnyMapThenNamesTheLoadedOne) {
  BootWithMaps();
  Step();  // Game starts: Home, InitloadScene
  DataGame first = NVBehaviour::DATAMANAGER->GetSaveGame();
  EXPECT_TRUE(NVBehaviour::DATAMANAGER->SaveGameExist());
  EXPECT_FALSE(first.lastScene.has_value()) << "the first save names no map";
  WaitLoaded();
  ASSERT_TRUE(loader->loadedScene());
  loader->SaveThisScene();
  EXPECT_EQ(NVBehaviour::DATAMANAGER->GetSaveGame().lastScene.value_or(""), "Map0");
}

TEST_F(SceneLoadingTest, LevelRisesOnceWhenLeavingAMapAboveTheLevel) {
  BootWithMaps();
  Step();
  WaitLoaded();
  DataManager* dm = NVBehaviour::DATAMANAGER.get();
  std::string map3 = world().scenes().GetBuildSceneName(3);
  loader->LoadScene(map3, nullptr);
  WaitLoaded();
  ADataManager::SetInt("LEVEL", 2);
  loader->LoadScene("Map0", nullptr);  // leaving build index 3 with level 2
  EXPECT_EQ(dm->GetLevel(), 3);
  WaitLoaded();
  loader->LoadScene(map3, nullptr);
  WaitLoaded();
  loader->LoadScene("Map0", nullptr);  // leaving it again with level 3
  EXPECT_EQ(dm->GetLevel(), 3);
}

TEST_F(SceneLoadingTest, LoadingScreenStaysAtLeastOneSecondAfterActivation) {
  BootWithMaps();
  Step();
  WaitLoaded();
  StepSeconds(3);
  LoadingScreen* screen = loader->loadingScreen.get();
  ASSERT_FALSE(screen->gameObject()->activeSelf());
  loader->LoadScene(world().scenes().GetBuildSceneName(2), nullptr);
  EXPECT_TRUE(screen->gameObject()->activeSelf());
  WaitLoaded();
  StepSeconds(0.9f);
  EXPECT_TRUE(screen->gameObject()->activeSelf()) << "still shown within the first second";
  StepSeconds(0.7f);
  EXPECT_FALSE(screen->gameObject()->activeSelf()) << "faded out and hidden after 1 s + 0.5 s";
}

TEST_F(SceneLoadingTest, SecondChangeWhileLoadingIsIgnoredAndFirstCompletes) {
  BootWithMaps();
  Step();
  WaitLoaded();
  std::string a = world().scenes().GetBuildSceneName(2), b = world().scenes().GetBuildSceneName(3);
  int arrived = 0;
  loader->LoadScene(a, [&] { arrived++; });
  loader->LoadScene(b, [&] { arrived += 10; });
  EXPECT_TRUE(log.Contains("ignored"));
  WaitLoaded();
  StepSeconds(2);
  EXPECT_EQ(arrived, 1);
  EXPECT_EQ(loader->loadedScene()->name(), a);
  EXPECT_EQ(world().scenes().GetActiveScene()->name(), a);
  EXPECT_EQ(world().scenes().sceneCount(), 2) << "the main scene and exactly one map";
}

TEST_F(SceneLoadingTest, UnknownSavedMapLoadsMap0AndUnknownTargetChangesNothing) {
  DataGame save;
  save.lastScene = "Atlantis";
  store->SetString("GAMESAVE1", DumpJson(Json(save)));
  BootWithMaps();
  Step();
  EXPECT_TRUE(log.Contains("Atlantis"));
  WaitLoaded();
  ASSERT_TRUE(loader->loadedScene());
  EXPECT_EQ(loader->loadedScene()->name(), "Map0");
  std::string before = store->GetString("GAMESAVE1");
  loader->LoadScene("Nowhere", nullptr);
  EXPECT_FALSE(loader->loading());
  EXPECT_EQ(store->GetString("GAMESAVE1"), before) << "a map that cannot load is never saved";
}

TEST_F(SceneLoadingTest, SaveIsWrittenOnPauseAndQuit) {
  BootWithMaps();
  Step();
  WaitLoaded();
  store->DeleteKey("GAMESAVE1");
  session->Pause(true);
  EXPECT_TRUE(store->HasKey("GAMESAVE1"));
  store->DeleteKey("GAMESAVE1");
  session->Quit();
  auto j = ParseJson(store->GetString("GAMESAVE1"));
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["lastScene"], "Map0");
}

}  // namespace
