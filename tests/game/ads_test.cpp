// The advertising flow over our house network, booted with the real services
// root: interstitial pacing, time frozen exactly while a full-screen ad shows,
// rewarded ads paid only when watched to the end, each failure path (no ad
// unit, no fill, failing to show, closed early), the small-revenue pool, the
// banner that covers no control, and the privacy page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"
#include "engine/platform/open_url.h"
#include "game/battle/menu_battle.h"
#include "game/battle/menu_capture.h"
#include "game/flow/game.h"
#include "game/flow/menus.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics_manager.h"
#include "game/services/house_ad_network.h"
#include "game/services/nv_config.h"
#include "game/services/nv_manager.h"
#include "game/services/setting_manager.h"
#include "game/services/sound_manager.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class AdsTest : public cf::testing::GameFixture {
 protected:
  void BootWith(const std::string& mode) {
    ads = mode;
    analyticsSink = [this](const std::string& l) { events.push_back(l); };
    Boot();
    StepSeconds(1);
  }
  AdsManager& manager() { return *NVManager::instance->adsManager; }
  HouseAdNetwork& house() { return *dynamic_cast<HouseAdNetwork*>(manager().networkComponent.get()); }
  int Count(const std::string& event) {
    int n = 0;
    for (auto& l : events) n += l.find("\"event\":\"" + event + "\"") != std::string::npos;
    return n;
  }
  bool Tap(const Ref<Button>& b) {
    if (!b || !ui::TapObject(world(), b->gameObject())) return false;
    Step(2);
    return true;
  }
  std::vector<std::string> events;
};

// The first request never shows; within the interval none shows either.
// Once the interval has passed the interstitial shows: game time stands
// still exactly while it is up, it closes only after its countdown, and the
// continuation runs when it closes.
TEST_F(AdsTest, InterstitialsArePacedAndFreezeTimeExactlyWhileShown) {
  BootWith("house");
  int continued = 0;
  EXPECT_FALSE(manager().ShowInterstitial([&] { ++continued; }, -1, false)) << "the first request of a run";
  EXPECT_EQ(continued, 1);
  EXPECT_FALSE(manager().ShowInterstitial([&] { ++continued; }, -1, false)) << "within the interval";
  EXPECT_EQ(continued, 2);
  StepSeconds(manager().GetInterstitialDelay());
  ASSERT_TRUE(manager().ShowInterstitial([&] { ++continued; }, -1, false));
  EXPECT_EQ(continued, 2);
  EXPECT_TRUE(manager().interstitialVisible);
  EXPECT_TRUE(house().interstitialPanel->activeInHierarchy());

  const float gameTime = Time::time();
  std::vector<float> scales;
  for (int i = 0; i < 60 * 4; ++i) {
    Step();
    scales.push_back(Time::timeScale());
  }
  for (float s : scales) EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(Time::time(), gameTime) << "game time stood still";
  EXPECT_TRUE(house().interstitialClose->gameObject()->activeInHierarchy()) << "closable after its countdown";
  ASSERT_TRUE(Tap(house().interstitialClose));
  EXPECT_FALSE(manager().interstitialVisible);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(continued, 3);
  Step();
  EXPECT_GT(Time::time(), gameTime);
  EXPECT_EQ(manager().shown(AdFormat::Interstitial), 1);
  EXPECT_EQ(store->GetInt("INTERSTITIALS_NB1", 0), 1);
  EXPECT_EQ(Count("interstitial_view"), 1);
  EXPECT_FALSE(manager().ShowInterstitial([&] { ++continued; }, -1, false)) << "the interval starts again";
}

// The close button cannot end an interstitial before its countdown.
TEST_F(AdsTest, AnInterstitialCannotBeClosedEarly) {
  BootWith("house");
  manager().ShowInterstitial(nullptr, -1, false);
  ASSERT_TRUE(manager().ShowInterstitial(nullptr, -1, true)) << "forced past the interval";
  Step(30);
  EXPECT_FALSE(house().interstitialClose->gameObject()->activeInHierarchy());
  house().Close();
  EXPECT_TRUE(manager().interstitialVisible);
}

// A rewarded ad pays only when watched to its end; closing it early pays
// nothing. Either way time runs again once it closes.
TEST_F(AdsTest, RewardedPaysOnlyWhenWatchedToTheEnd) {
  BootWith("house");
  struct Case {
    float watch;
    bool paid;
  };
  for (const Case c : {Case{1.0f, false}, Case{HouseAdNetwork::REWARDED_LENGTH + 0.1f, true}}) {
    SCOPED_TRACE(c.watch);
    ASSERT_TRUE(manager().IsRewardedAdReady());
    std::vector<bool> answers;
    ASSERT_TRUE(manager().ShowRewarded([&](bool earned) { answers.push_back(earned); }));
    Step();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    StepSeconds(c.watch);
    EXPECT_TRUE(answers.empty()) << "no answer while it shows";
    ASSERT_TRUE(Tap(house().rewardedClose));
    EXPECT_EQ(answers, std::vector<bool>{c.paid});
    EXPECT_EQ(Time::timeScale(), 1.0f);
    StepSeconds(HouseAdNetwork::LOAD_TIME + 0.1f);
  }
  EXPECT_EQ(store->GetInt("REWARDEDS_NB1", 0), 2);
}

// A full-screen ad is never shown over another: the second request is
// answered at once.
TEST_F(AdsTest, NoFullScreenAdOverAnother) {
  BootWith("house");
  manager().ShowInterstitial(nullptr, -1, false);
  bool answered = false;
  ASSERT_TRUE(manager().ShowRewarded([&](bool) { answered = true; }));
  Step();
  int continued = 0;
  EXPECT_FALSE(manager().ShowInterstitial([&] { ++continued; }, -1, true));
  EXPECT_EQ(continued, 1);
  EXPECT_FALSE(manager().interstitialVisible);
  EXPECT_FALSE(answered) << "the rewarded ad still shows";
  StepSeconds(HouseAdNetwork::REWARDED_LENGTH + 0.1f);
  ASSERT_TRUE(Tap(house().rewardedClose));
  EXPECT_TRUE(answered);
  EXPECT_EQ(Time::timeScale(), 1.0f) << "the time scale given back is the one before the ad";
}

// Every way a request can come to nothing answers it, and never freezes time.
TEST_F(AdsTest, EachFailurePathAnswersAtOnceAndLeavesTimeAlone) {
  struct Case {
    const char* mode;
    const char* log;
  };
  for (const Case c : {Case{"none", "[Ads] not init"}, Case{"nofill", ""}, Case{"fail", ""}}) {
    SCOPED_TRACE(c.mode);
    store = std::make_shared<MemoryStore>();
    BootWith(c.mode);
    StepSeconds(3);
    if (*c.log) {
      EXPECT_TRUE(log.Contains(c.log));
    }
    std::vector<bool> answers;
    manager().ShowRewarded([&](bool earned) { answers.push_back(earned); });
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(manager().IsInterstitialOrRewardedVisible());
    int continued = 0;
    manager().delayInterstitialOverride = 0;
    manager().ShowInterstitial([&] { ++continued; }, -1, false);
    manager().ShowInterstitial([&] { ++continued; }, -1, false);
    EXPECT_EQ(continued, 2);
    Step(5);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(manager().shown(AdFormat::Rewarded) + manager().shown(AdFormat::Interstitial), 0);
    session.reset();
  }
}

// Nothing filled: the flow asks again every 2 s of game time.
TEST_F(AdsTest, NoFillIsAskedAgainEveryTwoSeconds) {
  BootWith("nofill");
  EXPECT_FALSE(manager().IsRewardedAdReady());
  house().mode = HouseAdNetwork::Mode::Fill;
  StepSeconds(AdsManager::RELOAD_DELAY + HouseAdNetwork::LOAD_TIME + 0.1f);
  EXPECT_TRUE(manager().IsRewardedAdReady()) << "the next ask is filled";
}

// Impressions worth less than the floor are pooled by format, network and
// country until their sum is worth one report.
TEST_F(AdsTest, SmallImpressionsArePooledUntilTheyAreWorthAReport) {
  BootWith("house");
  const int before = Count("ad_impression");
  AdInfo info;
  info.format = AdFormat::Interstitial;
  info.networkName = "House";
  info.adUnitIdentifier = "house-interstitial";
  info.revenue = 0.00004;
  house().events.revenuePaid(info);
  EXPECT_EQ(Count("ad_impression"), before);
  EXPECT_NE(store->GetString("SMALL_REVENUES1", "").find("INTERHouseZZ"), std::string::npos);
  info.revenue = 0.00007;
  house().events.revenuePaid(info);
  ASSERT_EQ(Count("ad_impression"), before + 1);
  Json last = *ParseJson(events.back());
  EXPECT_NEAR(last["params"]["value"].get<float>(), 0.00011f, 1e-7f);
  EXPECT_EQ(last["params"]["ad_format"], "INTER");
  EXPECT_EQ(last["params"]["currency"], "USD");
  EXPECT_EQ(store->GetString("SMALL_REVENUES1", "").find("INTERHouseZZ"), std::string::npos)
      << "reported, pool emptied";
}

// The banner sits at the bottom, below every control of the screens.
TEST_F(AdsTest, TheBannerCoversNoControl) {
  BootWith("house");
  StepSeconds(2);
  ASSERT_TRUE(house().banner->gameObject()->activeInHierarchy());
  EXPECT_EQ(manager().shown(AdFormat::Banner), 1);
  const Rect strip = RectTransform::Of(house().banner->gameObject())->screenRect();
  Game* g = NVBehaviour::GAME.get();
  auto check = [&](const char* screen) {
    for (Button* b : world().FindObjectsOfType<Button>(false)) {
      if (b == house().banner.get()) continue;
      const Rect r = RectTransform::Of(b->gameObject())->screenRect();
      EXPECT_FALSE(Overlap(r, strip)) << screen << ": " << b->gameObject()->name;
    }
  };
  check("home");
  g->SetState(Game::States::Playing);
  g->menuGame->menuBattle->gameObject()->SetActive(true);
  for (Button* b : {g->menuGame->menuBattle->bHeal.get(), g->menuGame->menuBattle->bBoost.get()})
    RectTransform::Of(b->gameObject())
        ->SetAnchoredPosition({0, RectTransform::Of(b->gameObject())->anchoredPosition().y});
  g->menuGame->menuCapture->gameObject()->SetActive(true);
  for (auto* b : {g->menuGame->menuCapture->butBaieCapture.get(), g->menuGame->menuCapture->butReward.get(),
                  g->menuGame->menuCapture->butNoThank.get()})
    b->gameObject()->SetActive(true);
  Step();
  check("in a fight and its capture");
  g->Win();
  Step();
  check("win");
}

// The privacy action opens the configured page, and only that address.
TEST_F(AdsTest, ThePrivacyActionOpensTheConfiguredPage) {
  BootWith("house");
  std::vector<std::string> opened;
  Application::SetOpenURLHandler([&](const std::string& url) { opened.push_back(url); });
  manager().DisplayGDPR();
  EXPECT_EQ(opened, std::vector<std::string>{NVManager::instance->config->privacyPolicyUrl});
}

// Two quick taps on the settings' version label open the network's debugging
// screen over the settings; it names each format's unit and state, and its
// button closes it.
TEST_F(AdsTest, TwoQuickTapsOnTheVersionOpenTheMediationDebugger) {
  BootWith("house");
  SettingManager* settings = NVManager::instance->settingManager.get();
  ASSERT_TRUE(settings);
  settings->Show();
  Step(2);
  ASSERT_TRUE(Tap(settings->bVersion));
  EXPECT_FALSE(house().debuggerShown()) << "one tap is not enough";
  ASSERT_TRUE(Tap(settings->bVersion));
  ASSERT_TRUE(house().debuggerShown());
  StepSeconds(1);
  const std::string report = house().debuggerReport->text;
  const NVConfig& cfg = *NVManager::instance->config;
  for (const std::string& unit : {cfg.interstitialAdUnit, cfg.rewardedAdUnit, cfg.bannerAdUnit}) {
    ASSERT_FALSE(unit.empty());
    EXPECT_NE(report.find(unit + ", loaded"), std::string::npos) << report;
  }
  ASSERT_TRUE(ui::TapObject(world(), house().debuggerPanel->transform()->Find("SafeArea/Close")->gameObject()));
  Step(2);
  EXPECT_FALSE(house().debuggerShown());
  EXPECT_TRUE(settings->shown()) << "back on the settings";
}

}  // namespace

namespace {

// Our own site's pages open beside the game; nothing else passes as one.
TEST(OpenUrlTest, OnlyBareHtmlPagesCountAsOurSitesPages) {
  struct Case {
    const char* url;
    bool ok;
  };
  for (const Case c : {Case{"privacy.html", true}, Case{"help_2-fr.html", true}, Case{".html", false},
                       Case{"../secret.html", false}, Case{"/etc/x.html", false}, Case{"a b.html", false},
                       Case{"javascript:x.html", false}, Case{"privacy.htm", false}, Case{"", false}}) {
    EXPECT_EQ(cf::IsOwnSitePage(c.url), c.ok) << c.url;
  }
}

}  // namespace
