#pragma once
#include <functional>
#include <string>

namespace cf {

enum class AdFormat { Interstitial = 0, Rewarded = 1, Banner = 2 };
const char* ToString(AdFormat f);

// One paid impression, as a network reports it.
struct AdInfo {
  AdFormat format = AdFormat::Interstitial;
  std::string adUnitIdentifier;
  std::string networkName;
  std::string placement;
  double revenue = 0;
};

// What the advertising flow needs of a mediation SDK: initialise, load and
// show the three formats, and report what happened through the events below.
// Events arrive on the main thread, a displayed event before the hidden
// event of the same ad. The game ships one network of its own (HouseAdNetwork).
class AdNetwork {
 public:
  struct Events {
    std::function<void()> initialized;
    std::function<void(AdFormat)> loaded, loadFailed, displayed, displayFailed, hidden, clicked;
    std::function<void()> rewardReceived;
    std::function<void(const AdInfo&)> revenuePaid;
  };

  virtual ~AdNetwork() = default;
  Events events;

  // Reports `initialized` (on a later frame at the earliest).
  virtual void Initialize(const std::string& userId) = 0;
  virtual std::string countryCode() const = 0;
  // The user lives under the data-protection consent rules.
  virtual bool consentRegion() const { return false; }
  virtual void ShowConsentDialog() {}

  virtual void Load(AdFormat format, const std::string& adUnit) = 0;
  virtual bool IsReady(AdFormat format) const = 0;
  virtual void Show(AdFormat format) = 0;
  virtual void CreateBanner(const std::string& adUnit, const std::string& placement) = 0;
  virtual void SetBannerShown(bool shown) = 0;
  // The network's own debugging screen (its ad units and what is loaded), for
  // developers on a device; a network without one ignores it.
  virtual void ShowMediationDebugger() {}
};

}  // namespace cf
