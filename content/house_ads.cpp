// The house ads: a full-screen interstitial for the game itself, a rewarded
// panel that counts down to its reward, and a strip at the very bottom, below
// every control of the game's screens and gone while a full-screen menu is open.
#include "content/house_ads.h"

#include "content/ui_kit.h"
#include "engine/core/engine.h"
#include "engine/core/world_slot.h"
#include "engine/ui/ui.h"
#include "game/flow/game.h"
#include "game/flow/menus.h"
#include "game/framework/screen_layout.h"
#include "game/items/ui_trade.h"
#include "game/monsters/menu_monster_dex.h"
#include "game/ui/menu_inventory.h"
#include "game/services/ads_manager.h"
#include "game/services/house_ad_network.h"
#include "game/services/i18n_manager.h"
#include "game/services/nv_config.h"
#include "game/services/nv_manager.h"
#include "game/services/setting_manager.h"
#include "game/world/player.h"

namespace cf::content {

namespace {
// Which ads the run gets, kept by its world.
struct AdsChoice {
  AdsMode mode = AdsMode::None;
};
// Above the game and its loading screen.
constexpr int kAdsCanvasOrder = 20;
// Above the settings panel too.
constexpr int kDebuggerCanvasOrder = 40;
// A thumb-sized strip: 44 points on a phone 305 points wide or more. The
// game's own controls near the bottom edge all sit above it.
constexpr float kBannerHeight = 180;
constexpr Color kAdBackdrop{0.08f, 0.1f, 0.16f, 0.96f};
constexpr Color kBannerColor{0.16f, 0.42f, 0.7f, 1};

// Every house ad carries a way to the privacy page, as ads do.
void PrivacyLink(Transform* panel) {
  Button* b = kit::LabelButton("Privacy", panel, Tr("privacy"), {330, kit::kMinTouch}, {0.2f, 0.07f}, {}, kit::kPaper);
  b->onClick.AddListener([] {
    NVManager* nv = NVManager::instance.get();
    if (nv && nv->adsManager) nv->adsManager->DisplayGDPR();
  });
}
}  // namespace

bool ParseAdsMode(const std::string& name, AdsMode* out) {
  static const std::pair<const char*, AdsMode> modes[] = {
      {"house", AdsMode::House}, {"none", AdsMode::None}, {"nofill", AdsMode::NoFill}, {"fail", AdsMode::Fail}};
  for (const auto& [n, m] : modes)
    if (name == n) {
      if (out) *out = m;
      return true;
    }
  return false;
}

const char* ToString(AdsMode m) {
  switch (m) {
    case AdsMode::House: return "house";
    case AdsMode::None: return "none";
    case AdsMode::NoFill: return "nofill";
    case AdsMode::Fail: return "fail";
  }
  return "none";
}

bool BannerOffMenus::MenuOpen() {
  if (Player* p = NVBehaviour::PLAYER.get(); p && p->currentGameMode() == GameMode::Menu) return true;
  NVManager* nv = NVManager::instance.get();
  if (nv && nv->settingManager && nv->settingManager->shown()) return true;
  Game* game = NVBehaviour::GAME.get();
  MenuGame* inGame = game ? game->menuGame.get() : nullptr;
  if (!inGame) return false;
  auto shown = [](const auto& menu) { return menu && menu->gameObject()->activeInHierarchy(); };
  return shown(inGame->uiTrade) || shown(inGame->menuInventory) || shown(inGame->menuMonsterDex);
}

void BannerOffMenus::LateUpdate() {
  if (!ads || !ads->bannerEnabled()) return;
  const bool open = MenuOpen();
  if (open == _hiding) return;
  _hiding = open;
  ads->HideBanner(open);
}

void SetAdsMode(AdsMode m) { PerWorld<AdsChoice>().mode = m; }
AdsMode CurrentAdsMode() { return PerWorld<AdsChoice>().mode; }

std::shared_ptr<NVConfig> ShippedConfig(AdsMode m) {
  auto cfg = std::make_shared<NVConfig>();
  if (m != AdsMode::None) {
    cfg->interstitialAdUnit = "house-interstitial";
    cfg->rewardedAdUnit = "house-rewarded";
    cfg->bannerAdUnit = "house-banner";
  }
#if defined(__EMSCRIPTEN__)
  // The site ships its privacy page beside the game.
  cfg->privacyPolicyUrl = "privacy.html";
#endif
  return cfg;
}

void AddHouseAds(GameObject& adsObject, AdsManager& ads) {
  using namespace kit;
  auto* house = adsObject.AddComponent<HouseAdNetwork>();
  switch (CurrentAdsMode()) {
    case AdsMode::NoFill: house->mode = HouseAdNetwork::Mode::NoFill; break;
    case AdsMode::Fail: house->mode = HouseAdNetwork::Mode::FailToShow; break;
    default: house->mode = HouseAdNetwork::Mode::Fill; break;
  }
  ads.networkComponent = Ref<Component>(house);
  Canvas* canvas = ui::CreateCanvas("AdsCanvas", kAdsCanvasOrder, adsObject.transform());
  Transform* root = canvas->transform();

  // A delayed interstitial's overlay.
  Image* pending = Panel("InterstitialPending", root, Color(0, 0, 0, 0.4f));
  ads.iInterstitial = Ref<Image>(pending);

  // The banner strip and its background, hanging from the bottom of the safe
  // area (above a phone's home bar).
  RectTransform* bannerArea = Container("BannerArea", root);
  bannerArea->gameObject()->AddComponent<SafeArea>();
  auto strip = [&](GameObject* go) {
    RectTransform* rt = RectTransform::Of(go);
    rt->SetAnchors({0, 0}, {1, 0});
    rt->SetPivot({0.5f, 0});
    rt->SetSizeDelta({0, kBannerHeight});
    rt->SetAnchoredPosition({0, 0});
  };
  Image* back = ui::CreateImage("BannerBackground", bannerArea->transform(), {0, kBannerHeight});
  strip(back->gameObject());
  back->raycastTarget = false;
  ads.iBanner = Ref<Image>(back);
  Button* banner = ui::CreateButton("Banner", bannerArea->transform(), {0, kBannerHeight});
  strip(banner->gameObject());
  banner->GetComponent<Image>()->color = kBannerColor;
  Text* bannerText = Label("Text", banner->transform(), "Critterfield · " + Tr("ad_label"), 54, {1200, kBannerHeight},
                           {0.5f, 0.5f}, {}, kPaper);
  bannerText->raycastTarget = false;
  banner->gameObject()->SetActive(false);
  house->banner = Ref<Button>(banner);
  adsObject.AddComponent<BannerOffMenus>()->ads = Ref<AdsManager>(&ads);

  // The interstitial: our own poster, closable once its countdown ends.
  Image* inter = Panel("HouseInterstitial", root, kAdBackdrop);
  Label("Tag", inter->transform(), Tr("ad_label"), 56, {600, 90}, {0.2f, 0.95f}, {}, kPaper);
  Image* poster = Card("Poster", inter->transform(), {1050, 1300});
  Label("Title", poster->transform(), "Critterfield", 120, {950, 200}, {0.5f, 0.78f}, {}, kInk);
  Label("Line", poster->transform(), "Five maps. Sixteen critters. Catch them all!", 64, {950, 300}, {0.5f, 0.5f}, {},
        kInk);
  house->interstitialCountdown =
      Ref<Text>(Label("Countdown", inter->transform(), "", 60, {600, 90}, {0.78f, 0.95f}, {}, kPaper));
  house->interstitialClose =
      Ref<Button>(LabelButton("Close", inter->transform(), "X", {170, 170}, {0.9f, 0.93f}, {}, kPaper));
  PrivacyLink(inter->transform());
  KeepContentInSafeArea(inter->rectTransform());
  inter->gameObject()->SetActive(false);
  house->interstitialPanel = Ref<GameObject>(inter->gameObject());

  // The rewarded panel: it counts down, says when the reward is earned, and
  // its close button says whether closing now pays.
  Image* rewarded = Panel("HouseRewarded", root, kAdBackdrop);
  Label("Tag", rewarded->transform(), Tr("ad_label"), 56, {600, 90}, {0.2f, 0.95f}, {}, kPaper);
  Image* card = Card("Poster", rewarded->transform(), {1050, 1100});
  Label("Title", card->transform(), "Critterfield", 120, {950, 200}, {0.5f, 0.75f}, {}, kInk);
  house->rewardedCountdown =
      Ref<Text>(Label("Countdown", card->transform(), "", 80, {950, 160}, {0.5f, 0.4f}, {}, kInk));
  Button* close =
      LabelButton("Close", rewarded->transform(), Tr("ad_no_reward"), {820, 190}, {0.5f, 0.15f}, {}, kPaper);
  house->rewardedClose = Ref<Button>(close);
  house->rewardedCloseLabel = Ref<Text>(close->GetComponentInChildren<Text>(true));
  PrivacyLink(rewarded->transform());
  KeepContentInSafeArea(rewarded->rectTransform());
  rewarded->gameObject()->SetActive(false);
  house->rewardedPanel = Ref<GameObject>(rewarded->gameObject());

  // The developers' debugging screen: the network's state, kept current, over
  // the settings it is opened from.
  Canvas* debugCanvas = ui::CreateCanvas("DebuggerCanvas", kDebuggerCanvasOrder, adsObject.transform());
  Image* debugger = Panel("MediationDebugger", debugCanvas->transform(), kAdBackdrop);
  debugger->gameObject()->AddComponent<ModalPanel>();
  RectTransform* debugArea = Container("SafeArea", debugger->transform());
  debugArea->gameObject()->AddComponent<SafeArea>();
  Label("Title", debugArea->transform(), "Mediation debugger", 72, {1000, 120}, {0.5f, 0.9f}, {}, kPaper);
  Text* report = Label("Report", debugArea->transform(), "", 48, {1100, 900}, {0.5f, 0.55f}, {}, kPaper);
  report->raycastTarget = false;
  house->debuggerReport = Ref<Text>(report);
  Button* closeDebugger =
      LabelButton("Close", debugArea->transform(), Tr("close"), {500, 170}, {0.5f, 0.15f}, {}, kPaper);
  closeDebugger->onClick.AddListener([h = Ref<HouseAdNetwork>(house)] {
    if (h) h->CloseMediationDebugger();
  });
  debugger->gameObject()->SetActive(false);
  house->debuggerPanel = Ref<GameObject>(debugger->gameObject());
}

}  // namespace cf::content
