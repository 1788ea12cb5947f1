#pragma once
// Our house ad network's content and which ads a run gets.
#include <memory>
#include <string>

#include "engine/core/component.h"

namespace cf {
class AdsManager;
class GameObject;
class NVConfig;
}  // namespace cf

namespace cf::content {

// Hides the banner while a full-screen menu is open (team and storage,
// register, badges, store, settings, a trade offer), whose own controls reach
// down to the bottom edge, and brings it back when the player returns to the
// map or a fight.
class BannerOffMenus : public Component {
 public:
  Ref<AdsManager> ads;
  static bool MenuOpen();
  void LateUpdate() override;

 private:
  bool _hiding = false;
};

// house: our own ads fill every request; none: no ad unit (ads off);
// nofill: nothing ever loads; fail: ads load but fail to show.
enum class AdsMode { House, None, NoFill, Fail };
// False for a name that is none of "house", "none", "nofill", "fail".
bool ParseAdsMode(const std::string& name, AdsMode* out);
const char* ToString(AdsMode m);
// The mode the current world's services root is built with (set at boot).
void SetAdsMode(AdsMode m);
AdsMode CurrentAdsMode();
// The shipped configuration for a mode: the house ad units unless none.
std::shared_ptr<NVConfig> ShippedConfig(AdsMode m);
// The house network beside the ads manager, with its panels and banner strip.
void AddHouseAds(GameObject& adsObject, AdsManager& ads);

}  // namespace cf::content
