/*
 * Plays the part of an ad network on a clock of its own. Load and Initialize only record a
 * request; a later Update turns it into an event, so callers hear the answer after their call has
 * returned. A full-screen ad then goes through Show, the timed Update and Close, which raise
 * displayed, rewardReceived and hidden around one shared set of _showing fields, so a single such
 * ad is up at a time. The banner stays outside that path and appears as soon as it is both loaded
 * and wanted.
 */
#include "game/services/house_ad_network.h"

#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/services/i18n_manager.h"

namespace cf {

const char* ToString(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial: return "INTER";
    case AdFormat::Rewarded: return "REWARDED";
    case AdFormat::Banner: return "BANNER";
  }
  return "?";
}

namespace {
void SetShown(const Ref<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
}  // namespace

void HouseAdNetwork::Start() {
  Ref<HouseAdNetwork> self(this);
  auto close = [self] {
    if (self) self->Close();
  };
  if (interstitialClose) interstitialClose->onClick.AddListener(close);
  if (rewardedClose) rewardedClose->onClick.AddListener(close);
  if (banner)
    banner->onClick.AddListener([self] {
      if (self) self->Raise(self->events.clicked, AdFormat::Banner);
    });
}

void HouseAdNetwork::Initialize(const std::string&) { _initPending = true; }

void HouseAdNetwork::Load(AdFormat format, const std::string& adUnit) {
  const std::size_t i = Index(format);
  // The unit is stored even when the load is skipped, so a ready ad is reported and paid under the
  // latest identifier.
  _units[i] = adUnit;
  // A negative timer means idle. The banner never sets _ready, so calling Load for it again once
  // loaded starts a new timer, and a fill pays again.
  if (_ready[i] || _loading[i] >= 0) return;
  _loading[i] = LOAD_TIME;
}

void HouseAdNetwork::CreateBanner(const std::string& adUnit, const std::string& placement) {
  _bannerPlacement = placement;
  Load(AdFormat::Banner, adUnit);
}

void HouseAdNetwork::SetBannerShown(bool shown) {
  // The wish is kept so that Update can apply it when the banner finishes loading.
  _bannerWanted = shown;
  if (banner) banner->gameObject()->SetActive(shown && _bannerLoaded);
}

void HouseAdNetwork::Pay(AdFormat f, double revenue) {
  if (!events.revenuePaid) return;
  AdInfo info;
  info.format = f;
  info.adUnitIdentifier = _units[Index(f)];
  info.networkName = NETWORK_NAME;
  info.placement = f == AdFormat::Banner ? _bannerPlacement : "";
  info.revenue = revenue;
  events.revenuePaid(info);
}

void HouseAdNetwork::Show(AdFormat format) {
  const std::size_t i = Index(format);
  if (_showing || !_ready[i] || mode == Mode::FailToShow) {
    // A failed Show also uses up the loaded ad, so the caller must Load again; an ad already on
    // screen is left as it is.
    _ready[i] = false;
    Raise(events.displayFailed, format);
    return;
  }
  _ready[i] = false;
  _showing = true;
  _showingFormat = format;
  _shownFor = 0;
  _rewardGiven = false;
  SetShown(format == AdFormat::Rewarded ? rewardedPanel : interstitialPanel, true);
  Refresh();
  Raise(events.displayed, format);
  Pay(format, format == AdFormat::Rewarded ? REWARDED_REVENUE : INTERSTITIAL_REVENUE);
}

void HouseAdNetwork::Close() {
  if (!_showing) return;
  // The interstitial's close button is not there before its countdown ends.
  if (_showingFormat == AdFormat::Interstitial && _shownFor < INTERSTITIAL_CLOSE_AFTER) return;
  // Cleared before hidden is raised, so a handler can Show the next ad at once without being
  // refused as already showing.
  _showing = false;
  SetShown(interstitialPanel, false);
  SetShown(rewardedPanel, false);
  Raise(events.hidden, _showingFormat);
}

void HouseAdNetwork::Refresh() {
  if (!_showing) return;
  if (_showingFormat == AdFormat::Interstitial) {
    // Rounding up keeps the number at 1 until the time is over: after 0.5 s, 2.5 s are left and 3
    // is shown; at 3 s the text empties and the button appears.
    const float left = INTERSTITIAL_CLOSE_AFTER - _shownFor;
    if (interstitialClose) interstitialClose->gameObject()->SetActive(left <= 0);
    if (interstitialCountdown)
      interstitialCountdown->text =
          left > 0 ? Tr("ad_close_in") + " " + std::to_string(static_cast<int>(std::ceil(left))) : "";
    return;
  }
  const float left = REWARDED_LENGTH - _shownFor;
  if (rewardedCountdown)
    rewardedCountdown->text = _rewardGiven
                                  ? Tr("ad_reward_earned")
                                  : Tr("ad_reward_in") + " " + std::to_string(static_cast<int>(std::ceil(left)));
  if (rewardedCloseLabel) rewardedCloseLabel->text = _rewardGiven ? Tr("close") : Tr("ad_no_reward");
}

void HouseAdNetwork::ShowMediationDebugger() {
  CF_FAIL_NULL(debuggerPanel);
  debuggerPanel->SetActive(true);
  if (debuggerReport) debuggerReport->text = DebugReport();
}

void HouseAdNetwork::CloseMediationDebugger() {
  if (debuggerPanel) debuggerPanel->SetActive(false);
}

std::string HouseAdNetwork::DebugReport() const {
  static const char* kFormats[] = {"Interstitial", "Rewarded", "Banner"};
  static const char* kModes[] = {"fill", "no fill", "fail to show"};
  std::string r =
      std::string(NETWORK_NAME) + " network, " + kModes[static_cast<int>(mode)] + ", country " + countryCode() + "\n";
  for (std::size_t i = 0; i < _units.size(); ++i) {
    const bool loaded = i == Index(AdFormat::Banner) ? _bannerLoaded : _ready[i];
    r += std::string(kFormats[i]) + ": " + (_units[i].empty() ? "no ad unit" : _units[i]) + ", " +
         (_loading[i] >= 0 ? "loading"
          : loaded         ? "loaded"
                           : "not loaded") +
         "\n";
  }
  if (_showing) r += std::string("Showing: ") + kFormats[Index(_showingFormat)] + "\n";
  return r;
}

void HouseAdNetwork::Update() {
  const float dt = Time::unscaledDeltaTime();
  if (debuggerShown() && debuggerReport) debuggerReport->text = DebugReport();
  if (_initPending) {
    _initPending = false;
    if (events.initialized) events.initialized();
  }
  for (std::size_t i = 0; i < _loading.size(); ++i) {
    if (_loading[i] < 0) continue;
    _loading[i] -= dt;
    if (_loading[i] > 0) continue;
    // Freed before the events below, so a Load made from a handler starts a fresh timer that
    // nothing here overwrites.
    _loading[i] = -1;
    const AdFormat f = static_cast<AdFormat>(i);
    if (mode == Mode::NoFill) {
      Raise(events.loadFailed, f);
      continue;
    }
    if (f == AdFormat::Banner) {
      _bannerLoaded = true;
      SetBannerShown(_bannerWanted);
      Raise(events.loaded, f);
      Pay(f, BANNER_REVENUE);
      continue;
    }
    _ready[i] = true;
    Raise(events.loaded, f);
  }
  if (!_showing) return;
  _shownFor += dt;
  if (_showingFormat == AdFormat::Rewarded && !_rewardGiven && _shownFor >= REWARDED_LENGTH) {
    // Set before the event and before Refresh, so the reward is given once per showing and the
    // countdown never shows zero or less.
    _rewardGiven = true;
    if (events.rewardReceived) events.rewardReceived();
  }
  Refresh();
}

}  // namespace cf
