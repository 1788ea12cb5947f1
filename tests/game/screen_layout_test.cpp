// Layout on phone screens of several shapes and densities, through the real
// main scene: every control in view and at least 44 points on a side, before
// and after the phone is turned sideways and back; the "turn your phone" card
// holds the game still; modal panels take the touches meant for the joystick.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/battle/menu_battle.h"
#include "game/battle/menu_capture.h"
#include "game/flow/game.h"
#include "game/world/main_hud.h"
#include "game/flow/map_banner.h"
#include "game/flow/menu_home.h"
#include "game/flow/menu_start.h"
#include "game/flow/menus.h"
#include "game/framework/nv_scene_manager.h"
#include "game/framework/screen_layout.h"
#include "game/items/ui_trade.h"
#include "game/monsters/evolution_system.h"
#include "game/monsters/menu_monster_dex.h"
#include "game/ui/menu_inventory.h"
#include "game/services/ads_manager.h"
#include "game/services/house_ad_network.h"
#include "game/services/nv_manager.h"
#include "game/services/nv_rate_popup.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

struct Phone {
  const char* name;
  int w, h;     // pixels
  float ratio;  // pixels per point
};
// 390x844 at 3x, 320x568 at 2x, 768x1024 at 2x, and the reference screen.
const Phone kPhones[] = {{"390x844@3", 1170, 2532, 3},
                         {"320x568@2", 640, 1136, 2},
                         {"768x1024@2", 1536, 2048, 2},
                         {"reference", 1248, 2688, 2.5f}};

// The full-screen menus the HUD opens, and the button that closes each.
struct HudMenu {
  const char* opener;
  const char* closer;
};
const HudMenu kHudMenus[] = {
    {"Team", "Back"}, {"Register", "Back"}, {"Store", "Back"}, {"BadgesButton", "Back"}, {"Settings", "Close"}};

class ScreenLayoutTest : public cf::testing::GameFixture {
 protected:
  // Before a boot the next run starts on this phone; in a run the phone turns.
  void SetPhone(int w, int h, float ratio) {
    screen = {w, h, 96 * ratio};
    if (!session) return;
    Screen::SetSize(w, h);
    Screen::SetDpi(96 * ratio);
  }
  Game* game() { return NVBehaviour::GAME.get(); }
  // Taps the menu's opener and lets it slide in; returns its closing button.
  Button* OpenFromHud(const HudMenu& m) {
    Button* open = Tappable(m.opener);
    if (!open || !ui::TapObject(world(), open->gameObject())) {
      ADD_FAILURE() << "cannot tap " << m.opener;
      return nullptr;
    }
    StepSeconds(1.0f);
    Button* close = Tappable(m.closer);
    if (!close) ADD_FAILURE() << m.opener << ": nothing to close the menu with";
    return close;
  }
  // The button of that name a finger can reach now, if any.
  Button* Tappable(const std::string& name) {
    for (Button* b : world().FindObjectsOfType<Button>(false))
      if (b->gameObject()->name == name && ui::CanTap(world(), b->gameObject())) return b;
    return nullptr;
  }
  void StartPlaying() {
    Boot();
    Step(2);
    for (int i = 0; i < 600 && game()->nvSceneManager->loading(); ++i) Step();
    StepSeconds(1.7f);
    ASSERT_TRUE(ui::TapObject(world(), game()->menuHome->menuStart->_listButtons[0]->gameObject()));
    StepSeconds(1.6f);
    ASSERT_TRUE(ui::TapObject(world(), game()->menuHome->bPlay->gameObject()));
    Step(3);
    ASSERT_EQ(game()->state(), Game::States::Playing);
  }
  // Every button that shows under root lies inside the screen, 44 points or
  // more on each side.
  void ExpectControlsFit(GameObject* root, const std::string& what) {
    const float min = MinTouchPixels() - 0.5f;
    int seen = 0;
    for (Button* b : root->GetComponentsInChildren<Button>(false)) {
      const Rect r = RectTransform::Of(b->gameObject())->screenRect();
      if (b->transform()->localScale().x == 0) continue;  // scaled away (play before a pick)
      ++seen;
      const std::string name = what + " " + b->gameObject()->name;
      EXPECT_GE(r.x, -0.5f) << name;
      EXPECT_GE(r.y, -0.5f) << name;
      EXPECT_LE(r.x + r.width, Screen::width() + 0.5f) << name;
      EXPECT_LE(r.y + r.height, Screen::height() + 0.5f) << name;
      EXPECT_GE(r.width, min) << name;
      EXPECT_GE(r.height, min) << name;
    }
    EXPECT_GT(seen, 0) << what << ": nothing to check";
    // Nor does one lie over another, where it would take its taps.
    std::vector<Button*> shown;
    for (Button* b : root->GetComponentsInChildren<Button>(false))
      if (b->transform()->localScale().x != 0) shown.push_back(b);
    for (std::size_t i = 0; i < shown.size(); ++i)
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        const Rect a = RectTransform::Of(shown[i]->gameObject())->screenRect();
        const Rect b = RectTransform::Of(shown[j]->gameObject())->screenRect();
        const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
        EXPECT_FALSE(overlap) << what << ": " << shown[i]->gameObject()->name << " and " << shown[j]->gameObject()->name
                              << " overlap";
      }
  }
};

TEST_F(ScreenLayoutTest, EveryControlFitsEachPhoneBeforeAndAfterTurningIt) {
  for (const Phone& p : kPhones) {
    SCOPED_TRACE(p.name);
    SetPhone(p.w, p.h, p.ratio);
    store = std::make_shared<MemoryStore>();
    StartPlaying();
    MenuGame* inGame = game()->menuGame.get();
    MenuBattle* battle = inGame->menuBattle.get();
    battle->isFightRunning = [] { return true; };
    auto check = [&](const std::string& when) {
      StepSeconds(1.0f);
      ExpectControlsFit(inGame->mainHUD->gameObject(), when + " hud");
      battle->Display();
      StepSeconds(1.0f);
      ExpectControlsFit(battle->gameObject(), when + " fight");
      battle->AMenu::Hide();
      for (AMenu* m : {static_cast<AMenu*>(game()->menuWin.get()), static_cast<AMenu*>(game()->menuLose.get())}) {
        m->gameObject()->SetActive(true);
        Step(2);
        ExpectControlsFit(m->gameObject(), when + " " + m->gameObject()->name);
        m->gameObject()->SetActive(false);
      }
      game()->ratePopup->Show(0);
      Step(2);
      ExpectControlsFit(game()->ratePopup->gameObject(), when + " rate");
      game()->ratePopup->Close();
      Step(2);
    };
    check("upright");

    // Sideways: the card covers the game and time stands still.
    SetPhone(p.h, p.w, p.ratio);
    Step(2);
    auto* card = game()->GetComponentInChildren<OrientationCard>(true);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->showing());
    EXPECT_TRUE(card->card->activeInHierarchy());
    const float t = Time::time();
    StepSeconds(0.5f);
    EXPECT_EQ(Time::time(), t) << "the game waits behind the card";
    EXPECT_TRUE(ui::CanTap(world(), card->card.get())) << "the card takes the touches";

    SetPhone(p.w, p.h, p.ratio);
    Step(2);
    EXPECT_FALSE(card->card->activeInHierarchy());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    check("turned back");
    session.reset();
  }
}

// The house banner is a thumb's height on every phone and covers none of the
// map's controls; each full-screen menu, whose controls reach the bottom edge,
// sends it away while it is open (its closing button is never under it), and
// it comes back on the map.
TEST_F(ScreenLayoutTest, TheBannerIsThumbSizedAndStepsAsideForFullScreenMenus) {
  auto overlap = [](const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  for (const Phone& p : kPhones) {
    SCOPED_TRACE(p.name);
    SetPhone(p.w, p.h, p.ratio);
    store = std::make_shared<MemoryStore>();
    ads = "house";
    StartPlaying();
    StepSeconds(1.5f);
    auto* house = dynamic_cast<HouseAdNetwork*>(NVManager::instance->adsManager->networkComponent.get());
    ASSERT_TRUE(house && house->banner);
    GameObject* banner = house->banner->gameObject();
    ASSERT_TRUE(banner->activeInHierarchy());
    const Rect strip = RectTransform::Of(banner)->screenRect();
    EXPECT_GE(strip.height, MinTouchPixels() - 0.5f) << "the banner is under 44 points";
    EXPECT_NEAR(strip.width, Screen::width(), 0.5f);
    for (Button* b : game()->menuGame->gameObject()->GetComponentsInChildren<Button>(false))
      EXPECT_FALSE(overlap(RectTransform::Of(b->gameObject())->screenRect(), strip)) << b->gameObject()->name;

    for (const HudMenu& m : kHudMenus) {
      SCOPED_TRACE(m.opener);
      Button* close = OpenFromHud(m);
      ASSERT_TRUE(close);
      EXPECT_FALSE(banner->activeInHierarchy()) << "the banner stays over the menu";
      ASSERT_TRUE(ui::TapObject(world(), close->gameObject()));
      StepSeconds(1.2f);
      EXPECT_TRUE(banner->activeInHierarchy()) << "the banner did not come back on the map";
      EXPECT_EQ(NVBehaviour::PLAYER->currentGameMode(), GameMode::Free);
    }
    session.reset();
  }
}

// Phones with a notch (47 points) and a home bar (34 points): each full-screen
// menu, opened the way a player opens it, shows every button and text inside
// the safe area, after its slide, after the phone is turned sideways and back,
// and when the screen grows shorter mid-slide (an address bar coming back).
// Backgrounds may run to the edges; the settings' dark backdrop is one.
// The safe area keeps the canvas above it until the structure moves; the scale is read each frame.
TEST(SafeAreaTest, FollowsTheInsetsTheScaleAndAMoveToAnotherCanvas) {
  World world{3};
  auto step = [&] { world.Tick(1.0f / 60.0f); };
  Canvas* a = ui::CreateCanvas("A");
  Canvas* b = ui::CreateCanvas("B");
  b->GetComponent<CanvasScaler>()->SetEnabled(false);
  b->scaleFactor = 0.25f;
  GameObject* panel = ui::CreateUIObject("Panel", a->transform());
  RectTransform::Of(panel)->Stretch();
  panel->AddComponent<SafeArea>();
  RectTransform* rt = RectTransform::Of(panel);
  const Screen::Insets in{12, 34, 0, 94};
  auto expectFitted = [&](Canvas* c, const char* what) {
    const float s = c->scaleFactor;
    EXPECT_NEAR(rt->offsetMin().x, in.left / s, 1e-3f) << what;
    EXPECT_NEAR(rt->offsetMin().y, in.bottom / s, 1e-3f) << what;
    EXPECT_NEAR(rt->offsetMax().y, -in.top / s, 1e-3f) << what;
  };
  Screen::SetSafeInsets(in);
  step();
  step();
  expectFitted(a, "insets");
  Screen::SetSize(624, 1344);  // the scale halves
  step();
  step();
  expectFitted(a, "scale");
  panel->transform()->SetParent(b->transform(), false);
  step();
  step();
  expectFitted(b, "moved to another canvas");
}

TEST_F(ScreenLayoutTest, FullScreenMenusKeepToTheSafeAreaOfNotchedPhones) {
  for (const Phone& p : kPhones) {
    SCOPED_TRACE(p.name);
    store = std::make_shared<MemoryStore>();
    const Screen::Insets notch{0, 34 * p.ratio, 0, 47 * p.ratio};
    SetPhone(p.w, p.h, p.ratio);
    StartPlaying();
    Screen::SetSafeInsets(notch);
    StepSeconds(1.5f);
    // What shows of a rectangle once the scroll views above it clip it.
    auto shown = [](GameObject* go, Rect& r) {
      r = RectTransform::Of(go)->screenRect();
      for (Transform* t = go->transform()->parent(); t; t = t->parent()) {
        if (!t->gameObject()->GetComponent<RectMask2D>()) continue;
        const Rect m = RectTransform::Of(t->gameObject())->screenRect();
        const float x0 = std::max(r.x, m.x), y0 = std::max(r.y, m.y);
        const float x1 = std::min(r.x + r.width, m.x + m.width), y1 = std::min(r.y + r.height, m.y + m.height);
        if (x1 <= x0 || y1 <= y0) return false;
        r = Rect{x0, y0, x1 - x0, y1 - y0};
      }
      return true;
    };
    auto expectInside = [&](GameObject* root, const std::string& what) {
      const Screen::Insets in = Screen::safeInsets();
      int seen = 0;
      auto check = [&](GameObject* go, bool button) {
        if (go->name == "BlackBG") return;
        for (Transform* t = go->transform(); t; t = t->parent())
          if (t->localScale().x == 0) return;
        Rect r;
        if (!shown(go, r)) return;
        // Slid wholly off the screen (the register's grid beside its detail view).
        if (r.x >= Screen::width() || r.y >= Screen::height() || r.x + r.width <= 0 || r.y + r.height <= 0) return;
        ++seen;
        const std::string name = what + ": " + go->name;
        EXPECT_GE(r.x, in.left - 0.5f) << name;
        EXPECT_GE(r.y, in.bottom - 0.5f) << name << " lies on the home bar";
        EXPECT_LE(r.x + r.width, Screen::width() - in.right + 0.5f) << name;
        EXPECT_LE(r.y + r.height, Screen::height() - in.top + 0.5f) << name << " reaches into the notch";
        if (button && go->GetComponentInParent<ScrollRect>() == nullptr) {
          // (A list's entry may peek in at the edge of its view.)
          EXPECT_GE(r.width, MinTouchPixels() - 0.5f) << name << " is under 44 points";
          EXPECT_GE(r.height, MinTouchPixels() - 0.5f) << name << " is under 44 points";
        }
      };
      for (Button* b : root->GetComponentsInChildren<Button>(false)) check(b->gameObject(), true);
      for (Text* t : root->GetComponentsInChildren<Text>(false))
        if (!t->text.empty()) check(t->gameObject(), false);
      EXPECT_GT(seen, 0) << what << ": nothing to check";
    };
    auto turnAndBack = [&] {
      SetPhone(p.h, p.w, p.ratio);
      Screen::SetSafeInsets({47 * p.ratio, 21 * p.ratio, 47 * p.ratio, 0});
      Step(3);
      SetPhone(p.w, p.h, p.ratio);
      Screen::SetSafeInsets(notch);
      StepSeconds(1.0f);
    };

    for (const HudMenu& m : kHudMenus) {
      SCOPED_TRACE(m.opener);
      Button* close = OpenFromHud(m);
      ASSERT_TRUE(close);
      // The menu's own root: the closer's highest ancestor under a canvas or the in-game screen.
      GameObject* menu = close->gameObject();
      while (menu->transform()->parent() && !menu->transform()->parent()->gameObject()->GetComponent<Canvas>() &&
             menu->transform()->parent()->gameObject() != game()->menuGame->gameObject())
        menu = menu->transform()->parent()->gameObject();
      expectInside(menu, std::string(m.opener) + " menu");
      turnAndBack();
      expectInside(menu, std::string(m.opener) + " menu turned back");
      ASSERT_TRUE(ui::TapObject(world(), close->gameObject()));
      StepSeconds(1.2f);
    }

    // The register's detail view of the starter's species.
    ASSERT_TRUE(ui::TapObject(world(), Tappable("Register")->gameObject()));
    StepSeconds(1.0f);
    Button* species = Tappable("Species0");
    ASSERT_TRUE(species);
    ASSERT_TRUE(ui::TapObject(world(), species->gameObject()));
    StepSeconds(1.0f);
    expectInside(game()->menuGame->menuMonsterDex->gameObject(), "register detail");
    ASSERT_TRUE(ui::TapObject(world(), Tappable("Back")->gameObject()));
    StepSeconds(1.0f);
    ASSERT_TRUE(ui::TapObject(world(), Tappable("Back")->gameObject()));
    StepSeconds(1.2f);

    // The screen grows shorter while the team menu slides up: it still comes to
    // rest inside the new screen's safe area.
    ASSERT_TRUE(ui::TapObject(world(), Tappable("Team")->gameObject()));
    StepSeconds(0.3f);
    SetPhone(p.w, p.h * 9 / 10, p.ratio);
    StepSeconds(1.0f);
    expectInside(game()->menuGame->menuInventory->gameObject(), "team menu after a resize mid-slide");
    ASSERT_TRUE(ui::TapObject(world(), Tappable("Back")->gameObject()));
    StepSeconds(1.2f);
    SetPhone(p.w, p.h, p.ratio);
    Step(2);

    // The screens the game itself brings up.
    for (AMenu* m : {static_cast<AMenu*>(game()->menuWin.get()), static_cast<AMenu*>(game()->menuLose.get())}) {
      m->gameObject()->SetActive(true);
      Step(2);
      expectInside(m->gameObject(), m->gameObject()->name);
      m->gameObject()->SetActive(false);
    }
    game()->ratePopup->Show(0);
    Step(2);
    expectInside(game()->ratePopup->gameObject(), "rate popup");
    game()->ratePopup->Close();
    MenuCapture* capture = game()->menuGame->menuCapture.get();
    capture->gameObject()->SetActive(true);
    for (Button* b : {capture->butBaieCapture.get(), capture->butReward.get(), capture->butNoThank.get()})
      b->gameObject()->SetActive(true);
    Step(2);
    expectInside(capture->gameObject(), "capture menu");
    capture->gameObject()->SetActive(false);
    UITrade* trade = game()->menuGame->uiTrade.get();
    trade->gameObject()->SetActive(true);
    StepSeconds(1.0f);
    expectInside(trade->gameObject(), "trade offer");
    trade->gameObject()->SetActive(false);
    GameObject* evolution = NVBehaviour::PLAYER->evolutionSystem->gameObject();
    evolution->SetActive(true);
    Step(2);
    expectInside(evolution, "evolution");
    evolution->SetActive(false);
    NvSceneManager* loader = game()->nvSceneManager.get();
    loader->LoadScene("Map1", nullptr);
    StepSeconds(0.3f);
    expectInside(loader->loadingScreen->gameObject(), "loading screen");
    for (int i = 0; i < 600 && (loader->loading() || loader->loadingScreen->gameObject()->activeSelf()); ++i) Step();
    game()->SetState(Game::States::Home);
    StepSeconds(1.0f);
    expectInside(game()->menuHome->gameObject(), "home");
    session.reset();
  }
}

// The team menu and the register stack their rows from the top and the foot:
// on every phone, notched or not, each scroll view ends above the bottom row
// (on the upright tablet the storage once ran under Back, which took its taps)
// and every row keeps clear of the next.
TEST_F(ScreenLayoutTest, MenuRowsKeepApartAndScrollViewsEndAboveTheBottomRow) {
  struct Menu {
    const char* opener;
    // Top to bottom; a row's names share it (the bottom row: Back and the candy).
    std::vector<std::vector<std::string>> rows;
  };
  const Menu menus[] = {
      {"Team", {{"Title"}, {"GroupTeam"}, {"StorageTitle"}, {"StorageView"}, {"Back", "Candy", "CandyHint"}}},
      {"Register", {{"Title"}, {"DexView"}, {"Back"}}}};
  for (const Phone& p : kPhones)
    for (bool notched : {false, true}) {
      SCOPED_TRACE(std::string(p.name) + (notched ? " notched" : ""));
      store = std::make_shared<MemoryStore>();
      SetPhone(p.w, p.h, p.ratio);
      StartPlaying();
      if (notched) Screen::SetSafeInsets({0, 34 * p.ratio, 0, 47 * p.ratio});
      StepSeconds(1.5f);
      for (const Menu& m : menus) {
        SCOPED_TRACE(m.opener);
        Button* close = OpenFromHud({m.opener, "Back"});
        ASSERT_TRUE(close);
        GameObject* menu = m.opener == std::string("Team") ? game()->menuGame->menuInventory->gameObject()
                                                           : game()->menuGame->menuMonsterDex->gameObject();
        // Each row's lowest and highest screen y (bottom-left origin).
        std::vector<std::pair<float, float>> spans;
        for (const auto& row : m.rows) {
          float lo = 1e30f, hi = -1e30f;
          for (RectTransform* rt : menu->GetComponentsInChildren<RectTransform>(false))
            if (std::find(row.begin(), row.end(), rt->gameObject()->name) != row.end()) {
              const Rect r = rt->screenRect();
              lo = std::min(lo, r.y);
              hi = std::max(hi, r.y + r.height);
            }
          ASSERT_LT(lo, hi) << row[0] << " is not shown";
          spans.emplace_back(lo, hi);
        }
        for (std::size_t i = 0; i + 1 < spans.size(); ++i)
          EXPECT_GE(spans[i].first, spans[i + 1].second - 0.5f)
              << m.rows[i][0] << " reaches down over " << m.rows[i + 1][0] << " by "
              << spans[i + 1].second - spans[i].first << " px";
        ASSERT_TRUE(ui::TapObject(world(), close->gameObject()));
        StepSeconds(1.2f);
      }
      session.reset();
    }
}

// A modal panel over the game: a drag on it walks nobody. The same drag with
// the panel closed does.
TEST_F(ScreenLayoutTest, ModalPanelsTakeTheJoysticksTouches) {
  StartPlaying();
  StepSeconds(1);
  Character* avatar = NVBehaviour::PLAYER->character.get();
  const Vector2 from{Screen::width() * 0.5f, Screen::height() * 0.35f};
  auto drag = [&] {
    const Vector3 before = avatar->transform()->position();
    session->InjectTouch(4, TouchPhase::Began, from);
    Step();
    for (int i = 1; i <= 30; ++i) {
      session->InjectTouch(4, TouchPhase::Moved, from + Vector2(0, 8.0f * i));
      Step();
    }
    session->InjectTouch(4, TouchPhase::Ended, from + Vector2(0, 240));
    Step(5);
    return Vector3::Distance(before, avatar->transform()->position());
  };
  for (AMenu* m : {static_cast<AMenu*>(game()->menuWin.get()), static_cast<AMenu*>(game()->menuLose.get())}) {
    m->gameObject()->SetActive(true);
    EXPECT_LT(drag(), 0.01f) << m->gameObject()->name;
    m->gameObject()->SetActive(false);
  }
  game()->ratePopup->Show(0);
  Step(2);
  EXPECT_LT(drag(), 0.01f) << "rate popup";
  game()->ratePopup->Close();
  Step(2);
  EXPECT_GT(drag(), 0.5f) << "with nothing over it the joystick walks";
}

// The loading screen names the map it travels to; on arrival a banner gives
// the map's name and the levels of its wild monsters, then goes.
TEST_F(ScreenLayoutTest, TheWayToAMapAndTheArrivalNameIt) {
  StartPlaying();
  Step(2);
  auto* banner = game()->menuGame->GetComponentInChildren<MapBanner>(true);
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->announced(), "Map0");
  EXPECT_EQ(banner->title->text, "Sunny Meadow");
  EXPECT_EQ(banner->levels->text, "Wild monsters Lv 2-4");
  EXPECT_TRUE(banner->title->gameObject()->activeInHierarchy());
  StepSeconds(MapBanner::SHOW_SECONDS + 0.1f);
  EXPECT_FALSE(banner->title->gameObject()->activeInHierarchy()) << "it goes after a few seconds";

  NvSceneManager* loader = game()->nvSceneManager.get();
  loader->LoadScene("Map1", nullptr);
  StepSeconds(0.3f);
  auto* named = loader->loadingScreen->GetComponentInChildren<LoadingTitle>(true);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->text->text, "Travelling to Whispering Forest");
  EXPECT_TRUE(named->text->gameObject()->activeInHierarchy());
  for (int i = 0; i < 600 && (loader->loading() || loader->loadingScreen->gameObject()->activeSelf()); ++i) Step();
  Step(2);
  EXPECT_EQ(banner->announced(), "Map1");
  EXPECT_EQ(banner->title->text, "Whispering Forest");
  EXPECT_EQ(banner->levels->text, "Wild monsters Lv 3-8");

  session.reset();
  World bare;
  EXPECT_EQ(MapTitle("Map1"), "Map1") << "the titles were the ended run's content's";
}

}  // namespace
