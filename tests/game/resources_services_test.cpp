// The resource catalogue and the publisher services root.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/player_prefs.h"
#include "game/framework/resources_manager.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics_manager.h"
#include "game/services/i18n_manager.h"
#include "game/services/nv_data_manager.h"
#include "game/services/nv_manager.h"
#include "game/services/vibration_manager.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

// Checks the numbered and named lookups of the resource catalogue, then the services root with its
// analytics, vibration, advertisement, data and language managers. The catalogue tests run in a
// bare world over an in-memory PlayerPrefs backend, while the services tests boot the game through
// the fixture and reach the managers through NVManager::instance. Load counts, counters and stored
// keys are read around a call, so caching and ignored calls show up as unchanged numbers. The last
// test keeps two sessions alive and switches the current world to see which root the instance
// gives.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The backend is global to PlayerPrefs, so a new store per test keeps saved values from
    // leaking between tests.
    PlayerPrefs::SetBackend(std::make_shared<MemoryStore>());
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
      // Prefab n is named M<n>, so the name alone tells which entry a lookup ended on.
      Resources::Register("TestMonster/Monster" + std::to_string(n), MakePrefab("M" + std::to_string(n), {}));
    }
  }
  World world{1};
};

TEST_F(CatalogueTest, NumberedLookupWrapsAndCaches) {
  auto* rm = GameObject::Create("r")->AddComponent<ResourcesManager>();
  // Point the catalogue at the test models through the real folder (this bare
  // world has none of the game's own).
  for (int n = 0; n < 10; ++n)
    Resources::Register("Monster/Monster" + std::to_string(n),
                        Resources::Load<Prefab>("TestMonster/Monster" + std::to_string(n)));
  rm->numberMonster = 10;
  rm->Awake();
  // Taken after the aliases and Awake, so only loads made by GetMonster count from here. With ten
  // models, id 13 wraps to 3 and costs one load.
  std::size_t before = Resources::loadCount();
  PrefabRef m13 = rm->GetMonster(13);
  ASSERT_TRUE(m13);
  EXPECT_EQ(m13->name, "M3");
  EXPECT_EQ(Resources::loadCount(), before + 1);
  // Id 3 was never asked for before, yet it costs no load: the cache entry filled by 13 is found
  // under the wrapped number.
  EXPECT_EQ(rm->GetMonster(3), m13);
  EXPECT_EQ(Resources::loadCount(), before + 1) << "the second call is served from the cache";
  EXPECT_EQ(rm->GetMonster(-1)->name, "M9") << "negative ids wrap from the top";
  // A count of zero leaves nothing to wrap by, so the lookup has to give up before it takes a
  // remainder.
  rm->numberMonster = 0;
  rm->Awake();
  cf::testing::LogCapture log;
  EXPECT_EQ(rm->GetMonster(2), nullptr) << "no species: nothing, never a crash";
}

TEST_F(CatalogueTest, CountingStopsAtTheFirstGap) {
  // Number 3 is missing, so counting gives 3 (0, 1 and 2) and never reaches 4. The entries sit in
  // a subfolder, which the search from TestGap/ must look into.
  for (int n : {0, 1, 2, 4}) Resources::Register("TestGap/sub/Monster" + std::to_string(n), MakePrefab("g", {}));
  EXPECT_EQ(Resources::CountNumbered("TestGap/", "Monster"), 3);
}

TEST_F(CatalogueTest, NamedSettingsLoadOnce) {
  auto s = std::make_shared<NavMeshAgentSetting>();
  s->speed = 7;
  Resources::Register("NavmeshAgentSettings/TestChase", s);
  auto* rm = GameObject::Create("r")->AddComponent<ResourcesManager>();
  std::size_t before = Resources::loadCount();
  EXPECT_EQ(rm->GetNavmeshAgentSettings("TestChase"), s);
  EXPECT_EQ(rm->GetNavmeshAgentSettings("TestChase"), s);
  EXPECT_EQ(Resources::loadCount(), before + 1);
  // A name that differs only in case is a miss, and a miss returns null rather than a default
  // setting.
  EXPECT_EQ(rm->GetNavmeshAgentSettings("testchase"), nullptr) << "names are case-sensitive";
}

using ServicesTest = cf::testing::GameFixture;

// A start opens a game and a finish closes it. The second start finds one already open and the
// second finish finds none, so both totals stay at 1.
TEST_F(ServicesTest, GameStartsAndFinishesCountOnce) {
  Boot();
  NVManager* nv = NVManager::instance.get();
  ASSERT_NE(nv, nullptr);
  nv->OnGameFinished(true, 0);
  EXPECT_EQ(nv->gamesFinished(), 0) << "a finish without a start is ignored";
  nv->OnGameStarted(1);
  nv->OnGameStarted(2);
  EXPECT_EQ(nv->gamesStarted(), 1);
  nv->OnGameFinished(true, 0);
  nv->OnGameFinished(false, 0);
  EXPECT_EQ(nv->gamesFinished(), 1);
}

TEST_F(ServicesTest, AnalyticsCountersAndFrameRates) {
  std::vector<std::string> lines;
  // Installed before Boot so that lines sent during startup are collected too; the checks below
  // read only the last one.
  analyticsSink = [&](const std::string& l) { lines.push_back(l); };
  Boot();
  AnalyticsManager* a = NVManager::instance->analyticsManager.get();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetFps(), 0) << "before any frame";
  // Ids run from 0 to 63, so both ends are tried, and 64 is logged and dropped.
  a->AddCustomEvent(0, 1);
  a->AddCustomEvent(63, 2);
  a->AddCustomEvent(64, 5);
  EXPECT_TRUE(log.Contains("[Analytics Manager] The custom event ID  you are trying to send is out of bounds."));
  EXPECT_EQ(a->GetCustomEvent(0), 1);
  EXPECT_EQ(a->GetCustomEvent(63), 2);
  // No advertisement is running, so these frames count towards the overall and the no-ads rate and
  // leave the ads rate at 0.
  Step(30);
  EXPECT_EQ(a->GetFps(), 60);
  EXPECT_EQ(a->GetFpsNoAds(), 60);
  EXPECT_EQ(a->GetFpsAds(), 0);
  // The start is needed: a finish without one is ignored, and no game_end line would carry the
  // counters.
  NVManager::instance->OnGameStarted(1);
  NVManager::instance->OnGameFinished(true, 0);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines.back().find("\"event\":\"game_end\""), std::string::npos);
  EXPECT_NE(lines.back().find("\"custom_event_63\":2"), std::string::npos);
}

TEST_F(ServicesTest, FlagsDefaultOnAndVibrationRespectsThemAndItsPace) {
  Boot();
  NVDataManager* d = NVManager::instance->dataManager.get();
  VibrationManager* v = NVManager::instance->vibrationManager.get();
  EXPECT_TRUE(d->GetSoundEffect() && d->GetSoundMusic() && d->GetVibration());
  // Both calls fall in the same frame, so the second comes sooner than 0.03 s and is dropped. The
  // pace is kept per key, which is why "other" still gets through.
  v->LightImpact(0.03f, "");
  v->LightImpact(0.03f, "");
  EXPECT_EQ(v->impactCount(), 1) << "one key at most once per delta";
  v->LightImpact(0.03f, "other");
  EXPECT_EQ(v->impactCount(), 2);
  // Three frames at 60 per second are 0.05 s, longer than the 0.03 s pace. The unchanged count
  // below is therefore due to the flag and not to the pace.
  Step(3);
  d->ToggleVibration();
  EXPECT_EQ(store->GetInt("VIBRATION1", -1), 0);
  v->LightImpact(0.03f, "");
  EXPECT_EQ(v->impactCount(), 2) << "off when the player turned vibration off";
  d->IncrementInterstitialsNb();
  d->IncrementRewardedsNb();
  d->IncrementRewardedsNb();
  EXPECT_EQ(store->GetInt("INTERSTITIALS_NB1", 0), 1);
  EXPECT_EQ(store->GetInt("REWARDEDS_NB1", 0), 2);
}

TEST_F(ServicesTest, AdsWithoutAdUnitsContinueAtOnce) {
  Boot();
  EXPECT_TRUE(log.Contains("[Ads] not init"));
  AdsManager* ads = NVManager::instance->adsManager.get();
  int continued = 0;
  // False means no advertisement was shown, but the callback has already run when the call
  // returns, so a caller waiting on it goes on.
  EXPECT_FALSE(ads->ShowInterstitial([&] { continued++; }, -1, false));
  EXPECT_FALSE(ads->ShowInterstitial([&] { continued++; }, -1, true));
  EXPECT_EQ(continued, 2);
  std::vector<bool> rewards;
  float scale = Time::timeScale();
  // The callback still runs, with false: the caller gets an answer but the player gets no reward.
  EXPECT_FALSE(ads->ShowRewarded([&](bool r) { rewards.push_back(r); }));
  EXPECT_EQ(rewards, (std::vector<bool>{false}));
  EXPECT_EQ(Time::timeScale(), scale) << "no advertisement: the time scale is untouched";
}

TEST_F(ServicesTest, LanguagesCycleAndPersist) {
  Boot();
  I18nManager* i = NVManager::instance->i18nManager.get();
  EXPECT_EQ(i->Translate("play"), "Play");
  int changes = 0;
  i->onLanguageChanged.AddListener([&] { changes++; });
  i->NextLanguages();
  EXPECT_EQ(i->Translate("play"), "Jouer");
  EXPECT_EQ(changes, 1);
  Restart();
  EXPECT_EQ(Tr("play"), "Jouer") << "the language is saved";
  // Fetched again through the instance, because the pointer taken before Restart belongs to the
  // earlier session.
  NVManager::instance->i18nManager->NextLanguages();
  EXPECT_EQ(Tr("play"), "Play") << "after the last language comes the first";
}

}  // namespace

// Two live sessions in one process (a replay beside its recording) each keep
// their own services root: the second one's root used to see the first's and
// destroy itself.
TEST(ServicesRootTest, EachLiveSessionKeepsItsOwnRoot) {
  cf::testing::LogCapture log;
  content::GameSession a, b;
  content::SessionOptions o;
  std::string err;
  o.store = std::make_shared<MemoryStore>();
  ASSERT_TRUE(a.Boot(o, &err)) << err;
  a.Step(2);
  NVManager* rootA = NVManager::instance.get();
  ASSERT_TRUE(rootA);
  // A store of its own, so the two sessions share no saved data.
  o.store = std::make_shared<MemoryStore>();
  ASSERT_TRUE(b.Boot(o, &err)) << err;
  b.Step(2);
  NVManager* rootB = NVManager::instance.get();
  ASSERT_TRUE(rootB);
  EXPECT_NE(rootA, rootB);
  EXPECT_FALSE(log.Contains("a second services root"));
  // The instance follows the current world: b's became current when it booted, and switching back
  // must give a's root again.
  a.world().MakeCurrent();
  EXPECT_EQ(NVManager::instance.get(), rootA);
}
