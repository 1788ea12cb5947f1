#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/core/engine.h"

namespace cf {

class Image;

// Advertising flow. No mediation SDK exists on our platforms, so with no ad
// unit configured (the shipped configuration) every format stays disabled:
// interstitial requests continue at once and rewarded requests answer false.
class AdsManager : public Component {
 public:
  enum class BooleanOverride { NoOverride = 0, True = 1, False = 2 };

  Ref<Image> iInterstitial;
  Ref<Image> iBanner;
  float delayInterstitialOverride = -1;
  BooleanOverride rewardedResetDelayOverride = BooleanOverride::NoOverride;

  int executionOrder() const override { return -10; }
  void Awake() override;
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
  void DisplayGDPR();

  bool rewardedVisible = false;
  bool interstitialVisible = false;
  bool initialised() const { return _isEnableInterstitial || _isEnableRewarded || _isEnableBanner; }

 private:
  std::function<void(bool)> aRewarded;
  std::function<void()> aInterstitial;
  bool _finishRewarded = false;
  float _delayInterstitial = 0;
  bool _isEnableRewarded = false, _isEnableInterstitial = false, _isEnableBanner = false;
  bool _bannerHide = true;
  bool _canDisplayInterstitial = false;
};

}  // namespace cf
