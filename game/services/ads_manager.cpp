#include "game/services/ads_manager.h"

#include "engine/ui/image.h"
#include "game/services/nv_manager.h"

namespace cf {

void AdsManager::Awake() {
  auto* nv = NVManager::instance.get();
  if (nv) nv->adsManager = Ref<AdsManager>(this);
  if (iBanner) iBanner->gameObject()->SetActive(false);
  if (iInterstitial) iInterstitial->gameObject()->SetActive(false);
  const NVConfig* cfg = nv ? nv->config.get() : nullptr;
  if (!cfg || (cfg->interstitialAdUnit.empty() && cfg->rewardedAdUnit.empty() && cfg->bannerAdUnit.empty())) {
    Debug::LogWarning("[Ads] not init");
    return;
  }
  // An ad unit is configured but this build carries no mediation SDK to serve it.
  Debug::LogWarning("[Ads] not init: no advertising SDK in this build");
}

void AdsManager::Update() {
  if (_delayInterstitial > 0) _delayInterstitial -= Time::unscaledDeltaTime();
}

float AdsManager::GetInterstitialDelay() const {
  if (delayInterstitialOverride >= 0) return delayInterstitialOverride;
  auto* nv = NVManager::instance.get();
  return nv && nv->config ? nv->config->InterstitialInterval : 20.0f;
}

bool AdsManager::ShowInterstitial(std::function<void()> action, float /*delay*/, bool force) {
  bool ready = false;  // nothing can be loaded without an SDK
  if (_canDisplayInterstitial && _isEnableInterstitial && (_delayInterstitial <= 0 || force) && ready) {
    aInterstitial = std::move(action);
    return true;
  }
  _canDisplayInterstitial = true;
  if (action) action();
  return false;
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
  aRewarded = action;
  if (_isEnableRewarded && IsRewardedAdReady()) {
    _finishRewarded = false;
    return true;
  }
  if (action) action(false);
  return false;
}

bool AdsManager::IsRewardedAdReady() const { return false; }

void AdsManager::HideBanner(bool hide) {
  if (!_isEnableBanner) {
    Debug::LogWarning("[Ads] not init");
    return;
  }
  _bannerHide = hide;
}

void AdsManager::DisplayGDPR() {
  auto* nv = NVManager::instance.get();
  std::string url = nv && nv->config ? nv->config->privacyPolicyUrl : "";
  Debug::Log("[Ads] open privacy policy " + url);
}

}  // namespace cf
