// The settings panel through taps from home and in game, the language switch
// over every visible text, and the quality level with its developer overlays.
#include <gtest/gtest.h>

#include "content/session.h"
#include "engine/audio/audio_source.h"
#include "engine/core/screen.h"
#include "engine/platform/quality_settings.h"
#include "engine/render/render_module.h"
#include "engine/resources/resources.h"
#include "engine/storage/memory_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "game/flow/game.h"
#include "game/world/main_hud.h"
#include "game/framework/manager_quality_setting.h"
#include "game/flow/menu_home.h"
#include "game/flow/menus.h"
#include "game/items/store.h"
#include "game/services/i18n_manager.h"
#include "game/services/nv_data_manager.h"
#include "game/services/nv_manager.h"
#include "game/services/setting_manager.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

// Boots the whole game on a test store, presses real on-screen buttons, and compares the outcome
// with saved flags, audio players, labels and renderer settings. The settings tests write a save
// into the store, boot to home, tap through the panel and restart to see what was kept. The
// quality tests boot on a pretended amount of memory and check the level chosen, the shadows drawn
// and the developer overlays. Managers are reached through static instances that belong to the
// running session, so a pointer to one must be fetched again after a restart or a new boot.
class SettingsTest : public cf::testing::GameFixture {
 protected:
  // The save is written before Boot, so the game starts from it: not a first launch, and already
  // owning one monster. The keys are given as the store holds them, with their trailing 1. The
  // three seconds let home settle before the first tap.
  void BootHome() {
    store->SetInt("FIRSTLAUNCH1", 0);
    store->SetString("MONSTERS1",
                     "[{\"monsterID\":0,\"monsterLvl\":5,\"monsterExperience\":0.0,\"isSuperEvolve\":false}]");
    Boot();
    StepSeconds(3);
  }
  // Reads the static instance on every call, so the same helper gives the new panel after Restart.
  // The pointer is borrowed from the manager that owns it.
  SettingManager* panel() { return NVManager::instance->settingManager.get(); }
  NVDataManager* flags() { return NVManager::instance->dataManager.get(); }
  // A failed ASSERT in a helper leaves the helper, not the test, so the test runs on after a tap
  // that missed. The three steps give the click time to take effect before the caller checks
  // anything.
  void Tap(GameObject* go) {
    ASSERT_TRUE(ui::TapObject(world(), go)) << go->name << " cannot be tapped";
    Step(3);
  }
  // Reads the label afresh from the button, so it shows whatever the last language switch wrote.
  // The chain has no null checks: the button must keep a child named Label that carries a Text.
  std::string PlayLabel() {
    return NVBehaviour::GAME->menuHome->bPlay->transform()->Find("Label")->GetComponent<Text>()->text;
  }
};

TEST_F(SettingsTest, SwitchesFromHomeAreSavedAppliedAtOnceAndKeptAfterARestart) {
  BootHome();
  Tap(NVBehaviour::GAME->menuHome->bSetting->gameObject());
  ASSERT_TRUE(panel()->shown()) << "home's gear opens the panel";
  EXPECT_TRUE(panel()->panelBts->activeSelf());
  // The same source is checked again after the switch, which tells a pause of this player from its
  // replacement by another.
  AudioSource* music = Sounds()->GetMusicAudiosource();
  ASSERT_NE(music, nullptr) << "the theme plays";
  // Without this the later check that music is not playing would pass even if the theme had never
  // started.
  ASSERT_TRUE(music->isPlaying());

  Tap(panel()->bSoundMusic->gameObject());
  EXPECT_FALSE(flags()->GetSoundMusic());
  EXPECT_FALSE(music->isPlaying()) << "music off pauses it at once";
  EXPECT_EQ(panel()->bSoundMusic->image()->color, SettingManager::COLOR_OFF);
  EXPECT_EQ(panel()->tSoundMusic->text, "Off");
  Tap(panel()->bSoundEffect->gameObject());
  EXPECT_FALSE(flags()->GetSoundEffect());
  // Counted after the tap that turns effects off, so sounds made up to that point do not matter.
  // The request below must leave the number as it is.
  const long played = Sounds()->effectsPlayed();
  Sounds()->PlayEffect("TradeVoice");
  EXPECT_EQ(Sounds()->effectsPlayed(), played) << "effects off: nothing plays";

  VibrationManager* haptics = NVManager::instance->vibrationManager.get();
  // The two taps below show that the buzz follows the new value of the switch: turning it off adds
  // no impact, turning it on adds exactly one.
  const int impacts = haptics->impactCount();
  Tap(panel()->bVibration->gameObject());
  EXPECT_FALSE(flags()->GetVibration());
  EXPECT_EQ(haptics->impactCount(), impacts) << "turned off: the confirming buzz is not felt";
  // This leaves vibration on while music and effects are off. The mix matters after the restart,
  // where a save that fell back to one default for all three switches would fail at least one
  // check.
  Tap(panel()->bVibration->gameObject());
  EXPECT_EQ(haptics->impactCount(), impacts + 1) << "turned on: one light impact";

  Tap(panel()->bClose->gameObject());
  EXPECT_FALSE(panel()->shown());

  // The music and haptics pointers taken above belong to the ended run and are not used past this
  // line.
  Restart();
  StepSeconds(3);
  EXPECT_FALSE(flags()->GetSoundMusic()) << "saved";
  EXPECT_FALSE(flags()->GetSoundEffect());
  EXPECT_TRUE(flags()->GetVibration());
  EXPECT_EQ(Sounds()->GetMusicAudiosource(), nullptr) << "a silent start plays no music";
  Tap(NVBehaviour::GAME->menuHome->bSetting->gameObject());
  EXPECT_EQ(panel()->bSoundMusic->image()->color, SettingManager::COLOR_OFF);
  Tap(panel()->bSoundMusic->gameObject());
  // Two more steps on top of the three in Tap, because the music player did not exist until now
  // and has to be created and started.
  Step(2);
  ASSERT_NE(Sounds()->GetMusicAudiosource(), nullptr) << "turning music on starts the theme";
  EXPECT_TRUE(Sounds()->GetMusicAudiosource()->isPlaying());
  // A tap beside the card lands on the dark background, which closes it too.
  ui::ClickScreenPoint(world(), {30, 30});
  Step(3);
  EXPECT_FALSE(panel()->shown()) << "the dark background closes it too";
}

// The button steps through the languages in a ring of two, so the taps here go from English to
// French, back to English, and to French again before the restart.
TEST_F(SettingsTest, TheLanguageButtonSwitchesEveryVisibleTextAndIsSaved) {
  BootHome();
  EXPECT_EQ(PlayLabel(), "Play");
  Tap(NVBehaviour::GAME->menuHome->bSetting->gameObject());
  ASSERT_TRUE(panel()->bLang->gameObject()->activeSelf()) << "two languages: the flag shows";
  // The flag shows the language in use, not the one a tap would lead to: en while the texts are
  // English, fr after the switch.
  Image* flag = panel()->bLang->transform()->Find("Icon")->GetComponent<Image>();
  EXPECT_EQ(flag->sprite, Resources::Load<Sprite>("Flags/en"));
  Tap(panel()->bLang->gameObject());
  EXPECT_EQ(flag->sprite, Resources::Load<Sprite>("Flags/fr"));
  EXPECT_EQ(PlayLabel(), "Jouer") << "home's texts change at once";
  EXPECT_EQ(panel()->tSoundMusic->text, "Activé") << "and the panel's own";
  EXPECT_EQ(NVBehaviour::GAME->menuWin->transform()->Find("SafeArea/Title")->GetComponent<Text>()->text, "Victoire !")
      << "hidden screens too";
  panel()->Close();
  Tap(NVBehaviour::GAME->menuHome->bPlay->gameObject());
  // The store first opens after the switch: its entries wake up in French.
  Tap(NVBehaviour::GAME->menuGame->mainHUD->leftHUD->transform()->Find("Store")->gameObject());
  // The argument true takes in inactive objects too, so entries that are not on screen are also
  // searched.
  for (BtStore* entry : world().FindObjectsOfType<BtStore>(true)) {
    if (entry->key == "STORE_BERRIES") {
      EXPECT_EQ(entry->tTitle->text, "Panier de baies");
    }
  }
  // Backs out of the store before the in-game gear is tapped. The second on each side of the tap
  // lets the shop finish opening and closing, as a button that cannot be reached makes Tap fail.
  for (MenuShop* shop : world().FindObjectsOfType<MenuShop>(true)) {
    StepSeconds(1);
    Tap(shop->bBack->gameObject());
    StepSeconds(1);
  }
  Tap(NVBehaviour::GAME->menuGame->bSetting->gameObject());
  ASSERT_TRUE(panel()->shown()) << "the in-game gear opens it";
  Tap(panel()->bLang->gameObject());
  EXPECT_EQ(NVBehaviour::GAME->menuHome->bPlay->transform()->Find("Label")->GetComponent<Text>()->text, "Play");

  // Back to French before the restart, because English is also the fallback and finding it
  // afterwards would not prove that anything was saved.
  Tap(panel()->bLang->gameObject());
  Restart();
  Step(2);
  EXPECT_EQ(PlayLabel(), "Jouer") << "the language is saved and the screens are built in it";
}

// No language is called "xx", so the game falls back to "en". The unusable value is copied under
// the key with ".damaged" added. The empty default in the last line means "xx" can come only from
// that copy.
TEST_F(SettingsTest, AnUnknownSavedLanguagePlaysInEnglishAndIsKeptAside) {
  store->SetString("LANGUAGE1", "xx");
  BootHome();
  EXPECT_EQ(NVManager::instance->i18nManager->currentLanguage(), "en");
  EXPECT_EQ(PlayLabel(), "Play");
  EXPECT_EQ(store->GetString("LANGUAGE1.damaged", ""), "xx");
}

TEST_F(SettingsTest, VersionLabelPrivacyAndTheLandscapeMatch) {
  BootHome();
  SettingManager* s = panel();
  EXPECT_EQ(s->tVersion->text, "v0.1.0  sdk2.1.0");
  int opened = 0;
  // Puts a counter in place of the real action. Three clicks follow at 0 s, 0.2 s and 0.7 s: the
  // first two make a pair, and the third is 0.5 s after the second, too late to make another. The
  // limit is thus pinned only to somewhere between 0.2 and 0.5 s.
  s->openMediationDebugger = [&] { ++opened; };
  s->OnVersionClick();
  StepSeconds(0.2f);
  s->OnVersionClick();
  EXPECT_EQ(opened, 1) << "two clicks 0.2 s apart";
  StepSeconds(0.5f);
  s->OnVersionClick();
  EXPECT_EQ(opened, 1) << "0.5 s apart is no double click";

  // The version clicks above were direct calls and needed no visible panel, but the privacy button
  // is really tapped, so the panel has to be open first.
  s->Show();
  Step(1);
  Tap(s->bDataPrivacy->gameObject());
  EXPECT_TRUE(log.Contains("[Ads] privacy policy: ")) << "privacy goes through the ads flow";

  CanvasScaler* scaler = s->content->GetComponentInChildren<CanvasScaler>(true);
  // The first entry names std::tuple and so sets the type for the braced ones after it. The match
  // value is 0.69 for the wide screen and 0 for the same screen turned upright. A square counts as
  // upright.
  for (auto [w, h, match] : {std::tuple{2688, 1248, 0.69f}, {1248, 2688, 0.0f}, {1000, 1000, 0.0f}}) {
    Screen::SetSize(w, h);
    // Called by hand right after the size change, so the check does not depend on a step noticing
    // the new size.
    s->UpdateCanvasScaler();
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, match) << w << "x" << h;
  }
}

TEST_F(SettingsTest, ABrowserWithoutVibrationHidesItsSwitch) {
  // The hook has to be set before BootHome, since the boot is what runs it. The music switch is
  // checked as well, to show that the rest of the panel stays.
  setUpWorld = [] { SettingManager::SetVibrationAvailable(false); };
  BootHome();
  EXPECT_FALSE(panel()->bVibration->gameObject()->activeSelf());
  EXPECT_TRUE(panel()->bSoundMusic->gameObject()->activeSelf());
}

// ---- Quality ----------------------------------------------------------------

using Quality = ManagerQualitySetting::Quality;

TEST(QualityLevel, IsChosenFromTheDevicesMemory) {
  // Phones report one memory for both halves of the sum.
  struct Case {
    int systemMb, graphicsMb;
    Quality expected;
  };
  // The sum of the two sizes decides, and the odd pairs sit near its limits. 2500 + 2501 = 5001 is
  // still Low while 3072 + 2048 = 5120 is Medium, and 5250 + 5251 = 10501 is still Medium while
  // 5251 + 5251 = 10502 is High.
  const Case cases[] = {
      {1024, 1024, Quality::Low},  {2048, 2048, Quality::Low},    {4096, 4096, Quality::Medium},
      {8192, 8192, Quality::High}, {3072, 2048, Quality::Medium}, {2500, 2501, Quality::Low},
      {5251, 5251, Quality::High}, {5250, 5251, Quality::Medium},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ManagerQualitySetting::QualityForMemory(c.systemMb, c.graphicsMb), c.expected)
        << c.systemMb << " + " << c.graphicsMb;
}

class QualityTest : public cf::testing::GameFixture {
 protected:
  // Boots on a pretend device of that much memory (0: the real machine).
  void BootDevice(int gigabytes, bool developer) {
    // The assignment builds the new session before it destroys the old one, so a test that boots
    // more than once resets session first.
    session = std::make_unique<content::GameSession>();
    content::SessionOptions o;
    o.store = store;
    o.developer = developer;
    // The size is given in gigabytes and overridden in megabytes, for both memories: 4 becomes
    // 4096 + 4096 = 8192, which is Medium. With 0 the hook stays empty and the machine's own sizes
    // count.
    if (gigabytes > 0)
      o.setUpWorld = [gigabytes] { SystemInfo::SetMemoryOverride(gigabytes * 1024, gigabytes * 1024); };
    std::string err;
    ASSERT_TRUE(session->Boot(o, &err)) << err;
    StepSeconds(3);
  }
  // Returns the number of shadow vertices over all views, not of discs, so it serves to tell none
  // from some. The frame is collected on the spot, which is why a level change shows without a
  // step in between.
  std::size_t ShadowDiscs() {
    RenderFrame f = world().Module<RenderModule>().Collect();
    std::size_t n = 0;
    for (const RenderView& v : f.views)
      for (const DynamicBatch& b : v.shadows) n += b.vertices.size();
    return n;
  }
};

TEST_F(QualityTest, TheDeviceSetsTheLevelAndTheLevelSetsTheRenderer) {
  // Pairs of gigabytes and expected level index. 2 GB gives 2048 + 2048 = 4096 and stays at index
  // 0, while 8 GB gives 16384 and reaches index 2.
  const std::pair<int, int> devices[] = {{1, 0}, {2, 0}, {4, 1}, {8, 2}};
  for (auto [gb, index] : devices) {
    BootDevice(gb, false);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), index) << gb << " GB";
    session.reset();
  }
  BootDevice(8, false);
  const std::size_t high = ShadowDiscs();
  // High has to draw some shadows, or the zero found on Low below would say nothing about the
  // level.
  EXPECT_GT(high, 0u);
  QualitySettings::SetQualityLevel(0);
  EXPECT_EQ(ShadowDiscs(), 0u) << "Low draws no shadows";
  EXPECT_LT(QualitySettings::levels()[0].particleScale, QualitySettings::levels()[2].particleScale);
  EXPECT_LT(QualitySettings::levels()[0].resolutionScale, QualitySettings::levels()[2].resolutionScale);
}

// The memory override is global state, so it has to end with the session that set it. The real run
// is compared with what the rule gives for the machine's own sizes, as these differ between
// machines.
TEST_F(QualityTest, ASmallPhoneRunLeavesTheNextRunOnTheRealMachine) {
  BootDevice(1, false);
  ASSERT_EQ(SystemInfo::systemMemorySize(), 1024);
  ASSERT_EQ(QualitySettings::GetQualityLevel(), 0);
  session.reset();
  BootDevice(0, false);
  EXPECT_NE(SystemInfo::systemMemorySize(), 1024) << "the pretend phone ended with its run";
  const Quality real =
      ManagerQualitySetting::QualityForMemory(SystemInfo::systemMemorySize(), SystemInfo::graphicsMemorySize());
  // Quality counts from 1 for Low and the renderer's levels count from 0, hence the minus one.
  EXPECT_EQ(QualitySettings::GetQualityLevel(), static_cast<int>(real) - 1);
}

TEST_F(QualityTest, DeveloperOverlaysShowOnlyInDeveloperModeAndTheButtonCycles) {
  BootDevice(4, false);
  ManagerQualitySetting* q = ManagerQualitySetting::instance.get();
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(q->Debug);
  EXPECT_TRUE(world().FindObjectsOfType<FpsDebug>(true).empty());
  EXPECT_TRUE(world().FindObjectsOfType<DebugScene>(true).empty());
  EXPECT_FALSE(q->text) << "no overlay text to write";
  session.reset();

  BootDevice(4, true);
  // The manager belongs to the session, so the pointer from the first boot is stale after the
  // reset and has to be fetched again.
  q = ManagerQualitySetting::instance.get();
  ASSERT_TRUE(q->Debug);
  ASSERT_EQ(q->currentQuality(), Quality::Medium);
  Step(2);
  EXPECT_NE(q->text->text.find("FPSGlobal : "), std::string::npos);
  // The overlay prints the level index, so Medium appears as 1.
  EXPECT_NE(q->text->text.find("\nQuality : 1"), std::string::npos) << q->text->text;
  // Starting from Medium, each tap goes one level up and wraps from High to Low, so three taps
  // visit every level and end where they began.
  for (Quality expected : {Quality::High, Quality::Low, Quality::Medium}) {
    ASSERT_TRUE(ui::TapObject(world(), q->ChangeQualityButton->gameObject()));
    Step(3);
    EXPECT_EQ(q->currentQuality(), expected);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), static_cast<int>(expected) - 1);
  }
  FpsDebug* fps = world().FindObjectsOfType<FpsDebug>(true).front();
  // A backward search that starts at position 0 can match only there, so this tests that the text
  // begins with the prefix.
  EXPECT_EQ(fps->tFps->text.rfind("FPS: ", 0), 0u);
  DebugScene* scenes = world().FindObjectsOfType<DebugScene>(true).front();
  EXPECT_EQ(scenes->text->text, "Map0") << "the active scene's name";
  // Changes only the field. The label keeps naming the active scene until the button below has
  // loaded the new one.
  scenes->OnFieldTapped();
  EXPECT_EQ(scenes->inputField->text, "Map1") << "no keyboard here: the field steps through the maps";
  ASSERT_TRUE(ui::TapObject(world(), scenes->button->gameObject()));
  // Loading a scene takes several steps, so the label is read only after four seconds.
  StepSeconds(4);
  EXPECT_EQ(scenes->text->text, "Map1") << "the load button loads the scene in the field";
}

}  // namespace
