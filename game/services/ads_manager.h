#pragma once
#include <array>
#include <functional>
#include <map>
#include <string>

#include "engine/core/engine.h"
#include "game/services/ad_network.h"

namespace cf {

class Image;

// Advertising flow: interstitials between screens (paced), rewarded ads that
// pay out only when watched to the end, and a banner at the bottom. It drives
// an ad network (our stand-in for a mediation SDK, on the same object), freezes
// the game's time while a full-screen ad shows, and reports each paid
// impression to analytics. With no ad unit configured every format stays
// disabled: interstitial requests continue at once, rewarded ones answer false.
class AdsManager : public Component {
 public:
  enum class BooleanOverride { NoOverride = 0, True = 1, False = 2 };
  // Sent as "ad_platform" with every impression.
  static inline const char* AD_PLATFORM = "critterfield-house";
  static inline const char* BANNER_PLACEMENT = "MY_BANNER_PLACEMENT";
  // Impressions paying less are kept until their sum reaches it.
  static constexpr double MIN_REPORTED_REVENUE = 0.0001;
  static constexpr float RELOAD_DELAY = 2.0f;

  Ref<Image> iInterstitial;
  Ref<Image> iBanner;
  // The network the flow drives (a component that is an AdNetwork), set in the template.
  Ref<Component> networkComponent;
  float delayInterstitialOverride = -1;
  BooleanOverride rewardedResetDelayOverride = BooleanOverride::NoOverride;

  int executionOrder() const override { return -10; }
  // On creation: registers with the services root and starts the network
  // when some ad unit is configured.
  void Awake() override;
  // The interstitial pacing runs on real time.
  void Update() override;

  // Runs action when the interstitial closes, or at once when none shows.
  bool ShowInterstitial(std::function<void()> action, float delay, bool force);
  // action(true) when watched to the reward, action(false) otherwise.
  bool ShowRewarded(std::function<void(bool)> action);
  bool IsInterstitialOrRewardedVisible() const { return interstitialVisible || rewardedVisible; }
  bool IsRewardedAdReady() const;
  float GetInterstitialDelay() const;
  float delayInterstitial() const { return _delayInterstitial; }
  void HideBanner(bool hide);
  // The banner is set up (its ad unit configured) and not asked to hide.
  bool bannerEnabled() const { return _isEnableBanner; }
  bool bannerHidden() const { return _bannerHide; }
  // The privacy action of the settings panel.
  void DisplayGDPR();
  // The network's debugging screen (two quick taps on the settings' version).
  void ShowMediationDebugger();
  // Re-tints the banner background (transparent, opaque white).
  void SetBannerTransparencyOverride(BooleanOverride o);

  bool rewardedVisible = false;
  bool interstitialVisible = false;
  bool initialised() const { return _isEnableInterstitial || _isEnableRewarded || _isEnableBanner; }
  AdNetwork* network() const;
  // Full-screen ads displayed in this run, and banners loaded.
  int shown(AdFormat f) const { return _shown[static_cast<std::size_t>(f)]; }

 private:
  void OnInitialized();
  void SetUpBanner();
  void Connect(AdNetwork& n);
  void OnDisplayed(AdFormat f);
  void OnHidden(AdFormat f);
  void OnDisplayFailed(AdFormat f);
  void OnRevenuePaid(const AdInfo& info);
  void LoadLater(AdFormat f);
  bool RewardedResetRule() const;
  void TintBanner();
  Task ShowInterstitialAfter(float delay);
  Task LoadAfter(AdFormat f, float delay);
  std::string AdUnit(AdFormat f) const;

  std::function<void(bool)> aRewarded;
  std::function<void()> aInterstitial;
  bool _finishRewarded = false;
  float _delayInterstitial = 0;
  bool _isEnableRewarded = false, _isEnableInterstitial = false, _isEnableBanner = false;
  bool _bannerHide = true;
  bool _canDisplayInterstitial = false;
  float _onDisplayTimeScale = 1;
  BooleanOverride _bannerTransparencyOverride = BooleanOverride::NoOverride;
  std::map<std::string, double> _smallRevenues;
  std::array<int, 3> _shown{};
};

}  // namespace cf
