// The in-fight panel of the in-game screen: its buttons' slides, the potions
// they arm through the avatar's thrower, and the rewarded variants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ui.h"
#include "game/battle/menu_battle.h"
#include "game/flow/game.h"
#include "game/flow/menus.h"
#include "game/services/ads_manager.h"
#include "game/services/nv_manager.h"
#include "support/game_fixture.h"

namespace cf::content {
MenuBattle* BuildBattleMenu(MenuGame* menuGame);
}

using namespace cf;

namespace {

struct Armed {
  TypeEffect effect;
  bool big;
  bool operator==(const Armed&) const = default;
};

class BattleMenuTest : public cf::testing::GameFixture {
 protected:
  void SetUp() override {
    Boot();
    StepSeconds(3);  // the map loads and the loading screen fades
    Game* g = NVBehaviour::GAME.get();
    menu = content::BuildBattleMenu(g->menuGame.get());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(g->menuGame->menuBattle.get(), menu);
    g->SetState(Game::States::Playing);
    menu->potionThrower.SetPrediction = [this](TypeEffect e, bool big) { armed.push_back({e, big}); };
    menu->potionThrower.ResetPred = [this] { ++cancels; };
    menu->isFightRunning = [this] { return fighting; };
    w = static_cast<float>(Screen::width());
  }
  static float X(const Ref<Button>& b) { return b->transform()->position().x; }
  // Heal, boost, reward heal, reward boost.
  std::vector<float> Xs() const {
    return {X(menu->bHeal), X(menu->bBoost), X(menu->bRewardHeal), X(menu->bRewardBoost)};
  }
  void ExpectXs(const std::vector<float>& want, const char* what) {
    std::vector<float> got = Xs();
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.01f) << what << ", button " << i;
  }
  // Every button wholly in view, 10 units from its side.
  std::vector<float> InView() const { return {10, w - 10, 10, w - 10}; }
  std::vector<float> OutOfView() const { return {-600, w + 600, -600, w + 600}; }
  void Tap(const Ref<Button>& b) {
    ASSERT_TRUE(ui::TapObject(world(), b->gameObject())) << b->gameObject()->name;
    Step(3);
  }
  // A fight starts: the arena shows the menu and the buttons slide in.
  void StartFight() {
    fighting = true;
    menu->Display();
    StepSeconds(0.75f);
  }

  MenuBattle* menu = nullptr;
  std::vector<Armed> armed;
  int cancels = 0;
  bool fighting = false;
  float w = 0;
};

TEST_F(BattleMenuTest, FightStartSlidesTheButtonsToTheEdges) {
  const std::vector<float> start = Xs();
  fighting = true;
  menu->Display();
  EXPECT_TRUE(menu->gameObject()->activeInHierarchy());
  StepSeconds(0.42f);
  EXPECT_NEAR(X(menu->bRewardHeal), 10, 0.01f) << "the heal reward tab is quicker";
  EXPECT_GT(X(menu->bHeal), start[0]);
  EXPECT_LT(X(menu->bHeal), 10 - 0.5f);
  StepSeconds(0.3f);
  ExpectXs(InView(), "in view");
}

TEST_F(BattleMenuTest, OutsideAFightTheButtonsStayPut) {
  const std::vector<float> start = Xs();
  menu->Display();
  StepSeconds(1);
  ExpectXs(start, "no fight");
}

TEST_F(BattleMenuTest, HealPressArmsOnePotionAndSlidesEverythingOut) {
  StartFight();
  Tap(menu->bHeal);
  ASSERT_EQ(armed, (std::vector<Armed>{{TypeEffect::Heal, false}}));
  // Presses while the buttons are leaving arm nothing more.
  int clicks = 0;
  menu->bBoost->onClick.AddListener([&clicks] { ++clicks; });
  ASSERT_TRUE(ui::TapObject(world(), menu->bBoost->gameObject()));
  Step(3);
  ASSERT_EQ(clicks, 1);
  EXPECT_EQ(armed.size(), 1u);
  StepSeconds(0.38f);
  EXPECT_NEAR(X(menu->bHeal), -600, 0.01f);
  EXPECT_NEAR(X(menu->bRewardHeal), -600, 0.01f);
  EXPECT_LT(X(menu->bBoost), w + 600 - 1) << "boost leaves in 0.7 s";
  StepSeconds(0.3f);
  ExpectXs(OutOfView(), "out of view");

  // The burst ends during the fight: back in view, and ready for the next one.
  menu->SetPosButton();
  StepSeconds(0.75f);
  ExpectXs(InView(), "back");
  Tap(menu->bBoost);
  EXPECT_EQ(armed.back(), (Armed{TypeEffect::Boost, false}));
}

TEST_F(BattleMenuTest, BurstAfterTheFightLeavesTheButtonsOut) {
  StartFight();
  Tap(menu->bBoost);
  StepSeconds(0.75f);
  fighting = false;
  menu->SetPosButton();
  StepSeconds(0.75f);
  ExpectXs(OutOfView(), "after the fight");
}

TEST_F(BattleMenuTest, ALaterSlideReplacesTheOneStillRunning) {
  fighting = true;
  menu->Display();
  Step(6);  // still sliding in
  menu->HidePosButton();
  StepSeconds(1);
  ExpectXs(OutOfView(), "the slide out wins");
}

TEST_F(BattleMenuTest, UnwatchedRewardArmsNothing) {
  // The real advertising flow, with no ad unit configured.
  NVManager* nv = NVManager::instance.get();
  ASSERT_TRUE(nv && nv->adsManager);
  ASSERT_FALSE(nv->adsManager->initialised());
  StartFight();
  int clicks = 0;
  for (const Ref<Button>* b : {&menu->bRewardHeal, &menu->bRewardBoost}) {
    (*b)->onClick.AddListener([&clicks] { ++clicks; });
    // The reward tabs hang partly off screen; tap their visible part.
    RectTransform* rt = RectTransform::Of((*b)->gameObject());
    Rect r = rt->screenRect();
    float x = std::max(r.x, 0.0f) / 2 + std::min(r.xMax(), w) / 2;
    ui::ClickScreenPoint(world(), {x, r.center().y});
    Step(3);
  }
  ASSERT_EQ(clicks, 2);
  // Without an ad unit the advertising flow answers "not watched" at once.
  EXPECT_TRUE(armed.empty());
  EXPECT_FALSE(menu->isBig);
  EXPECT_TRUE(menu->bRewardHeal->gameObject()->activeSelf());
  EXPECT_TRUE(menu->bRewardBoost->gameObject()->activeSelf());
  StepSeconds(0.75f);
  ExpectXs(InView(), "the buttons stay");
}

TEST_F(BattleMenuTest, EarnedRewardMakesEveryLaterPotionBig) {
  StartFight();
  menu->OnRewardedAnswer(TypeEffect::Boost, true);
  EXPECT_EQ(armed, (std::vector<Armed>{{TypeEffect::Boost, true}}));
  EXPECT_TRUE(menu->isBig);
  EXPECT_FALSE(menu->bRewardHeal->gameObject()->activeSelf());
  EXPECT_FALSE(menu->bRewardBoost->gameObject()->activeSelf());
  StepSeconds(0.75f);
  ExpectXs(OutOfView(), "a big potion is armed");
  menu->SetPosButton();
  StepSeconds(0.75f);
  Tap(menu->bHeal);
  EXPECT_EQ(armed.back(), (Armed{TypeEffect::Heal, true}));

  // Next fight: the reward buttons stay gone and potions stay big.
  menu->Hide();
  StartFight();
  EXPECT_FALSE(menu->bRewardHeal->gameObject()->activeSelf());
  Tap(menu->bBoost);
  EXPECT_EQ(armed.back(), (Armed{TypeEffect::Boost, true}));
}

TEST_F(BattleMenuTest, RewardWatchedAfterTheFightKeepsTheRewardButArmsNothing) {
  struct Case {
    const char* what;
    bool panelShown, fightRunning;
  };
  for (const Case& c : {Case{"panel hidden", false, true}, Case{"fight over", true, false}}) {
    SCOPED_TRACE(c.what);
    StartFight();
    if (!c.panelShown) menu->Hide();
    fighting = c.fightRunning;
    menu->isBig = false;
    armed.clear();
    menu->OnRewardedAnswer(TypeEffect::Heal, true);
    EXPECT_TRUE(armed.empty()) << "no aim outside a fight";
    EXPECT_TRUE(menu->isBig) << "the reward is kept";
    EXPECT_FALSE(menu->bRewardHeal->gameObject()->activeSelf());
    EXPECT_FALSE(menu->potionPending());
    // The next fight's plain press arms the big potion.
    menu->Hide();
    StartFight();
    Tap(menu->bHeal);
    EXPECT_EQ(armed, (std::vector<Armed>{{TypeEffect::Heal, true}}));
    menu->Hide();
  }
}

TEST_F(BattleMenuTest, AfterSeveralFightsOnePressArmsOnePotion) {
  std::vector<std::size_t> listeners;
  for (int fight = 0; fight < 3; ++fight) {
    StartFight();
    if (fight == 0)
      for (const Ref<Button>* b : {&menu->bHeal, &menu->bBoost, &menu->bRewardHeal, &menu->bRewardBoost})
        listeners.push_back((*b)->onClick.GetListenerCount());
    menu->Hide();
    Step(1);
  }
  EXPECT_EQ(cancels, 3) << "every hide cancels the aim";
  // One action per button however often the panel was shown (a second one
  // would ask for a second ad).
  std::vector<std::size_t> now;
  for (const Ref<Button>* b : {&menu->bHeal, &menu->bBoost, &menu->bRewardHeal, &menu->bRewardBoost})
    now.push_back((*b)->onClick.GetListenerCount());
  EXPECT_EQ(now, listeners);
  EXPECT_EQ(listeners, (std::vector<std::size_t>{1, 1, 1, 1}));
  StartFight();
  Tap(menu->bHeal);
  EXPECT_EQ(armed.size(), 1u);
}

TEST_F(BattleMenuTest, HidingWhileAimingCancelsTheAim) {
  StartFight();
  Tap(menu->bHeal);
  ASSERT_EQ(armed.size(), 1u);
  const int before = cancels;
  menu->Hide();
  EXPECT_EQ(cancels, before + 1);
  EXPECT_FALSE(menu->gameObject()->activeSelf());
}

TEST_F(BattleMenuTest, WithoutAThrowerPressesLeaveTheButtonsInView) {
  menu->potionThrower = {};
  StartFight();
  Tap(menu->bHeal);
  StepSeconds(0.75f);
  ExpectXs(InView(), "nothing armed");
  EXPECT_TRUE(log.Contains("[MenuBattle] no potion thrower"));
}

}  // namespace
