// Map changes behind the loading screen, the world save and the level rule.
#include <gtest/gtest.h>

#include "game/base/a_data_manager.h"
#include "game/framework/data_manager.h"
#include "game/flow/game.h"
#include "game/framework/nv_scene_manager.h"
#include "game/services/nv_rate_popup.h"
#include "engine/ui/image.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

// Each test boots the whole game through the fixture, steps it once so that Game starts and asks
// for its first map, then runs frames until the scene loader is idle. From there it requests map
// changes through the loader and checks the active scenes, the loading screen, the level and the
// stored world save. The loader pointer belongs to the running session, so a test that ends the
// session must call BootWithMaps again before using it.
class SceneLoadingTest : public cf::testing::GameFixture {
 protected:
  void BootWithMaps() {
    Boot();
    // Extra empty maps after the game's own, so build indices reach 3 and more.
    auto& sm = world().scenes();
    // The count is read before the scene is added, so the suffix equals the new build index: with
    // three scenes present this adds Test3 and Test4 and stops at five, indices 0 to 4.
    while (sm.sceneCountInBuildSettings() < 5)
      sm.AddBuildScene({"Test" + std::to_string(sm.sceneCountInBuildSettings()), [](Scene&) {}});
    loader = NVBehaviour::GAME->nvSceneManager.get();
  }
  void WaitLoaded() {
    // The cap of 600 frames keeps a stuck load from hanging the run. Reaching it is not reported
    // here, so callers assert on the result. The loader being idle does not mean the loading
    // screen is gone: it stays up for a while after the map is active.
    for (int i = 0; i < 600 && loader->loading(); ++i) Step();
  }
  NvSceneManager* loader = nullptr;
};

TEST_F(SceneLoadingTest, FreshInstallSavesBeforeAnyMapThenNamesTheLoadedOne) {
  BootWithMaps();
  Step();  // Game starts: Home, InitloadScene
  // Read after a single frame, while the first map is still loading, so the save exists but has no
  // last map yet.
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
  // Set only after map 3 is active, so that the next departure is from a build index (3) above the
  // level (2).
  ADataManager::SetInt("LEVEL", 2);
  loader->LoadScene("Map0", nullptr);  // leaving build index 3 with level 2
  // Checked before any frame runs: the level rises inside the LoadScene call, not when the next
  // map arrives.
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
  // The boot's own load shows the same screen, so it must have faded out before this test can time
  // a new one.
  StepSeconds(3);
  LoadingScreen* screen = loader->loadingScreen.get();
  ASSERT_FALSE(screen->gameObject()->activeSelf());
  loader->LoadScene(world().scenes().GetBuildSceneName(2), nullptr);
  EXPECT_TRUE(screen->gameObject()->activeSelf());
  WaitLoaded();
  StepSeconds(0.9f);
  EXPECT_TRUE(screen->gameObject()->activeSelf()) << "still shown within the first second";
  // 0.9 + 0.7 = 1.6 seconds since the map became active, just past the one-second hold and the
  // half-second fade.
  StepSeconds(0.7f);
  EXPECT_FALSE(screen->gameObject()->activeSelf()) << "faded out and hidden after 1 s + 0.5 s";
}

TEST_F(SceneLoadingTest, SecondChangeWhileLoadingIsIgnoredAndFirstCompletes) {
  BootWithMaps();
  Step();
  WaitLoaded();
  std::string a = world().scenes().GetBuildSceneName(2), b = world().scenes().GetBuildSceneName(3);
  // The two callbacks add different amounts, so the total tells which ran: 1 is the first alone,
  // 10 the second alone, 11 both.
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

TEST_F(SceneLoadingTest, AChangeRightAfterAnotherCompletesBehindTheScreen) {
  BootWithMaps();
  Step();
  WaitLoaded();
  LoadingScreen* screen = loader->loadingScreen.get();
  // The previous change's delayed hide must neither uncover the new load nor
  // switch the screen off under it (its fade-in callback starts the load).
  struct Case {
    const char* when;
    float after;  // seconds after the previous map became active
  } cases[] = {{"while the screen holds", 0.5f}, {"while it fades out", 1.2f}};
  int target = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    // 3 - target swaps build indices 1 and 2, so no change asks for the map already loaded: each
    // case goes to 2 here and back to 1 below.
    loader->LoadScene(world().scenes().GetBuildSceneName(target = 3 - target), nullptr);
    WaitLoaded();
    // 0.5 seconds falls inside the one-second hold; 1.2 falls inside the fade that runs from 1.0
    // to 1.5.
    StepSeconds(c.after);
    const std::string next = world().scenes().GetBuildSceneName(target = 3 - target);
    loader->LoadScene(next, nullptr);
    ASSERT_TRUE(loader->loading());
    WaitLoaded();
    ASSERT_FALSE(loader->loading()) << "the second change completed";
    EXPECT_EQ(loader->loadedScene()->name(), next);
    StepSeconds(0.9f);
    EXPECT_TRUE(screen->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(screen->GetComponent<Image>()->color.a, 1.0f) << "fully shown for a second after the new map";
    StepSeconds(0.7f);
    EXPECT_FALSE(screen->gameObject()->activeSelf());
  }
}

TEST_F(SceneLoadingTest, UnknownSavedMapLoadsMap0AndUnknownTargetChangesNothing) {
  DataGame save;
  save.lastScene = "Atlantis";
  // The save must be in the store before the boot, since the game picks its first map from it when
  // it starts.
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

TEST_F(SceneLoadingTest, BadWorldSavesStartInMap0AndKeepWhatTheyHeld) {
  struct Case {
    const char* name;
    std::string stored;
    const char* logged;  // a log line names the problem
    bool setAside;       // the unreadable text is kept for repair
  } cases[] = {
      {"damaged JSON", "{\"dataScenes\":[{\"nameScene\":\"Map2\",\"idTrainerDefeated\":[\"1\"", "GAMESAVE1", true},
      {"the main scene", "{\"dataScenes\":[],\"lastScene\":\"Main\"}", "\"Main\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old session ends before its store is replaced, so each case boots from a store holding
    // nothing but its own text.
    session.reset();
    store = std::make_shared<MemoryStore>();
    store->SetString("GAMESAVE1", c.stored);
    BootWithMaps();
    Step();
    EXPECT_TRUE(log.Contains(c.logged));
    WaitLoaded();
    ASSERT_TRUE(loader->loadedScene());
    EXPECT_EQ(loader->loadedScene()->name(), "Map0");
    EXPECT_EQ(world().scenes().sceneCount(), 2) << "the main scene and one map, never the main scene twice";
    // Only text that does not parse is copied aside. The save naming the main scene is valid JSON,
    // so no copy is expected for it.
    EXPECT_EQ(store->HasKey("GAMESAVE1.damaged"), c.setAside);
    if (c.setAside) {
      EXPECT_EQ(store->GetString("GAMESAVE1.damaged"), c.stored);
    }
    EXPECT_TRUE(ParseJson(store->GetString("GAMESAVE1"))) << "the world save is readable again";
  }
}

TEST_F(SceneLoadingTest, AMapChangeCannotTargetTheMainScene) {
  BootWithMaps();
  Step();
  WaitLoaded();
  const std::string before = store->GetString("GAMESAVE1");
  loader->LoadScene("Main", nullptr);
  EXPECT_FALSE(loader->loading());
  EXPECT_TRUE(log.Contains("\"Main\""));
  // A few frames give a wrongly started load time to show up in the scene count.
  Step(3);
  EXPECT_EQ(world().scenes().sceneCount(), 2);
  EXPECT_EQ(loader->loadedScene()->name(), "Map0");
  EXPECT_EQ(store->GetString("GAMESAVE1"), before);
}

TEST_F(SceneLoadingTest, PauseWhileLoadingKeepsTheMapLeftAsTheLastMap) {
  BootWithMaps();
  Step();
  WaitLoaded();
  loader->LoadScene(world().scenes().GetBuildSceneName(2), nullptr);
  Step(2);  // the map left is unloading, the next one not active yet
  ASSERT_TRUE(loader->loading());
  session->Pause(true);
  EXPECT_EQ(NVBehaviour::DATAMANAGER->GetSaveGame().lastScene.value_or(""), "Map0")
      << "the save never names a map that has not loaded";
  session->Pause(false);
  WaitLoaded();
  loader->SaveThisScene();
  EXPECT_EQ(NVBehaviour::DATAMANAGER->GetSaveGame().lastScene.value_or(""), world().scenes().GetBuildSceneName(2));
}

TEST_F(SceneLoadingTest, RatePopupIsAskedForAfterEveryLoadFromLevelTwo) {
  BootWithMaps();
  Step();
  WaitLoaded();
  NVRatePopup* rate = NVBehaviour::GAME->ratePopup.get();
  struct Case {
    int level;
    bool asked;
  } cases[] = {{1, false}, {2, true}, {2, true}, {4, true}};
  // The maps left are at build indices 1, 2, 1, 2 with levels 1, 2, 2, 4. The index is never above
  // the level, so no departure changes the level a case has set.
  int target = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Hidden again before each load, so an active popup can only come from this one. The repeated
    // level 2 case shows that it is asked for on every load, not just on reaching the level.
    rate->gameObject()->SetActive(false);
    ADataManager::SetInt("LEVEL", c.level);
    // Leaving build index 1 never raises a level of 1 or more.
    loader->LoadScene(world().scenes().GetBuildSceneName(target = 3 - target), nullptr);
    WaitLoaded();
    StepSeconds(0.9f);
    EXPECT_FALSE(rate->gameObject()->activeSelf()) << "not before the loading screen goes";
    // 1.1 seconds in total: the hold is over but the screen is still fading, so the popup comes as
    // the fade begins.
    StepSeconds(0.2f);
    EXPECT_EQ(rate->gameObject()->activeSelf(), c.asked);
  }
}

TEST_F(SceneLoadingTest, BeatenTrainersAreSavedPerMapAndRestoredExceptChampions) {
  struct FakeTrainer {
    std::string name;
    bool looser = false;
    bool champion = false;
  };
  // Shared with the source, which the world keeps until its quit save, after this body.
  auto shared = std::make_shared<std::vector<FakeTrainer>>(
      std::vector<FakeTrainer>{{"EnemyTrainer1"}, {"EnemyTrainer2"}, {"EnemyTrainerBoss", false, true}});
  std::vector<FakeTrainer>& trainers = *shared;
  BootWithMaps();
  // Each view copies the flags as they are at the call, while its callback marks the shared
  // trainer itself. The callback refers to an element of the vector, so the vector must not grow
  // while views are in use.
  NvSceneManager::trainerSource = [shared] {
    std::vector<NvSceneManager::TrainerView> out;
    for (FakeTrainer& t : *shared) out.push_back({t.name, t.looser, t.champion, [&t] { t.looser = true; }});
    return out;
  };
  Step();
  WaitLoaded();
  trainers[0].looser = true;
  trainers[2].looser = true;
  loader->SaveThisScene();
  ASSERT_EQ(NVBehaviour::DATAMANAGER->GetSaveGame().dataScenes.size(), 1u);
  // The ids are the object names without "EnemyTrainer". The champion is listed too; it is only
  // left out when beaten trainers are restored.
  EXPECT_EQ(NVBehaviour::DATAMANAGER->GetSaveGame().dataScenes[0].idTrainerDefeated,
            (std::vector<std::string>{"1", "Boss"}));
  // A listed trainer stays listed though its flag was reset meanwhile.
  trainers[0].looser = false;
  loader->SaveThisScene();
  EXPECT_EQ(NVBehaviour::DATAMANAGER->GetSaveGame().dataScenes[0].idTrainerDefeated,
            (std::vector<std::string>{"1", "Boss"}));
  // Coming back: the beaten trainer is beaten again, the champion waits for a rematch.
  for (FakeTrainer& t : trainers) t.looser = false;
  loader->LoadScene(world().scenes().GetBuildSceneName(2), nullptr);
  WaitLoaded();
  loader->LoadScene("Map0", nullptr);
  WaitLoaded();
  EXPECT_TRUE(trainers[0].looser);
  EXPECT_FALSE(trainers[1].looser);
  EXPECT_FALSE(trainers[2].looser) << "an arena champion is never restored as beaten";
}

TEST_F(SceneLoadingTest, SaveIsWrittenOnPauseAndQuit) {
  BootWithMaps();
  Step();
  WaitLoaded();
  // With the key removed, finding it again proves that the pause wrote it. The same is done before
  // the quit.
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
