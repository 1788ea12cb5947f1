// The capture through the real main scene, map and templates: the timing
// game judged by taps, berries, second chances through the house ads, the
// captured monster joining the team or the storage (with the pick-up flight),
// species already owned, and the bad inputs of the capture panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/species.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "game/battle/battle_system.h"
#include "game/battle/launch_berry.h"
#include "game/battle/menu_battle.h"
#include "game/battle/menu_capture.h"
#include "game/battle/wild_battle_zone.h"
#include "game/flow/game.h"
#include "game/flow/menu_home.h"
#include "game/flow/menu_start.h"
#include "game/flow/menus.h"
#include "game/monsters/capture_bar.h"
#include "game/monsters/monster.h"
#include "game/monsters/pick_up_monster.h"
#include "game/services/ads_manager.h"
#include "game/services/house_ad_network.h"
#include "game/services/nv_manager.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "support/capture_steps.h"
#include "support/fight_fixture.h"
#include "support/game_fixture.h"

using namespace cf;
using namespace cf::testing;
using State = BaseMonster::MonsterState;

namespace {

class CaptureTest : public FightFixture {
 protected:
  void BootPlaying(const std::vector<DataMonster>& roster, int berries = 0) {
    store->SetInt(StoredKey(SaveKey::ITEM, ItemName::BAIE), berries);
    FightFixture::BootPlaying(roster);
  }

  MenuCapture* panel() { return CapturePanel(); }

  Monster* Wild(int id, int lvl) { return FightFixture::Wild(id, lvl, kField + Vector3(0, 0, 4)); }

  // A fight against species id that the team wins at once; returns when the
  // capture phase aims (or the fight has closed).
  Monster* BeatWild(int id, int lvl = 3) {
    Monster* e = Wild(id, lvl);
    Collide(e);
    EXPECT_TRUE(CaptureZone()) << "the fight started";
    StepSeconds(2.2f);
    e->TakeDommage(e->pv() + 1);
    StepUntilTrue(
        *session, [] { return !CaptureZone() || CaptureZone()->captureMode(); }, 3);
    return e;
  }

  bool FightOver() { return BattleSystem::Instance()->state == BattleSystem::State::None; }
  bool Shown(const Ref<Button>& b) { return b && b->gameObject()->activeInHierarchy(); }
  CaptureBar* bar() { return CaptureZone() ? CaptureZone()->captureBar() : nullptr; }
};

// The window is centred; its width is the species' capture rate: the tap's
// cursor position decides, both ends of the window included.
TEST_F(CaptureTest, TheCursorAtTheTapDecides) {
  struct Case {
    float cursor;
    bool caught;
  };
  for (const Case c :
       {Case{0.35f, true}, Case{0.5f, true}, Case{0.65f, true}, Case{0.349f, false}, Case{0.651f, false}}) {
    SCOPED_TRACE(c.cursor);
    store = std::make_shared<MemoryStore>();
    BootPlaying({DataMonster(0, 20), DataMonster(2, 20)});
    BeatWild(13);  // Frostuft: capture rate 0.3
    ASSERT_TRUE(bar());
    EXPECT_FLOAT_EQ(bar()->windowWidth(), 0.3f);
    bar()->slider()->SetValue(c.cursor);
    CaptureZone()->Capture();
    EXPECT_FALSE(CaptureZone()->captureMode());
    EXPECT_FALSE(bar()->isMoving());
    EXPECT_EQ(Shown(panel()->butNoThank), !c.caught) << "a miss offers the way out";
    EXPECT_EQ(Shown(panel()->butReward), !c.caught);
    StepSeconds(3.2f);
    EXPECT_EQ(FightOver(), c.caught);
    EXPECT_EQ(player().dataMonster().size(), c.caught ? 3u : 2u);
    session.reset();
  }
}

// A capture by a tap on the screen with a team of two: the monster joins the
// walking team and both store records hold it in the saved format.
TEST_F(CaptureTest, ATapCapturesIntoASmallTeamAndTheStoreKeepsIt) {
  BootPlaying({DataMonster(0, 20), DataMonster(2, 20)});
  Monster* e = BeatWild(7, 4);
  ASSERT_TRUE(CaptureZone() && CaptureZone()->captureMode());
  EXPECT_TRUE(panel()->gameObject()->activeInHierarchy());
  EXPECT_TRUE(CaptureZone()->captureCam()) << "the capture camera has the view";
  EXPECT_EQ(e->currentState(), State::Capture);
  EXPECT_TRUE(e->currentFxStun());
  for (auto& a : avatar()->allyMonster()) EXPECT_TRUE(a);
  ASSERT_TRUE(TapWhen(*session, true));
  EXPECT_EQ(WildBattleZone::counts().made, 1);
  EXPECT_FALSE(e->currentFxStun()) << "the stun goes with the success";
  // A second tap while it jumps with joy changes nothing.
  TapScreen(*session);
  ASSERT_TRUE(StepUntilTrue(
      *session, [&] { return FightOver(); }, 3.5f));
  EXPECT_TRUE(NVBehaviour::GAME->menuWin->gameObject()->activeSelf());
  ASSERT_EQ(avatar()->allyMonster().size(), 3u);
  EXPECT_EQ(avatar()->allyMonster()[2].get(), e);
  EXPECT_EQ(e->currentState(), State::Follow);
  EXPECT_EQ(store->GetString("MONSTERS1", ""),
            "[{\"monsterID\":0,\"monsterLvl\":20,\"monsterExperience\":4.0,\"isSuperEvolve\":false},"
            "{\"monsterID\":2,\"monsterLvl\":20,\"monsterExperience\":4.0,\"isSuperEvolve\":false},"
            "{\"monsterID\":7,\"monsterLvl\":4,\"monsterExperience\":0.0,\"isSuperEvolve\":false}]");
  EXPECT_EQ(store->GetString("HISTORIQUEMONSTERS1", ""), "[0,2,7]");
  EXPECT_EQ(WildBattleZone::counts().made, 1) << "one capture, however many taps";
  EXPECT_FALSE(CaptureZone());
}

// With a full team the catch goes to storage: its record is saved before the
// monster shrinks away, and only once it is gone does its icon fly to the
// inventory.
TEST_F(CaptureTest, AFullTeamSendsTheCatchToStorageAndItsIconFlies) {
  BootPlaying({DataMonster(0, 20), DataMonster(2, 20), DataMonster(4, 20)});
  Monster* e = BeatWild(9, 3);
  Ref<GameObject> body(e->gameObject());
  ASSERT_TRUE(TapWhen(*session, true));
  PickUpMonster* pick = PickUpMonster::Instance();
  ASSERT_TRUE(pick);
  std::vector<std::string> events;
  bool saved = false, gone = false, flying = false, landed = false;
  for (int i = 0; i < 60 * 8 && !landed; ++i) {
    Step();
    if (!saved && store->GetString("MONSTERS1", "").find("\"monsterID\":9") != std::string::npos) {
      saved = true;
      events.push_back("record saved");
    }
    if (!gone && !body) {
      gone = true;
      events.push_back("monster gone");
    }
    if (!flying && pick->flying() > 0) {
      flying = true;
      events.push_back("icon flies");
    }
    if (!landed && pick->landed() > 0) {
      landed = true;
      events.push_back("icon landed");
    }
  }
  EXPECT_EQ(events, (std::vector<std::string>{"record saved", "monster gone", "icon flies", "icon landed"}));
  EXPECT_EQ(avatar()->allyMonster().size(), 3u) << "the team is unchanged";
  EXPECT_EQ(player().dataMonster().back(), DataMonster(9, 3));
  EXPECT_FALSE(pick->_iconMonster->enabled()) << "the icon goes when it lands";
}

// A species already owned is never offered: the fight closes at once.
TEST_F(CaptureTest, AnOwnedSpeciesIsNeverOffered) {
  BootPlaying({DataMonster(0, 20), DataMonster(5, 2)}, 3);
  BeatWild(5);
  EXPECT_TRUE(FightOver());
  EXPECT_FALSE(panel()->gameObject()->activeSelf());
  EXPECT_EQ(WildBattleZone::counts().tried, 0);
  EXPECT_EQ(player().dataMonster().size(), 2u);
}

// The berry button shows the count held, and one press throws one berry:
// once it has landed the whole bar is the window.
TEST_F(CaptureTest, ABerryOpensTheWholeBarAndCountsOnce) {
  BootPlaying({DataMonster(0, 20)}, 5);
  BeatWild(7);
  ASSERT_TRUE(Shown(panel()->butBaieCapture));
  EXPECT_EQ(panel()->nbBaieText->text, "5");
  // The throw starts under the button, its depth in front of the camera.
  const Transform* eye = NVBehaviour::CAM->nvCamera->transform();
  EXPECT_NEAR(Vector3::Dot(LaunchBerry::Instance()->GetPosUIButtonBerry() - eye->position(), eye->forward()),
              LaunchBerry::START_DEPTH, 1e-3f);
  ASSERT_TRUE(ui::TapObject(world(), panel()->butBaieCapture->gameObject()));
  Step(2);
  EXPECT_EQ(store->GetInt("ITEMBAIE1", 0), 4);
  EXPECT_FALSE(Shown(panel()->butBaieCapture));
  EXPECT_TRUE(LaunchBerry::Instance()->isFlying());
  StepSeconds(LaunchBerry::FLIGHT_TIME + 0.25f);
  EXPECT_FLOAT_EQ(bar()->windowWidth(), 1.0f);
  bar()->slider()->SetValue(0.0f);
  CaptureZone()->Capture();
  EXPECT_EQ(WildBattleZone::counts().made, 1) << "anywhere on the bar wins";
  EXPECT_EQ(store->GetInt("ITEMBAIE1", 0), 4);
}

// A count of none, a negative one and a damaged one all read as no berry:
// the panel works without its berry button.
TEST_F(CaptureTest, NoOrBadBerryCountsLeaveTheButtonOut) {
  for (const char* stored : {"0", "-4", "many"}) {
    SCOPED_TRACE(stored);
    store = std::make_shared<MemoryStore>();
    if (std::string(stored) == "many") {
      store->SetString("ITEMBAIE1", stored);
      BootPlaying({DataMonster(0, 20)});
      store->SetString("ITEMBAIE1", stored);
    } else {
      BootPlaying({DataMonster(0, 20)}, std::stoi(stored));
    }
    BeatWild(7);
    ASSERT_TRUE(CaptureZone() && CaptureZone()->captureMode());
    EXPECT_FALSE(Shown(panel()->butBaieCapture));
    ASSERT_TRUE(DeclineCapture(*session));
    EXPECT_TRUE(FightOver());
    session.reset();
  }
}

// After a miss: without ads the second chance answers at once and both
// buttons come back; give-up closes the fight without a capture.
TEST_F(CaptureTest, WithoutAdsTheSecondChanceComesBackAndGiveUpCloses) {
  BootPlaying({DataMonster(0, 20)}, 0);
  BeatWild(7);
  ASSERT_TRUE(TapWhen(*session, false));
  ASSERT_TRUE(ui::TapObject(world(), panel()->butReward->gameObject()));
  Step(3);
  EXPECT_TRUE(Shown(panel()->butReward)) << "no ad: the two buttons are back";
  EXPECT_TRUE(Shown(panel()->butNoThank));
  EXPECT_FALSE(CaptureZone()->captureMode());
  ASSERT_TRUE(ui::TapObject(world(), panel()->butNoThank->gameObject()));
  Step(3);
  EXPECT_TRUE(FightOver());
  EXPECT_FALSE(Shown(panel()->butReward));
  EXPECT_EQ(player().dataMonster().size(), 1u);
  EXPECT_TRUE(NVBehaviour::GAME->menuWin->gameObject()->activeSelf());
}

// With the house ads a watched rewarded ad buys a wider window; taps count
// again only 0.5 s after the reward, and the berry button comes back.
TEST_F(CaptureTest, AWatchedAdBuysAWiderWindowAndTapsWaitHalfASecond) {
  ads = "house";
  BootPlaying({DataMonster(0, 20)}, 1);
  BeatWild(13);
  // Keep the berry for the second try.
  ASSERT_TRUE(TapWhen(*session, false));
  EXPECT_EQ(store->GetInt("ITEMBAIE1", 0), 1);
  const float before = bar()->windowWidth();
  ASSERT_TRUE(ui::TapObject(world(), panel()->butReward->gameObject()));
  Step(3);
  auto* house = dynamic_cast<HouseAdNetwork*>(NVManager::instance->adsManager->networkComponent.get());
  ASSERT_TRUE(house && house->showing());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  StepSeconds(HouseAdNetwork::REWARDED_LENGTH + 0.1f);
  ASSERT_TRUE(house->rewardEarned());
  ASSERT_TRUE(ui::TapObject(world(), house->rewardedClose->gameObject()));
  Step(2);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(CaptureZone()->captureMode()) << "not yet";
  EXPECT_TRUE(Shown(panel()->butBaieCapture));
  StepSeconds(0.55f);
  EXPECT_TRUE(CaptureZone()->captureMode());
  EXPECT_NEAR(bar()->windowWidth(), before + 0.1f, 1e-4f);
  EXPECT_TRUE(bar()->isMoving());
}

// The battle menu's rewarded potion pays out through a watched house ad.
TEST_F(CaptureTest, TheRewardedBigPotionPaysOutThroughTheHouseAd) {
  ads = "house";
  BootPlaying({DataMonster(0, 20)});
  Monster* e = Wild(7, 3);
  e->transform()->SetPosition(avatar()->transform()->position() + Vector3(0, 0, 0.5f));
  // Just after the fight's start (2.1 s), long before the weak enemy falls.
  StepSeconds(2.4f);
  MenuBattle* menu = NVBehaviour::GAME->menuGame->menuBattle.get();
  ASSERT_TRUE(menu->gameObject()->activeInHierarchy()) << "the fight began";
  ASSERT_TRUE(ui::TapObject(world(), menu->bRewardHeal->gameObject()));
  Step(3);
  auto* house = dynamic_cast<HouseAdNetwork*>(NVManager::instance->adsManager->networkComponent.get());
  ASSERT_TRUE(house && house->showing());
  StepSeconds(HouseAdNetwork::REWARDED_LENGTH + 0.1f);
  ASSERT_TRUE(ui::TapObject(world(), house->rewardedClose->gameObject()));
  Step(3);
  EXPECT_TRUE(menu->isBig);
  EXPECT_FALSE(menu->bRewardHeal->gameObject()->activeSelf());
  EXPECT_FALSE(menu->bRewardBoost->gameObject()->activeSelf());
}

// Quitting while a judged capture still jumps keeps the catch.
TEST_F(CaptureTest, QuittingDuringTheCelebrationKeepsTheCatch) {
  BootPlaying({DataMonster(0, 20)});
  BeatWild(7, 6);
  ASSERT_TRUE(TapWhen(*session, true));
  StepSeconds(0.5f);
  session->Quit();
  session.reset();
  EXPECT_NE(store->GetString("MONSTERS1", "").find("{\"monsterID\":7,\"monsterLvl\":6"), std::string::npos);
  EXPECT_NE(store->GetString("HISTORIQUEMONSTERS1", "").find("7"), std::string::npos);
}

// A new game's starter comes with three berries.
TEST_F(CaptureTest, ANewGameStartsWithBerries) {
  Boot();
  StepSeconds(3);
  MenuStart* start = NVBehaviour::GAME->menuHome->menuStart.get();
  ASSERT_TRUE(start && !start->_listButtons.empty());
  ASSERT_TRUE(ui::TapObject(world(), start->_listButtons[0]->gameObject()));
  Step(3);
  EXPECT_EQ(store->GetInt("ITEMBAIE1", 0), MenuCapture::STARTING_BERRIES);
}

}  // namespace
