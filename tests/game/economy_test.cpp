// Coins, the store and traders, played through the real scenes: taps on the
// menus, the avatar walking into a trading post, restarts on the same store.
#include <gtest/gtest.h>

#include "content/economy.h"
#include "engine/storage/json.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "game/framework/coin_module.h"
#include "game/flow/game.h"
#include "game/world/main_hud.h"
#include "game/flow/menu_home.h"
#include "game/flow/menu_start.h"
#include "game/flow/menus.h"
#include "game/items/store.h"
#include "game/items/trader.h"
#include "game/items/ui_trade.h"
#include "game/monsters/monster.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

// A value kept aside keeps its stored type: texts read as they are, ints as
// "int N", so a test sees both the content and that nothing was converted.
std::string KeptAside(PrefStore& store, const std::string& key) {
  // Reads the raw variant, because a typed getter could hide a conversion. A missing key gives an
  // empty string, so a comparison with a non-empty text also proves that the key exists.
  std::optional<PrefValue> v = store.GetValue(key);
  if (!v) return "";
  if (const std::string* t = std::get_if<std::string>(&*v)) return *t;
  if (const int* n = std::get_if<int>(&*v)) return "int " + std::to_string(*n);
  return "another type";
}

// Shared base of the coin, store and trader tests. It prepares the preferences, boots the real
// game on them and offers short ways to the live game and player.
class EconomyTest : public cf::testing::GameFixture {
 protected:
  // A returning player with this roster, at home once the saved map is in.
  void BootHome(const std::vector<DataMonster>& roster = {DataMonster(0, 5)}, std::uint64_t seed = 1) {
    // The preferences must be in the store before Boot, which reads them. Without this key the
    // game starts as a first launch and shows the starter choice.
    store->SetInt("FIRSTLAUNCH1", 0);
    // An empty roster leaves the key out, so the player starts without a saved monster list rather
    // than with a stored empty one.
    if (!roster.empty()) store->SetString("MONSTERS1", DumpJson(Json(roster)));
    Boot(seed);
    StepSeconds(3);
  }
  // Looks up the global on each call. Restart builds a new game, so a pointer taken before it must
  // not be used afterwards.
  Game* game() { return NVBehaviour::GAME.get(); }
  Player* player() { return NVBehaviour::PLAYER.get(); }
  void Tap(GameObject* go) {
    // A fatal assertion inside a helper only leaves the helper. The test is marked as failed but
    // carries on with its next line.
    ASSERT_TRUE(ui::TapObject(world(), go)) << go->name << " cannot be tapped";
    Step(3);
  }
  void Play() { Tap(game()->menuHome->bPlay->gameObject()); }
  std::vector<int> Species() {
    // Keeps the roster's order, so the comparisons in the tests check the position of a monster as
    // well as its presence.
    std::vector<int> ids;
    for (const DataMonster& d : player()->dataMonster()) ids.push_back(d.monsterID);
    return ids;
  }
};

// ---- Coins ------------------------------------------------------------------

TEST_F(EconomyTest, CoinsAreWrittenAtOnceOutsidePlayAndOnReturnHomeWhilePlaying) {
  BootHome();
  Text* homeCount = game()->menuHome->GetComponent<Coin>()->_tCoin.get();
  EXPECT_EQ(homeCount->text, "0") << "a fresh wallet shows 0";
  EXPECT_FALSE(store->HasKey("COINS"));

  CoinModule::AddCoins(30);
  // 30 - 50 would be -20. The balance stops at 0, and that 0 is what gets written.
  CoinModule::AddCoins(-50);
  EXPECT_EQ(CoinModule::Total(), 0) << "never below 0";
  EXPECT_EQ(store->GetInt("COINS", -1), 0);
  EXPECT_EQ(homeCount->text, "0");

  store->SetInt("COINS", 100);
  CoinModule::AddCoins(0);  // outside play the stored balance is the base
  Play();
  ASSERT_EQ(game()->state(), Game::States::Playing);
  CoinModule::AddCoins(20);
  CoinModule::AddCoins(20);
  EXPECT_EQ(CoinModule::Total(), 140);
  // Total is the stored 100 plus the 40 gained in play. Current is only the 40 that the store does
  // not have yet.
  EXPECT_EQ(CoinModule::Current(), 40);
  EXPECT_EQ(store->GetInt("COINS", -1), 100) << "kept in memory while playing";

  int updates = 0;
  CoinModule::AddListener([&] { ++updates; });
  // One coin more than the balance of 140, the smallest payment that must be refused.
  EXPECT_FALSE(CoinModule::TryRemoveCoin(141));
  EXPECT_EQ(updates, 0) << "a refused payment raises nothing";
  EXPECT_TRUE(CoinModule::TryRemoveCoin(40));
  EXPECT_EQ(CoinModule::Total(), 100);
  // Puts back the 40 just paid, so the pause below has 140 to write.
  CoinModule::AddCoins(40);

  session->Pause(true);
  EXPECT_EQ(store->GetInt("COINS", -1), 140) << "a pause writes the balance";
  // Once written, the 40 belong to the stored balance, so nothing is pending and a later write
  // cannot count them twice.
  EXPECT_EQ(CoinModule::Current(), 0);
  session->Pause(false);
  CoinModule::AddCoins(5);
  game()->SetState(Game::States::Home);
  EXPECT_EQ(store->GetInt("COINS", -1), 145) << "returning home writes it";

  game()->SetState(Game::States::Playing);
  // Goes from playing straight to a restart without a pause or a return home, so only quitting can
  // have saved these coins: 145 + 7 = 152.
  CoinModule::AddCoins(7);
  Restart();
  EXPECT_EQ(CoinModule::Total(), 152) << "quitting writes it; the next run reads it back";
  Step(2);
  EXPECT_EQ(NVBehaviour::GAME->menuHome->GetComponent<Coin>()->_tCoin->text, "152");
}

TEST_F(EconomyTest, AWonFightPaysCoinsThatSurviveARestart) {
  BootHome();
  Play();
  // Declares the win directly, without playing a fight. The payment comes with the win screen,
  // which the following step lets run.
  game()->Win();
  Step(1);
  EXPECT_EQ(CoinModule::Total(), content::kCoinsPerWin) << "the win screen pays";
  EXPECT_FALSE(store->HasKey("COINS")) << "still playing: kept in memory";
  // Leaves the first win screen before winning again, so the second payment comes from a second
  // screen and not from the first one still being open.
  Tap(game()->menuWin->bNext->gameObject());
  game()->Win();
  Step(1);
  EXPECT_EQ(CoinModule::Current(), 2 * content::kCoinsPerWin) << "each win screen pays once";
  Restart();
  EXPECT_EQ(CoinModule::Total(), 2 * content::kCoinsPerWin) << "quitting wrote them";
}

TEST_F(EconomyTest, TheAnimatedCounterPulsesUpOnAGainAndShowsTheOldValueFirst) {
  BootHome();
  Play();
  CoinAnimated* counter = nullptr;
  for (CoinAnimated* c : world().FindObjectsOfType<CoinAnimated>(true)) counter = c;
  ASSERT_NE(counter, nullptr);
  // The resting scale is the reference for every size check below, so the test does not depend on
  // how large the counter was laid out.
  const Vector3 base = counter->_baseScale;
  CoinModule::AddCoins(25);
  // Halfway to the peak at 0.125 s: the counter is already growing, but the text has not changed
  // yet.
  StepSeconds(0.0625f);
  EXPECT_EQ(counter->_tCoin->text, "0") << "the old value during the first half";
  EXPECT_GT(counter->_scaler->localScale().x, base.x);
  // 0.0625 + 0.07 = 0.1325 s, just past the peak. The text has switched, and the scale is still
  // close enough to 1.2 times its base for the tolerance of 0.05.
  StepSeconds(0.07f);
  EXPECT_EQ(counter->_tCoin->text, "25");
  EXPECT_NEAR(counter->_scaler->localScale().x, base.x * 1.2f, base.x * 0.05f) << "the peak at 0.125 s";
  StepSeconds(0.2f);
  EXPECT_NEAR(counter->_scaler->localScale().x, base.x, 1e-4f) << "back to its size after 0.25 s";
  CoinModule::RemoveCoins(5);
  StepSeconds(0.125f);
  EXPECT_LT(counter->_scaler->localScale().x, base.x) << "a loss shrinks it";
}

TEST_F(EconomyTest, ADamagedOrNegativeBalanceLoadsAsZeroAndIsKeptAside) {
  struct Case {
    const char* name;
    // Writes the bad value into a fresh store before the boot, so the game meets it while loading.
    std::function<void(PrefStore&)> damage;
    std::string kept;
  };
  const Case cases[] = {
      {"text", [](PrefStore& s) { s.SetString("COINS", "12abc"); }, "12abc"},
      {"negative", [](PrefStore& s) { s.SetInt("COINS", -40); }, "int -40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own store. Otherwise the balance and the kept-aside value of the case
    // before would still be there.
    store = std::make_shared<MemoryStore>();
    c.damage(*store);
    BootHome();
    EXPECT_EQ(CoinModule::Total(), 0);
    EXPECT_EQ(KeptAside(*store, "COINS.damaged"), c.kept);
    CoinModule::AddCoins(3);
    EXPECT_EQ(store->GetInt("COINS", -1), 3) << "the wallet goes on from the safe value";
    session.reset();
  }
}

// ---- Store ------------------------------------------------------------------

class StoreTest : public EconomyTest {
 protected:
  MenuShop* Shop() {
    for (MenuShop* m : world().FindObjectsOfType<MenuShop>(true)) return m;
    return nullptr;
  }
  // An entry's key is also the preference under which its number of claims is stored, so tests use
  // one string for both.
  BtStore* Entry(const std::string& key) {
    for (BtStore* b : world().FindObjectsOfType<BtStore>(true))
      if (b->key == key) return b;
    return nullptr;
  }
  // Opens the store through the button in the game's HUD, so Play must come first. The second of
  // waiting lets the menu finish opening before a test taps inside it.
  void OpenStore() {
    Tap(game()->menuGame->mainHUD->leftHUD->transform()->Find("Store")->gameObject());
    StepSeconds(1);
    ASSERT_TRUE(Shop()->gameObject()->activeSelf());
  }
  // Builds the stored name of an item count, for example ITEMBAIE1. An item never received has no
  // key and counts as 0.
  int Items(const std::string& name) { return store->GetInt("ITEM" + name + "1", 0); }
};

TEST_F(StoreTest, EntriesGrantUpToTheirLimitByTapAndStayDisabledAfterARestart) {
  BootHome();
  Play();
  OpenStore();
  EXPECT_EQ(player()->currentGameMode(), GameMode::Menu);
  EXPECT_NEAR(Shop()->verticalScrollBar->value(), 1, 1e-4f) << "the list opens at its top";

  BtStore* berries = Entry("STORE_BERRIES");
  ASSERT_NE(berries, nullptr);
  ASSERT_EQ(berries->maxBuy, 3);
  // One tap more than the limit: the count goes 5, 10, 15 and stays at 15. The tap uses
  // ui::TapObject directly because the helper Tap would fail the test when the fourth one does not
  // land.
  for (int i = 1; i <= 4; ++i) {
    ui::TapObject(world(), berries->bBuy->gameObject());
    Step(3);
    EXPECT_EQ(Items("BAIE"), 5 * std::min(i, 3)) << "tap " << i;
  }
  EXPECT_EQ(store->GetInt("STORE_BERRIES", -1), 3);
  EXPECT_FALSE(berries->bBuy->interactable);
  // Calls the grant itself, past the disabled button, to show that the limit is kept by the entry
  // and not just by its button.
  berries->Reward();
  EXPECT_EQ(Items("BAIE"), 15) << "a sold-out entry grants nothing, even from code";

  BtStore* friendEntry = Entry("STORE_MONSTER");
  Tap(friendEntry->bBuy->gameObject());
  EXPECT_EQ(Species(), (std::vector<int>{0, 11})) << "the store's monster joins";
  EXPECT_EQ(player()->character->allyMonster().size(), 2u);

  Tap(Shop()->bBack->gameObject());
  StepSeconds(1);
  EXPECT_FALSE(Shop()->gameObject()->activeSelf());
  EXPECT_EQ(player()->currentGameMode(), GameMode::Free);

  Restart();
  StepSeconds(3);
  Play();
  OpenStore();
  EXPECT_FALSE(Entry("STORE_BERRIES")->bBuy->interactable) << "still sold out after a restart";
  EXPECT_FALSE(Entry("STORE_MONSTER")->bBuy->interactable);
  EXPECT_TRUE(Entry("STORE_CANDIES")->bBuy->interactable);
  EXPECT_EQ(Species(), (std::vector<int>{0, 11}));
  // Three claims of berries and one of the monster. The fourth tap and the direct Reward call
  // added nothing, and the number is still there after the restart.
  EXPECT_EQ(session->Summary()["store_claims"], 4);

  // Moves the list to its other end, as 1 is the top. Opening the store must then set the position
  // again rather than keep the old one.
  Shop()->verticalScrollBar->SetValue(0);
  Tap(Shop()->bBack->gameObject());
  StepSeconds(1);
  OpenStore();
  EXPECT_NEAR(Shop()->verticalScrollBar->value(), 1, 1e-4f) << "scrolled down and closed: it opens at the top again";
}

TEST_F(StoreTest, AMonsterAlreadyOwnedIsNotGivenTwiceButItsCountRises) {
  BootHome({DataMonster(11, 9)});
  Play();
  OpenStore();
  Tap(Entry("STORE_MONSTER")->bBuy->gameObject());
  EXPECT_EQ(Species(), std::vector<int>{11});
  // The owned monster keeps its level 9, so the claim does not overwrite it with the store's own
  // monster.
  EXPECT_EQ(player()->dataMonster()[0].monsterLvl, 9);
  EXPECT_EQ(store->GetInt("STORE_MONSTER", -1), 1);
}

TEST_F(StoreTest, ACountBeyondTheLimitLoadsSoldOutAndIsKeptAside) {
  // Two kinds of damage with different results. 99 is a readable number above the limit, so the
  // entry counts as sold out, while the text "two" is no number and the count restarts at 0.
  store->SetInt("STORE_CANDIES", 99);
  store->SetString("STORE_BERRIES", "two");
  BootHome();
  Play();
  OpenStore();
  EXPECT_FALSE(Entry("STORE_CANDIES")->bBuy->interactable);
  EXPECT_EQ(KeptAside(*store, "STORE_CANDIES.damaged"), "int 99");
  BtStore* berries = Entry("STORE_BERRIES");
  EXPECT_TRUE(berries->bBuy->interactable) << "an unreadable count starts again from 0";
  EXPECT_EQ(KeptAside(*store, "STORE_BERRIES.damaged"), "two");
  Tap(berries->bBuy->gameObject());
  // The new count replaces the damaged text under the same key, now as an integer.
  EXPECT_EQ(store->GetInt("STORE_BERRIES", -1), 1);
}

// ---- Traders ----------------------------------------------------------------

class TraderTest : public EconomyTest {
 protected:
  // Returns null when no trader is left. The tests rely on this to see that a finished trade
  // removed the trader for good.
  Trader* FindTrader() {
    for (Trader* t : world().FindObjectsOfType<Trader>(true)) return t;
    return nullptr;
  }
  UITrade* Menu() { return game()->menuGame->uiTrade.get(); }
  // Walks the avatar into the trading post's volume.
  void Approach() {
    // Needs the map to be loaded, since front() on an empty list is undefined. The avatar is
    // placed one unit from the post, and the steps let the game notice it.
    GameObject* post = world().FindObjectsOfType<TraderShop>(true).front()->gameObject();
    player()->character->TpCharacter(post->transform()->position() + Vector3{0, 0, 1});
    Step(3);
  }
  void Leave() {
    // Moves the avatar out of the volume, so that the next Approach is a new entry and can open
    // the menu again.
    player()->character->TpCharacter({2, 0, -3});
    Step(3);
  }
};

TEST_F(TraderTest, ATradeByTapSwapsTheWantedSpeciesForTheOfferedMonsterOnce) {
  BootHome({DataMonster(0, 5)});
  Play();
  Trader* trader = FindTrader();
  ASSERT_NE(trader, nullptr) << "the meadow has a trader";
  EXPECT_EQ(trader->wantedMonsterId(), 0) << "one monster owned: its species is asked for";
  Monster* offered = trader->proposedMonster();
  ASSERT_NE(offered, nullptr);
  // The id is copied now because the monster object does not outlive the restart below, where the
  // saved roster is compared with it.
  const int offeredId = offered->id();
  EXPECT_TRUE(offeredId == 3 || offeredId == 10) << offeredId;
  EXPECT_FALSE(Menu()->gameObject()->activeSelf());

  Approach();
  ASSERT_TRUE(Menu()->gameObject()->activeSelf()) << "coming close opens the trade";
  EXPECT_TRUE(trader->uiTradeBubble->gameObject()->activeSelf());
  EXPECT_TRUE(trader->uiTradeBubble->iProposal->sprite);
  Tap(Menu()->bDenyTrade->gameObject());
  EXPECT_FALSE(Menu()->gameObject()->activeSelf());
  EXPECT_FALSE(trader->uiTradeBubble->gameObject()->activeSelf()) << "denying hides the bubble";
  Leave();
  Approach();
  ASSERT_TRUE(Menu()->gameObject()->activeSelf()) << "approaching again shows the same offer";
  EXPECT_EQ(trader->proposedMonster(), offered);

  // Two taps in a row on accept: the second lands on nothing or trades nothing.
  ui::TapObject(world(), Menu()->bAcceptTrade->gameObject());
  Step(1);
  // Repeats the acceptance one frame after the tap by calling the handler itself, so it is tested
  // even if the menu no longer takes taps. The roster must still change only once.
  trader->OnTradeAccepted();
  Step(4);
  EXPECT_EQ(Species(), std::vector<int>{offeredId});
  EXPECT_EQ(player()->dataMonster()[0].monsterLvl, 6);
  ASSERT_EQ(player()->character->allyMonster().size(), 1u);
  // Compares addresses, so a newly created monster of the same species would not pass.
  EXPECT_EQ(player()->character->allyMonster()[0].get(), offered) << "the very monster at the post follows";
  EXPECT_EQ(FindTrader(), nullptr) << "the trader is a plain figure now";
  EXPECT_FALSE(Menu()->gameObject()->activeSelf());
  EXPECT_EQ(session->Summary()["trades"], 1);

  Restart();
  StepSeconds(3);
  EXPECT_EQ(Species(), std::vector<int>{offeredId}) << "the trade was saved";
  EXPECT_EQ(FindTrader(), nullptr) << "a trader who traded does not offer again after a restart";
}

TEST_F(TraderTest, WithAFullTeamTheOfferedMonsterGoesToStorageAndLeavesThePost) {
  // Seeds until the trader asks for the one monster in storage, so the team
  // stays full and the offered monster can only be kept as a record.
  const std::vector<DataMonster> roster{DataMonster(0, 5), DataMonster(2, 5), DataMonster(4, 5), DataMonster(6, 5)};
  Trader* trader = nullptr;
  for (std::uint64_t seed = 1; seed < 40; ++seed) {
    // A fresh store for each seed keeps the trader chosen in one attempt from carrying over into
    // the next. The attempt that breaks out of the loop stays booted and is the game the rest of
    // the test plays.
    store = std::make_shared<MemoryStore>();
    BootHome(roster, seed);
    trader = FindTrader();
    ASSERT_NE(trader, nullptr);
    if (trader->wantedMonsterId() == 6) break;
  }
  // The loop can also end by running out of seeds, so the result is checked again before the test
  // relies on it.
  ASSERT_EQ(trader->wantedMonsterId(), 6) << "no seed asked for the stored monster";
  Play();
  // A Ref turns false once its monster is destroyed, which the last check needs. A raw pointer
  // could not tell.
  Ref<Monster> offered(trader->proposedMonster());
  const int offeredId = offered->id();
  Approach();
  Tap(Menu()->bAcceptTrade->gameObject());
  Step(2);
  // Species 6 leaves the record list and the offered one is added at its end, while the three
  // monsters in the team stay as they were.
  EXPECT_EQ(Species(), (std::vector<int>{0, 2, 4, offeredId}));
  EXPECT_EQ(player()->character->allyMonster().size(), 3u);
  EXPECT_FALSE(offered) << "a full team: only the record stays, the monster at the post goes";
}

TEST_F(TraderTest, AnImpossibleTradeGreysAcceptAndTheNextPossibleOneWorks) {
  BootHome();
  Play();
  Trader* trader = FindTrader();
  UITrade* menu = Menu();
  // Passes false to show the offer as impossible, although this player does own the wanted
  // monster. That way the same menu can be seen in both states.
  menu->DisplayUiTrade(trader, false);
  Step(1);
  EXPECT_FALSE(menu->bAcceptTrade->interactable);
  EXPECT_EQ(menu->bAcceptTrade->image()->color, UITrade::DISABLED_TINT);
  // Closes the menu first, so finding it active after Approach proves that coming close opened it.
  // The same menu object must also drop its grey tint.
  menu->Hide();
  Approach();
  ASSERT_TRUE(menu->gameObject()->activeSelf());
  EXPECT_TRUE(menu->bAcceptTrade->interactable);
  EXPECT_NE(menu->bAcceptTrade->image()->color, UITrade::DISABLED_TINT);
  Tap(menu->bAcceptTrade->gameObject());
  EXPECT_EQ(player()->dataMonster().size(), 1u);
  EXPECT_NE(player()->dataMonster()[0].monsterID, 0);
}

TEST_F(TraderTest, AFightStartingBesideThePostClosesTheOffer) {
  BootHome();
  Play();
  Trader* trader = FindTrader();
  Approach();
  ASSERT_TRUE(Menu()->gameObject()->activeSelf());
  // Sets the mode directly instead of starting a fight, as the change of mode alone must close the
  // offer.
  player()->SetCurrentGameMode(GameMode::Battle);
  Step(1);
  EXPECT_FALSE(Menu()->gameObject()->activeSelf()) << "no trade over a fight";
  EXPECT_FALSE(trader->uiTradeBubble->gameObject()->activeSelf());
  EXPECT_EQ(Species(), std::vector<int>{0});
}

TEST_F(TraderTest, ATraderMetBeforeAnyMonsterAsksForTheFirstOneGot) {
  Boot();  // first launch: nothing owned yet, the map loads behind the starter choice
  StepSeconds(3);
  Trader* trader = FindTrader();
  ASSERT_NE(trader, nullptr);
  // -1 means that no species is wanted yet, and a trade is not possible in that state.
  EXPECT_EQ(trader->wantedMonsterId(), -1);
  EXPECT_FALSE(trader->IsTradePossible());
  Tap(game()->menuHome->menuStart->_listButtons[1]->gameObject());
  EXPECT_EQ(trader->wantedMonsterId(), game()->menuHome->menuStart->_listStarter[1]);
  // With a second species owned the trader would have another one to pick from, but it must keep
  // asking for the starter.
  player()->TryToAddMonster(9, 3, false);
  EXPECT_EQ(trader->wantedMonsterId(), game()->menuHome->menuStart->_listStarter[1]) << "chosen once";
}

}  // namespace
