#pragma once
#include <string>

#include "engine/core/asset.h"

namespace cf {

// The publisher layer's configuration, a packaged asset ("NVConfig").
class NVConfig : public Asset {
 public:
  static inline const std::string RESOURCE = "NVConfig";

  // Advertising: an empty identifier leaves that format disabled.
  std::string interstitialAdUnit;
  std::string rewardedAdUnit;
  std::string bannerAdUnit;
  std::string biddingAppId;
  bool UseBanners = true;
  float InterstitialInterval = 20.0f;
  bool rewardedResetDelay = false;
  bool TransparentBannerBackground = false;
  bool verboseAdsLog = false;

  // Which settings switches exist.
  bool SoundEffect = true;
  bool SoundMusic = true;
  bool Vibration = true;

  std::string applicationId = "com.critterfield.game";
  // The game's own page, where a high rating sends the player (a fixed
  // address: the rating opens nothing else).
  std::string storePageUrl = "https://critterfield.example/";
  std::string privacyPolicyUrl = "https://critterfield.example/privacy";
  std::string appVersion = "0.1.0";
};

}  // namespace cf
