// First launch through taps on the real screens: starter choice, play button, playing.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "game/framework/data_manager.h"
#include "game/framework/game.h"
#include "game/framework/menu_home.h"
#include "game/framework/menu_start.h"
#include "game/framework/menus.h"
#include "game/world/player.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

using HomeFlowTest = cf::testing::GameFixture;

TEST_F(HomeFlowTest, FirstLaunchPicksAStarterByTapAndPlays) {
  Boot();
  Step(2);
  Game* g = NVBehaviour::GAME.get();
  MenuStart* start = g->menuHome->menuStart.get();
  ASSERT_TRUE(start->gameObject()->activeInHierarchy()) << "first launch offers the starters";
  ASSERT_EQ(start->_listButtons.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(start->_listButtons[i]->_idMonster, start->_listStarter[i]);
    EXPECT_TRUE(start->_listButtons[i]->_iconMonster->sprite) << "icon " << i;
  }
  StepSeconds(3);  // the map finishes loading and the loading screen fades
  EXPECT_FALSE(ui::CanTap(world(), g->menuHome->bPlay->gameObject())) << "play is hidden at scale 0";
  GameObject* chosen = start->_listButtons[1]->gameObject();
  ASSERT_TRUE(ui::TapObject(world(), chosen));
  Step(3);
  Player* p = NVBehaviour::PLAYER.get();
  ASSERT_EQ(p->dataMonster().size(), 1u);
  EXPECT_EQ(p->dataMonster()[0].monsterID, start->_listStarter[1]);
  EXPECT_EQ(p->dataMonster()[0].monsterLvl, 5);
  EXPECT_FALSE(NVBehaviour::DATAMANAGER->IsFirstLaunch());
  EXPECT_EQ(store->GetString("MONSTERS1"),
            "[{\"monsterID\":" + std::to_string(start->_listStarter[1]) +
                ",\"monsterLvl\":5,\"monsterExperience\":0.0,\"isSuperEvolve\":false}]");
  StepSeconds(2);
  EXPECT_NEAR(chosen->transform()->localScale().x, 1.5f, 1e-4f);
  EXPECT_NEAR(g->menuHome->bPlay->transform()->localScale().x, 1.0f, 1e-4f) << "play grew into view";
  EXPECT_EQ(start->_group->transform()->childCount(), 1) << "the other starters are gone";
  ASSERT_TRUE(ui::TapObject(world(), chosen));
  Step(3);
  EXPECT_EQ(p->dataMonster().size(), 1u) << "the chosen starter again adds nothing";
  ASSERT_TRUE(ui::TapObject(world(), g->menuHome->bPlay->gameObject()));
  Step(3);
  EXPECT_EQ(g->state(), Game::States::Playing);
  EXPECT_TRUE(g->menuGame->gameObject()->activeSelf());
  EXPECT_FALSE(g->menuHome->gameObject()->activeSelf());

  Restart();
  Step(2);
  EXPECT_FALSE(NVBehaviour::GAME->menuHome->menuStart->gameObject()->activeSelf()) << "no starter choice any more";
  EXPECT_NEAR(NVBehaviour::GAME->menuHome->bPlay->transform()->localScale().x, 1.0f, 1e-4f);
  EXPECT_EQ(NVBehaviour::PLAYER->dataMonster().size(), 1u);
}

}  // namespace
