// First launch through taps on the real screens: starter choice, play button, playing.
#include <gtest/gtest.h>

#include "content/species.h"
#include "engine/ui/ui.h"
#include "engine/storage/json.h"
#include "game/framework/resources_manager.h"
#include "game/base/data_monster.h"
#include "game/framework/data_manager.h"
#include "game/flow/game.h"
#include "game/flow/menu_home.h"
#include "game/flow/menu_start.h"
#include "game/flow/menus.h"
#include "game/world/player.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

using HomeFlowTest = cf::testing::GameFixture;

// Follows one player from an empty store to the Playing state with taps alone, so layout, hit
// testing, saving and state changes all have to work together. The restart at the end checks that
// the choice was saved.
TEST_F(HomeFlowTest, FirstLaunchPicksAStarterByTapAndPlays) {
  Boot();
  Step(2);
  Game* g = NVBehaviour::GAME.get();
  MenuStart* start = g->menuHome->menuStart.get();
  ASSERT_TRUE(start->gameObject()->activeInHierarchy()) << "first launch offers the starters";
  // Asserted, because the loop and the later steps index the buttons directly.
  ASSERT_EQ(start->_listButtons.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(start->_listButtons[i]->_idMonster, start->_listStarter[i]);
    EXPECT_TRUE(start->_listButtons[i]->_iconMonster->sprite) << "icon " << i;
  }
  StepSeconds(3);  // the map finishes loading and the loading screen fades
  EXPECT_FALSE(ui::CanTap(world(), g->menuHome->bPlay->gameObject())) << "play is hidden at scale 0";
  // The middle button is used, so a pick that ignored which one was tapped and took the first
  // starter would be noticed.
  GameObject* chosen = start->_listButtons[1]->gameObject();
  ASSERT_TRUE(ui::TapObject(world(), chosen));
  Step(3);
  Player* p = NVBehaviour::PLAYER.get();
  ASSERT_EQ(p->dataMonster().size(), 1u);
  EXPECT_EQ(p->dataMonster()[0].monsterID, start->_listStarter[1]);
  EXPECT_EQ(p->dataMonster()[0].monsterLvl, 5);
  EXPECT_FALSE(NVBehaviour::DATAMANAGER->IsFirstLaunch());
  // Compares the exact saved text, including the order of the fields and the way 0.0 is written. A
  // change in how the team is serialized shows up here.
  EXPECT_EQ(store->GetString("MONSTERS1"), "[{\"monsterID\":" + std::to_string(start->_listStarter[1]) +
                                               ",\"monsterLvl\":5,\"monsterExperience\":0.0,\"isSuperEvolve\":false}]");
  // Leaves time for the scale animations to end: the chosen starter grows to 1.5 and the play
  // button from 0 to 1, which is what makes it tappable below.
  StepSeconds(2);
  EXPECT_NEAR(chosen->transform()->localScale().x, 1.5f, 1e-4f);
  EXPECT_NEAR(g->menuHome->bPlay->transform()->localScale().x, 1.0f, 1e-4f) << "play grew into view";
  EXPECT_EQ(start->_group->transform()->childCount(), 1) << "the other starters are gone";
  // The chosen starter stays on screen and can still be tapped, so the pick has to guard against
  // adding the monster a second time.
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
  // The saved team decides this from the start of the new run. The play button is likewise at full
  // size after two frames, with no pick to make it grow.
  EXPECT_FALSE(NVBehaviour::GAME->menuHome->menuStart->gameObject()->activeSelf()) << "no starter choice any more";
  EXPECT_NEAR(NVBehaviour::GAME->menuHome->bPlay->transform()->localScale().x, 1.0f, 1e-4f);
  EXPECT_EQ(NVBehaviour::PLAYER->dataMonster().size(), 1u);
}

// The home screen says who comes along: the partner's name right after the
// pick, and for a returning player the walking team's icons.
TEST_F(HomeFlowTest, HomeNamesThePartnerAndShowsAReturningPlayersTeam) {
  Boot();
  Step(2);
  MenuHome* home = NVBehaviour::GAME->menuHome.get();
  ASSERT_TRUE(home->teamLabel);
  EXPECT_FALSE(home->teamLabel->gameObject()->activeInHierarchy()) << "nobody yet";
  StepSeconds(3);
  MenuStart* start = home->menuStart.get();
  ASSERT_TRUE(ui::TapObject(world(), start->_listButtons[2]->gameObject()));
  Step(3);
  // The starter's id is also its index in the species table, so the expected name comes from the
  // same data the game uses.
  const std::string partner = content::Species()[static_cast<std::size_t>(start->_listStarter[2])].name;
  EXPECT_TRUE(home->teamLabel->gameObject()->activeInHierarchy());
  EXPECT_EQ(home->teamLabel->text, "Your partner: " + partner + "  Lv 5");

  // Coming back with three: "Your team" and their three icons, in team order.
  Restart();
  Step(2);
  EXPECT_EQ(NVBehaviour::GAME->menuHome->teamLabel->text, "Your partner: " + partner + "  Lv 5");
  EXPECT_TRUE(NVBehaviour::GAME->menuHome->teamIcons[0]->gameObject()->activeInHierarchy());
  // Replaces the team in the running game without an explicit save, so the test relies on the team
  // having reached the store by the time the restarted run reads it.
  NVBehaviour::PLAYER->dataMonster() = {DataMonster(4, 9), DataMonster(8, 7), DataMonster(12, 6)};
  Restart();
  Step(2);
  // Fetched again because the earlier pointer belongs to the run that the restart ended.
  home = NVBehaviour::GAME->menuHome.get();
  EXPECT_EQ(home->teamLabel->text, "Your team");
  ASSERT_EQ(home->teamIcons.size(), 3u);
  const int ids[] = {4, 8, 12};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(home->teamIcons[i]->gameObject()->activeInHierarchy()) << i;
    EXPECT_EQ(home->teamIcons[i]->sprite, NVBehaviour::RESOURCESMANAGER->GetMonsterIcon(ids[i])) << i;
  }
}

}  // namespace
