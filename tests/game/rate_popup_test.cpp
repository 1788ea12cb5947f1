// The rate popup played by taps on the real main scene: a high rating opens
// the game's page, a low one the improvement window, and either completion
// pays 3 candies once; closing without a rating pays nothing.
#include <gtest/gtest.h>

#include "engine/platform/open_url.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"
#include "game/framework/data_manager.h"
#include "game/flow/game.h"
#include "game/flow/menu_home.h"
#include "game/flow/menu_start.h"
#include "game/framework/inventory_items.h"
#include "game/services/nv_rate_popup.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

struct RateCase {
  const char* name;
  int star;  // 0-based; -1 closes without rating
  bool improvement;
  bool opensPage;
  int candies;
};

class RatePopupTest : public cf::testing::GameFixture, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RatePopupTest, StarsLeadToThePageOrTheImprovementWindow) {
  const RateCase& c = GetParam();
  std::vector<std::string> opened;
  Boot();
  Application::SetOpenURLHandler([&](const std::string& url) { opened.push_back(url); });
  // Past the first load, and playing: the rating comes after a map change.
  StepSeconds(4);
  Game* g = NVBehaviour::GAME.get();
  ASSERT_TRUE(ui::TapObject(world(), g->menuHome->menuStart->_listButtons[0]->gameObject()));
  StepSeconds(1.6f);
  ASSERT_TRUE(ui::TapObject(world(), g->menuHome->bPlay->gameObject()));
  Step(3);
  NVRatePopup* rate = NVBehaviour::GAME->ratePopup.get();
  InventoryItems* inv = NVBehaviour::DATAMANAGER->inventoryItems.get();
  rate->Show(-1);
  Step();
  ASSERT_TRUE(rate->gameObject()->activeSelf());
  if (c.star < 0) {
    ASSERT_TRUE(ui::TapObject(world(), rate->_bStarClose->gameObject()));
  } else {
    ASSERT_TRUE(ui::TapObject(world(), rate->_bStars[static_cast<std::size_t>(c.star)].button->gameObject()));
  }
  // A tap's end reaches the buttons a frame after its start.
  Step(2);
  EXPECT_EQ(rate->_improvementWindow->activeSelf(), c.improvement);
  if (c.improvement) {
    ASSERT_TRUE(ui::TapObject(world(), rate->_bImprovementSubmit->gameObject()));
    Step(2);
  }
  EXPECT_FALSE(rate->gameObject()->activeSelf());
  EXPECT_EQ(opened,
            c.opensPage ? std::vector<std::string>{"https://critterfield.example/"} : std::vector<std::string>{});
  EXPECT_EQ(inv->GetItemCount("CANDYPEX"), c.candies);
  // Shown again: only an unrated popup comes back, and pays no second time.
  rate->Show(-1);
  EXPECT_EQ(rate->gameObject()->activeSelf(), c.star < 0);
  EXPECT_EQ(inv->GetItemCount("CANDYPEX"), c.candies);
}

INSTANTIATE_TEST_SUITE_P(Taps, RatePopupTest,
                         ::testing::Values(RateCase{"FiveStars", 4, false, true, 3},
                                           RateCase{"FourStars", 3, false, true, 3},
                                           RateCase{"ThreeStars", 2, true, false, 3},
                                           RateCase{"Closed", -1, false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UrlOpenerTest, OnlyPlainWebAddressesAreOpened) {
  for (const char* ok : {"https://critterfield.example/", "http://127.0.0.1:8080/?x=1"})
    EXPECT_TRUE(IsPlainWebAddress(ok)) << ok;
  for (const char* bad : {"market://details?id=x", "file:///etc/passwd", "javascript:alert(1)", "https://a b",
                          "https://x\"; rm -rf /", "-https://x", ""})
    EXPECT_FALSE(IsPlainWebAddress(bad)) << bad;
}

}  // namespace
