#pragma once
#include <array>

#include "engine/core/engine.h"
#include "game/services/ad_network.h"

namespace cf {

class Button;
class Text;

// Our own ad network: it fills every request with full-screen panels of the
// game's own (an interstitial that can be closed after a short countdown, a
// rewarded panel that pays only when watched to its end and says so) and a
// strip at the bottom of the screen. Its clock is real time, which the
// headless step makes as fixed as game time, so bot runs replay exactly.
// Failure modes make every path of the flow reachable: no fill, and ads that
// load but fail to show.
class HouseAdNetwork : public Component, public AdNetwork {
 public:
  enum class Mode { Fill, NoFill, FailToShow };

  static constexpr float LOAD_TIME = 0.5f;
  static constexpr float INTERSTITIAL_CLOSE_AFTER = 3.0f;
  static constexpr float REWARDED_LENGTH = 5.0f;
  // What an impression pays (an interstitial alone is below the reporting floor).
  static constexpr double INTERSTITIAL_REVENUE = 0.00006;
  static constexpr double REWARDED_REVENUE = 0.0003;
  static constexpr double BANNER_REVENUE = 0.00002;
  static inline const char* NETWORK_NAME = "House";

  Mode mode = Mode::Fill;
  // Set in the services template.
  Ref<GameObject> interstitialPanel;
  Ref<Text> interstitialCountdown;
  Ref<Button> interstitialClose;
  Ref<GameObject> rewardedPanel;
  Ref<Text> rewardedCountdown;
  Ref<Button> rewardedClose;
  Ref<Text> rewardedCloseLabel;
  Ref<Button> banner;
  // The debugging screen: its panel and the text that reports the network's state.
  Ref<GameObject> debuggerPanel;
  Ref<Text> debuggerReport;

  // When first active: the panels' buttons.
  void Start() override;
  // Loads, the shown ad's clock and its countdown.
  void Update() override;

  void Initialize(const std::string& userId) override;
  std::string countryCode() const override { return "ZZ"; }
  void Load(AdFormat format, const std::string& adUnit) override;
  bool IsReady(AdFormat format) const override { return _ready[Index(format)]; }
  void Show(AdFormat format) override;
  void CreateBanner(const std::string& adUnit, const std::string& placement) override;
  void SetBannerShown(bool shown) override;
  void ShowMediationDebugger() override;
  void CloseMediationDebugger();
  bool debuggerShown() const { return debuggerPanel && debuggerPanel->activeSelf(); }
  // What the debugging screen says: the mode, each format's unit and state.
  std::string DebugReport() const;

  // The full-screen ad on screen, if any, and how long it has shown (real seconds).
  bool showing() const { return _showing; }
  AdFormat showingFormat() const { return _showingFormat; }
  float shownFor() const { return _shownFor; }
  bool rewardEarned() const { return _rewardGiven; }
  bool bannerLoaded() const { return _bannerLoaded; }

  // Closing the shown ad (its close button).
  void Close();

 private:
  static std::size_t Index(AdFormat f) { return static_cast<std::size_t>(f); }
  void Raise(const std::function<void(AdFormat)>& e, AdFormat f) {
    if (e) e(f);
  }
  void Pay(AdFormat f, double revenue);
  void Refresh();

  bool _initPending = false;
  std::array<float, 3> _loading{-1, -1, -1};
  std::array<bool, 3> _ready{};
  std::array<std::string, 3> _units;
  std::string _bannerPlacement;
  bool _bannerLoaded = false;
  bool _bannerWanted = false;
  bool _showing = false;
  AdFormat _showingFormat = AdFormat::Interstitial;
  float _shownFor = 0;
  bool _rewardGiven = false;
};

}  // namespace cf
