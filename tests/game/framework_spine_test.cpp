// The service locator, singletons, delayed callbacks and the top-level states.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/player_prefs.h"
#include "game/framework/coin_module.h"
#include "game/framework/data_manager.h"
#include "game/flow/game.h"
#include "game/flow/menu_home.h"
#include "game/flow/menus.h"
#include "game/framework/nv_scene_manager.h"
#include "game/framework/resources_manager.h"
#include "game/framework/inventory_items.h"
#include "game/services/nv_manager.h"
#include "game/services/nv_rate_popup.h"
#include "game/battle/a_battle_zone.h"
#include "game/battle/menu_battle.h"
#include "game/battle/menu_capture.h"
#include "game/items/ui_trade.h"
#include "game/monsters/menu_monster_dex.h"
#include "game/monsters/pick_up_monster.h"
#include "game/monsters/preview_monster.h"
#include "game/ui/button_menu.h"
#include "game/ui/menu_inventory.h"
#include "game/world/main_hud.h"
#include "game/world/ui_joystick.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "support/game_fixture.h"
#include "content/session.h"

using namespace cf;
using cf::testing::GameFixture;

namespace {

// A bare world with the memory store and empty service slots.
class SpineTest : public ::testing::Test {
 protected:
  // The world member is built with the fixture object, so it already exists when this fresh, empty
  // store becomes the preference backend. Nothing one test saves can be read by the next.
  void SetUp() override { PlayerPrefs::SetBackend(std::make_shared<MemoryStore>()); }
  // Advances whole frames of 1/60 s. Destroyed objects, async unloads and delayed callbacks take
  // effect in a tick, so the tests step before checking their results.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.Tick(1.0f / 60.0f);
  }
  // A scene with the services; which ones is up to the caller.
  Scene* ServiceScene(const char* name, bool withCam = true, bool inactivePlayer = false, bool withPlayer = true) {
    // Makes the new scene the active one before creating anything, then adds the services one by
    // one. The flags leave out the Cam or the Player, or switch the Player off, so a test can
    // choose which slots the search finds empty.
    Scene* s = world.scenes().CreateScene(name);
    world.scenes().SetActiveScene(s);
    GameObject::Create("Game")->AddComponent<Game>();
    GameObject::Create("Data")->AddComponent<DataManager>();
    GameObject::Create("Res")->AddComponent<ResourcesManager>();
    if (withPlayer) {
      GameObject* p = GameObject::Create("Player");
      // The object is switched off before the component is added, so the Player is inactive from
      // its very first moment and a search limited to active objects would miss it.
      if (inactivePlayer) p->SetActive(false);
      p->AddComponent<Player>();
    }
    if (withCam) GameObject::Create("Cam")->AddComponent<Cam>();
    return s;
  }
  World world{3};
};

// An empty component that lends tests the helpers every NVBehaviour has, InvokeCallback and
// OpenKeyboard, without being a service that fills a slot.
struct Probe : NVBehaviour {};

// The slots are read right after EndBuild with no frame stepped, so the search must have finished
// as part of the build. The Player counts towards IsInit even though its object is off.
TEST_F(SpineTest, FirstComponentFillsEverySlotIncludingInactiveServices) {
  world.BeginBuild();
  ServiceScene("A", true, /*inactivePlayer=*/true);
  world.EndBuild();
  EXPECT_TRUE(NVBehaviour::IsInit());
  EXPECT_TRUE(NVBehaviour::PLAYER) << "an inactive service is still found";
  EXPECT_FALSE(NVBehaviour::PLAYER->gameObject()->activeSelf());
}

// Four of the five slots fill and the Cam stays empty, so IsInit must stay false. A search that
// gave up after its first pass would never pick up the Cam of the second scene.
TEST_F(SpineTest, MissingCamKeepsSearchingAndLaterSceneFillsIt) {
  world.BeginBuild();
  ServiceScene("A", /*withCam=*/false);
  world.EndBuild();
  EXPECT_FALSE(NVBehaviour::IsInit());
  EXPECT_TRUE(NVBehaviour::GAME && NVBehaviour::DATAMANAGER && NVBehaviour::RESOURCESMANAGER && NVBehaviour::PLAYER);
  EXPECT_FALSE(NVBehaviour::CAM);
  // The second scene holds nothing but a Cam. IsInit can become true here only if the four slots
  // filled from the first scene were kept.
  Scene* b = world.scenes().CreateScene("B");
  world.scenes().SetActiveScene(b);
  GameObject::Create("Cam")->AddComponent<Cam>();
  // The Cam itself ran the search on creation.
  EXPECT_TRUE(NVBehaviour::IsInit());
}

TEST_F(SpineTest, UnloadedServiceIsRefilledFromTheNextScene) {
  // Each name maps to a function that fills the scene when it loads. The two players sit on
  // objects with different names, so the name shows which scene the slot was filled from.
  world.scenes().SetBuildList({{"S1", [](Scene&) { GameObject::Create("Player")->AddComponent<Player>(); }},
                               {"S2", [](Scene&) { GameObject::Create("Player2")->AddComponent<Player>(); }}});
  world.BeginBuild();
  // The main scene is built without a Player so that the slot is still open when S1 loads. With
  // one present, S1's Player would not be the one in the slot.
  ServiceScene("Main", true, false, /*withPlayer=*/false);
  world.EndBuild();
  Scene* s1 = world.scenes().LoadSceneNow("S1", LoadSceneMode::Additive);
  ASSERT_TRUE(NVBehaviour::PLAYER);
  EXPECT_EQ(NVBehaviour::PLAYER->gameObject()->name, "Player");
  // Unloading is spread over frames, so the loop ticks until the operation reports done. Only then
  // is the Player of S1 certain to be gone.
  auto op = world.scenes().UnloadSceneAsync(s1);
  while (!op->isDone()) Step();
  // Nothing in the test clears the slot. It reads as empty because the object it refers to no
  // longer exists, and that is what lets the next search refill it.
  EXPECT_FALSE(NVBehaviour::PLAYER) << "the slot reads empty once its service is gone";
  world.scenes().LoadSceneNow("S2", LoadSceneMode::Additive);
  ASSERT_TRUE(NVBehaviour::PLAYER);
  EXPECT_EQ(NVBehaviour::PLAYER->gameObject()->name, "Player2");
}

// The smallest possible singleton. It adds no behaviour, so the test sees just the registration
// rules of ISingleton.
struct Wallet : ISingleton<Wallet> {};

TEST_F(SpineTest, SingletonKeepsTheFirstAndReleasesOnlyItself) {
  GameObject* a = GameObject::Create("a");
  Wallet* first = a->AddComponent<Wallet>();
  GameObject* b = GameObject::Create("b");
  Wallet* second = b->AddComponent<Wallet>();
  // No frame has passed yet: the first component registered while it was being added, and adding
  // the second did not replace it. The duplicate itself goes away in the following step.
  EXPECT_EQ(Wallet::Instance(), first);
  Step();
  // Wrapping the raw pointer in a Ref gives a check for life, since a Ref to a destroyed object
  // reads as false. The duplicate's object must survive, because it may carry other components.
  EXPECT_TRUE(Ref<GameObject>(b)) << "only the component goes";
  EXPECT_EQ(b->GetComponent<Wallet>(), nullptr);
  (void)second;
  // A third Wallet is added and removed the same way. Its teardown must compare itself with
  // Instance before clearing it, or the rightful owner would be lost here.
  GameObject* c = GameObject::Create("c");
  c->AddComponent<Wallet>();
  Step();
  EXPECT_EQ(Wallet::Instance(), first) << "destroying a non-registered one leaves Instance";
  // Removing the registered one empties Instance. No duplicate is left to take its place, since
  // those on b and c were already removed.
  Destroy(first);
  Step();
  EXPECT_EQ(Wallet::Instance(), nullptr);
}

// A reference the wiring must provide, found empty, stops the step with one
// warning that names it and its place, before anything else changes.
TEST_F(SpineTest, AMissingReferenceStopsTheStepAndNamesItsPlace) {
  // The capture has to exist before the click, or the warning would be written with nobody
  // recording it.
  cf::testing::LogCapture log;
  ServiceScene("Main");
  Step();
  // The button is created by hand and its linkedMenu is never assigned, which gives the empty
  // reference the test needs.
  auto* button = GameObject::Create("TeamButton")->AddComponent<ButtonMenu>();
  Step();
  button->OnClick();
  // The expected text stops at the colon after the file name, so the test does not depend on which
  // line of that file reports the problem.
  EXPECT_TRUE(log.Contains("[MISSING] linkedMenu is missing at game/ui/button_menu.cpp:")) << "no line names the place";
  EXPECT_EQ(NVBehaviour::PLAYER->currentGameMode(), GameMode::Free) << "the step went on without its menu";
}

// The last argument picks the clock: false waits in game time, which stops at time scale 0, and
// true waits in real time. The count of game callbacks goes 0, 1, stays 1 while time stands still,
// then reaches 2 once it runs again.
TEST_F(SpineTest, InvokeCallbackRunsLaterAndRespectsTimeScale) {
  auto* p = GameObject::Create("p")->AddComponent<Probe>();
  int game = 0, real = 0;
  // A delay of 0 still means a later frame. Callers may rely on the rest of their method finishing
  // before the callback runs.
  p->InvokeCallback(
      0, [&] { game++; }, false);
  EXPECT_EQ(game, 0) << "never inside the call";
  Step();
  EXPECT_EQ(game, 1);
  // With time stopped, ten frames run the real-time callback and leave the game-time one pending.
  // It is kept, not dropped, and fires in the first step after the scale returns to 1.
  Time::SetTimeScale(0);
  p->InvokeCallback(
      0, [&] { game++; }, false);
  p->InvokeCallback(
      0, [&] { real++; }, true);
  Step(10);
  EXPECT_EQ(game, 1);
  EXPECT_EQ(real, 1);
  Time::SetTimeScale(1);
  Step();
  EXPECT_EQ(game, 2);
  // Owned by the component: a deactivated owner never runs it.
  p->InvokeCallback(
      0.1f, [&] { game++; }, false);
  // The owner is switched off before any frame passes. The delay of 0.1 s is about 6 frames and
  // the test waits 30, so a callback that ignored its owner would have raised the count to 3.
  p->gameObject()->SetActive(false);
  Step(30);
  EXPECT_EQ(game, 2);
}

TEST_F(SpineTest, KeyboardCallsBackOnlyWhenDone) {
  // The provider lambda captures nothing, so it can reach this variable only because it is static.
  // The test uses it to play the user's part on the keyboard opened last.
  static std::shared_ptr<TouchScreenKeyboard> opened;
  TouchScreenKeyboard::SetProvider([](const TouchScreenKeyboard::Options& o) {
    opened = std::make_shared<TouchScreenKeyboard>();
    opened->SetText(o.text);
    return opened;
  });
  auto* p = GameObject::Create("p")->AddComponent<Probe>();
  std::vector<std::string> got;
  p->OpenKeyboard([&](const std::string& t) { got.push_back(t); }, "abc");
  // A cancelled keyboard still holds the text "abc", yet the callback must not receive it. The
  // status decides, not whether there is text.
  opened->Finish(TouchScreenKeyboard::Status::Canceled);
  Step(3);
  EXPECT_TRUE(got.empty());
  p->OpenKeyboard([&](const std::string& t) { got.push_back(t); }, "abc");
  // Two frames pass with the keyboard open and no callback. The text is then changed before
  // finishing, so the single entry in the list proves that the final text is delivered, and
  // delivered once.
  Step(2);
  opened->SetText("Sacha");
  opened->Finish(TouchScreenKeyboard::Status::Done);
  Step(3);
  EXPECT_EQ(got, (std::vector<std::string>{"Sacha"}));
}

// Each scale is the current size divided by the reference of 1248 by 2688, and the axes are
// independent: 624 / 1248 gives 0.5, while 1080 by 2340 gives about 0.865 across and 0.871 down.
TEST_F(SpineTest, ScreenScaleAgainstPortraitReference) {
  struct Case {
    int w, h;
    float sw, sh;
  };
  for (Case c : {Case{1248, 2688, 1, 1}, Case{624, 1344, 0.5f, 0.5f}, Case{1080, 2340, 1080 / 1248.f, 2340 / 2688.f}}) {
    Screen::SetSize(c.w, c.h);
    EXPECT_FLOAT_EQ(NVBehaviour::ScreenScaleW(), c.sw);
    EXPECT_FLOAT_EQ(NVBehaviour::ScreenScaleH(), c.sh);
  }
}

// Two runs in one process, alive together: each world keeps its own services,
// hooks, singletons, store, screen and object ids; the one made second takes nothing
// over from the first, and one booted after a run that turned the screen starts
// on the reference.
TEST(RunOwnerTest, TwoSessionsKeepTheirOwnServicesStoreScreenAndIds) {
  // Boots a session and runs one second of it. Booting also makes that session's world the current
  // one, so the static slots read afterwards belong to it.
  auto boot = [](content::GameSession& s, std::shared_ptr<MemoryStore> store, std::string ads) {
    content::SessionOptions o;
    o.store = std::move(store);
    o.ads = std::move(ads);
    std::string err;
    EXPECT_TRUE(s.Boot(o, &err)) << err;
    s.StepSeconds(1);
  };
  // A snapshot of plain pointers and one id. The slots follow whichever world is current, so the
  // values have to be copied out to compare the two runs later.
  struct Seen {
    Game* game;
    Player* player;
    NVManager* nv;
    CoinModule* coins;
    int gameId;
  };
  // Reads the current world, so it must be called straight after the boot or step of the session
  // it is meant to describe.
  auto look = [] {
    return Seen{NVBehaviour::GAME.get(), NVBehaviour::PLAYER.get(), NVBehaviour::NVMANAGER.get(),
                CoinModule::Instance(), NVBehaviour::GAME->GetInstanceID()};
  };
  auto storeA = std::make_shared<MemoryStore>(), storeB = std::make_shared<MemoryStore>();
  // a has a team, b none: their state texts differ in the team lines.
  storeA->SetString("MONSTERS1",
                    "[{\"monsterID\":2,\"monsterLvl\":5,\"monsterExperience\":0.0,\"isSuperEvolve\":false}]");
  int askedInA = 0;  // outlives a, whose hook counts in it
  content::GameSession a;
  boot(a, storeA, "house");
  const Seen inA = look();
  // Taken before the screen is turned, the preference is written and the hook is swapped. The
  // later check expects the same value, so none of these three may enter the hash.
  const std::string hashA = a.StateHash();
  ASSERT_TRUE(inA.game && inA.player && inA.nv && inA.coins);
  EXPECT_EQ(NVBehaviour::NVMANAGER.get(), NVManager::instance.get()) << "one slot, two names";
  // Width and height are swapped. If b shared a's screen it would report a width of 2688 instead
  // of the reference 1248.
  Screen::SetSize(2688, 1248);
  PlayerPrefs::SetInt("ONLY_A", 1);
  // a's contact hook goes to a test counter instead of a's coordinator.
  Character::startWildBattle = [&](Monster*) { ++askedInA; };

  {
    // The inner block ends b's life while a is still running, so the checks after it show that
    // tearing down one world leaves the other's slots alone.
    content::GameSession b;
    boot(b, storeB, "none");
    const Seen inB = look();
    EXPECT_NE(inB.game, inA.game);
    EXPECT_NE(inB.player, inA.player);
    EXPECT_NE(inB.nv, inA.nv);
    EXPECT_NE(inB.coins, inA.coins) << "a singleton is one per run";
    // Ids carried on from a would be larger than a's. Equal ids are fine, because the two are
    // counted in separate worlds.
    EXPECT_LE(inB.gameId, inA.gameId) << "b counts its ids afresh, not on from a's";
    EXPECT_EQ(Screen::width(), 1248) << "not the first run's turned screen";
    EXPECT_FALSE(PlayerPrefs::HasKey("ONLY_A"));
    EXPECT_EQ(PlayerPrefs::Backend(), storeB);
    EXPECT_EQ(a.StateHash(), hashA) << "a's state is read from a's world while b's is current";
    // Reading a's hash has left a as the current world, not b. That is why b is stepped next,
    // before its own hooks are looked at.
    EXPECT_EQ(NVBehaviour::GAME.get(), inA.game);
    b.Step(1);
    ASSERT_TRUE(Character::startWildBattle) << "b's coordinator plugged itself in";
    // A null monster is enough to see who answers. If the hook were shared, a's counter would go
    // up here; it stays at 0, and the same call made after a.Step raises it to 1.
    Character::startWildBattle(nullptr);
    EXPECT_EQ(askedInA, 0) << "b's avatar asks b's coordinator";
    EXPECT_TRUE(MenuHome::speciesName && !MenuHome::speciesName(0).empty());

    // Stepping a brings its own state back; b's services stay b's.
    a.Step(1);
    // Stepping a session is what makes its world current again. From here on the slots, the
    // singleton, the screen and the store all have to read as a's.
    EXPECT_EQ(NVBehaviour::GAME.get(), inA.game);
    EXPECT_EQ(CoinModule::Instance(), inA.coins);
    EXPECT_EQ(Screen::width(), 2688);
    EXPECT_TRUE(PlayerPrefs::HasKey("ONLY_A"));
    Character::startWildBattle(nullptr);
    EXPECT_EQ(askedInA, 1) << "a keeps its own hook";
    b.Step(1);
    EXPECT_EQ(NVBehaviour::GAME.get(), inB.game);
    EXPECT_EQ(NVBehaviour::NVMANAGER.get(), inB.nv);
  }
  // b is gone; a is current again and untouched.
  a.Step(1);
  EXPECT_EQ(NVBehaviour::PLAYER.get(), inA.player);
  // Reads the store object directly instead of going through PlayerPrefs, which proves that the
  // value really landed in a's own store.
  EXPECT_EQ(storeA->GetInt("ONLY_A", 0), 1);
}

// ---- The booted game ----------------------------------------------------------

using GameStateTest = GameFixture;

// The subsystems below the flow never name Game or MenuGame: they read the game
// as AGame and each in-game widget from a slot of their own layer, which the
// scene fills through the in-game screen's fields. Each world has its own.
TEST_F(GameStateTest, TheSubsystemsFindTheGameAndEveryInGameWidgetInTheirOwnSlots) {
  // A function, not a list built once: Restart replaces the world, so the slots have to be read
  // again in each run.
  auto widgets = [] {
    return std::vector<std::pair<const char*, const Component*>>{
        {"battle menu", MenuBattle::current.get()},
        {"capture menu", MenuCapture::current.get()},
        {"joystick", UiJoystick::current.get()},
        {"HUD", MainHUD::current.get()},
        {"register", MenuMonsterDex::current.get()},
        {"register preview", PreviewMonster::current.get()},
        {"trade offer", UITrade::current.get()},
        {"team menu", MenuInventory::current.get()},
        {"team button", PickUpMonster::inventoryButton.get()},
        {"fade to black", ABattleZone::blackTransition.get()},
    };
  };
  Boot();
  ASSERT_TRUE(NVBehaviour::GAME && NVBehaviour::GAME->menuGame);
  EXPECT_EQ(NVBehaviour::AGAME.get(), static_cast<AGame*>(NVBehaviour::GAME.get()));
  EXPECT_EQ(MenuBattle::current.get(), NVBehaviour::GAME->menuGame->menuBattle.get());
  // Run 0 is the first boot and run 1 follows a restart. The second pass catches slots that still
  // point into the world that has ended.
  for (int run = 0; run < 2; ++run) {
    if (run == 1) Restart();
    for (const auto& [name, w] : widgets()) {
      ASSERT_TRUE(w) << name << " not set by the scene of run " << run;
      EXPECT_EQ(&w->gameObject()->world(), &world()) << name << " is not of this run's world";
    }
  }
}

TEST_F(GameStateTest, BootReachesHomeWithOnlyTheHomeMenuAndTheMapLoading) {
  Boot();
  Step();
  Game* g = NVBehaviour::GAME.get();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->state(), Game::States::Home);
  EXPECT_TRUE(g->menuHome->gameObject()->activeSelf());
  EXPECT_FALSE(g->menuGame->gameObject()->activeSelf());
  EXPECT_FALSE(g->menuWin->gameObject()->activeSelf());
  EXPECT_FALSE(g->menuLose->gameObject()->activeSelf());
  // Must be checked this early. The map is still loading after a single frame, and the three
  // seconds stepped below are there to let it finish.
  EXPECT_TRUE(g->nvSceneManager->loading()) << "the saved map loads behind the loading screen";
  EXPECT_TRUE(NVBehaviour::IsInit());
  EXPECT_TRUE(NVBehaviour::NVMANAGER) << "the services root exists before the main scene";
  StepSeconds(3);
  ASSERT_NE(g->nvSceneManager->loadedScene(), nullptr);
  EXPECT_EQ(g->nvSceneManager->loadedScene()->name(), "Map0");
  EXPECT_EQ(world().scenes().GetActiveScene()->name(), "Map0");
}

TEST_F(GameStateTest, StateChangesRaiseOnceAndListenersSeeTheNewState) {
  Boot();
  Step();
  Game* g = NVBehaviour::GAME.get();
  std::vector<Game::States> seen;
  // Starts as true so that the false expected below can come only from the listener having run and
  // found the menu still hidden.
  bool menuShownWhenRaised = true;
  // Added after the boot has reached Home, so the list starts empty and records just the changes
  // made by this test.
  g->onStateChange.AddListener([&](Game::States s) {
    seen.push_back(s);
    EXPECT_EQ(g->state(), s);
    menuShownWhenRaised = g->menuGame->gameObject()->activeSelf();
  });
  g->SetState(Game::States::Home);
  EXPECT_TRUE(seen.empty()) << "setting the current state does nothing";
  g->SetState(Game::States::Playing);
  EXPECT_EQ(seen, (std::vector<Game::States>{Game::States::Playing}));
  EXPECT_FALSE(menuShownWhenRaised) << "listeners run before the menus change";
  EXPECT_TRUE(g->menuGame->gameObject()->activeSelf());
  EXPECT_TRUE(NVManager::instance->gameInProgress());
}

TEST_F(GameStateTest, WinThenNextShowsTheGameAtOnceAndStateStaysPlaying) {
  Boot();
  Step();
  Game* g = NVBehaviour::GAME.get();
  g->SetState(Game::States::Playing);
  g->Win();
  EXPECT_TRUE(g->menuWin->gameObject()->activeSelf());
  Step();
  g->menuWin->OnNext();
  EXPECT_TRUE(g->menuGame->gameObject()->activeSelf()) << "no advertisement due: continues at once";
  EXPECT_FALSE(g->menuWin->gameObject()->activeSelf());
  EXPECT_EQ(g->state(), Game::States::Playing);
}

// The listener notes whether the game menu was already visible at the moment it was called. Code
// that listens to onLose can therefore count on an active game screen.
TEST_F(GameStateTest, RetryShowsTheGameBeforeRaisingOnLose) {
  Boot();
  Step();
  Game* g = NVBehaviour::GAME.get();
  g->SetState(Game::States::Playing);
  g->Lose();
  bool gameShown = false;
  int raised = 0;
  g->menuLose->onLose.AddListener([&] {
    raised++;
    gameShown = g->menuGame->gameObject()->activeSelf();
  });
  g->menuLose->OnRetry();
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(gameShown);
}

TEST_F(GameStateTest, RatePopupCompletionPaysThreeCandiesOnlyForARating) {
  Boot();
  Step();
  Game* g = NVBehaviour::GAME.get();
  InventoryItems* inv = NVBehaviour::DATAMANAGER->inventoryItems.get();
  // The popup is closed without a rating first. The order matters, since a completed rating blocks
  // later shows and the unpaid case could not be tested after it.
  g->ratePopup->Show(-1);
  g->ratePopup->Close();
  EXPECT_EQ(inv->GetItemCount("CANDYPEX"), 0);
  g->ratePopup->Show(-1);
  // Choosing a star completes the rating and pays at once, taking the count from 0 to 3. The show
  // that follows must leave the popup hidden, so the reward cannot be collected twice.
  g->ratePopup->SelectStar(4, true);
  EXPECT_EQ(inv->GetItemCount("CANDYPEX"), 3);
  EXPECT_EQ(g->ratePopup->lastOpenedUrl(), "https://critterfield.example/") << "the game's page, never an app store's";
  g->ratePopup->Show(-1);
  EXPECT_FALSE(g->ratePopup->gameObject()->activeSelf()) << "a completed rating never shows again";
}

TEST_F(GameStateTest, SecondRunReadsWhatTheFirstWrote) {
  Boot();
  // Gives the map time to load, so that the save has a scene to record before the restart.
  StepSeconds(3);
  Restart();
  DataGame save = NVBehaviour::DATAMANAGER->GetSaveGame();
  ASSERT_TRUE(save.lastScene.has_value());
  EXPECT_EQ(*save.lastScene, "Map0");
  // The size is asserted before the first entry is read, so a missing entry fails the test instead
  // of reading past the end.
  ASSERT_EQ(save.dataScenes.size(), 1u);
  EXPECT_EQ(save.dataScenes[0].nameScene, "Map0");
}

}  // namespace
