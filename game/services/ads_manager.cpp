/*
 * Runs the game's ad requests against a network component and turns the network's events back into
 * answers for the callers. Awake connects the events and starts the network, whose initialized
 * event enables each configured format and requests the first ads. A show request stores the
 * caller's continuation, and the hidden or display-failed event takes it out and runs it, so the
 * game goes on either way. A displayed full-screen ad freezes game time until its hidden event
 * restores it and loads the next ad. Small payments are summed and stored until they are large
 * enough to report.
 */
#include "game/services/ads_manager.h"

#include "engine/ui/image.h"
#include "game/framework/a_data_manager.h"
#include "game/services/analytics_manager.h"
#include "game/services/nv_data_manager.h"
#include "game/services/nv_manager.h"
#include "game/services/sound_manager.h"

namespace cf {

namespace {
NVManager* Root() { return NVManager::instance.get(); }
const NVConfig* Config() {
  NVManager* nv = Root();
  return nv ? nv->config.get() : nullptr;
}
AnalyticsManager* Analytics() {
  NVManager* nv = Root();
  return nv ? nv->analyticsManager.get() : nullptr;
}
void Report(const std::string& name) {
  if (AnalyticsManager* a = Analytics()) a->LogEvent(name);
}
// Each show request that pauses the music is matched by an unpause in OnHidden or OnDisplayFailed.
void Music(bool play) {
  NVManager* nv = Root();
  SoundManager* s = nv ? nv->soundManager.get() : nullptr;
  CF_FAIL_NULL(s);
  if (play)
    s->UnPauseMusic();
  else
    s->PauseMusic();
}
std::string Lower(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::Banner: return "banner";
  }
  return "";
}
}  // namespace

// The reference is typed as a plain component, so the interface is found by a cast. The result is
// null when the component is unset or is not an AdNetwork, and callers must check for that.
AdNetwork* AdsManager::network() const { return dynamic_cast<AdNetwork*>(networkComponent.get()); }

// An empty result means the format is not configured, and callers use that to leave it disabled.
std::string AdsManager::AdUnit(AdFormat f) const {
  const NVConfig* cfg = Config();
  CF_FAIL_NULL(cfg, "");
  switch (f) {
    case AdFormat::Interstitial: return cfg->interstitialAdUnit;
    case AdFormat::Rewarded: return cfg->rewardedAdUnit;
    case AdFormat::Banner: return cfg->bannerAdUnit;
  }
  return "";
}

void AdsManager::Awake() {
  if (NVManager* nv = Root()) nv->adsManager = Ref<AdsManager>(this);
  if (iBanner) iBanner->gameObject()->SetActive(false);
  if (iInterstitial) iInterstitial->gameObject()->SetActive(false);
  if (AdUnit(AdFormat::Interstitial).empty() && AdUnit(AdFormat::Rewarded).empty() &&
      AdUnit(AdFormat::Banner).empty()) {
    Debug::LogWarning("[Ads] not init");
    return;
  }
  AdNetwork* n = network();
  if (!n) {
    Debug::LogWarning("[Ads] not init: no ad network in this build");
    return;
  }
  // The handlers go in before Initialize, so no event can arrive while they are still unset.
  Connect(*n);
  n->Initialize(ADataManager::GetString(SaveKey::DEVICE_KEY, "local"));
}

void AdsManager::Connect(AdNetwork& n) {
  Ref<AdsManager> self(this);
  // Wraps a handler so that it looks up the manager through the reference on every event. An event
  // that arrives once the manager is gone is dropped instead of touching a dead object.
  auto on = [self](auto fn) {
    return [self, fn](auto... args) {
      if (AdsManager* m = self.get()) fn(*m, args...);
    };
  };
  n.events.initialized = on([](AdsManager& m) { m.OnInitialized(); });
  n.events.displayed = on([](AdsManager& m, AdFormat f) { m.OnDisplayed(f); });
  n.events.hidden = on([](AdsManager& m, AdFormat f) { m.OnHidden(f); });
  n.events.loadFailed = on([](AdsManager& m, AdFormat f) { m.LoadLater(f); });
  n.events.displayFailed = on([](AdsManager& m, AdFormat f) { m.OnDisplayFailed(f); });
  n.events.clicked = on([](AdsManager&, AdFormat f) { Report(Lower(f) + "_click"); });
  n.events.loaded = on([](AdsManager&, AdFormat f) {
    if (f == AdFormat::Banner) Report("banner_loaded");
  });
  // Only noted here. The caller gets its answer when the ad closes, in OnHidden.
  n.events.rewardReceived = on([](AdsManager& m) { m._finishRewarded = true; });
  n.events.revenuePaid = on([](AdsManager& m, const AdInfo& info) { m.OnRevenuePaid(info); });
}

void AdsManager::OnInitialized() {
  AdNetwork* n = network();
  CF_FAIL_NULL(n);
  // Sums held back in earlier runs are loaded before new payments are added to them.
  if (NVManager* nv = Root(); nv && nv->dataManager) _smallRevenues = nv->dataManager->LoadSmallRevenues();
  const NVConfig* cfg = Config();
  if (cfg && cfg->UseBanners) SetUpBanner();
  if (!AdUnit(AdFormat::Interstitial).empty()) {
    _isEnableInterstitial = true;
    // Pacing starts with a full interval, so an unforced interstitial has to wait that long after
    // initialisation.
    _delayInterstitial = GetInterstitialDelay();
    n->Load(AdFormat::Interstitial, AdUnit(AdFormat::Interstitial));
  }
  if (!AdUnit(AdFormat::Rewarded).empty()) {
    _isEnableRewarded = true;
    n->Load(AdFormat::Rewarded, AdUnit(AdFormat::Rewarded));
  }
}

void AdsManager::SetUpBanner() {
  TintBanner();
  if (AdUnit(AdFormat::Banner).empty()) return;
  _isEnableBanner = true;
  // The network was already checked by OnInitialized, the only caller.
  network()->CreateBanner(AdUnit(AdFormat::Banner), BANNER_PLACEMENT);
  // Must follow the enabling above, because HideBanner refuses to act while the banner is
  // disabled.
  HideBanner(false);
}

void AdsManager::TintBanner() {
  CF_FAIL_NULL(iBanner);
  const NVConfig* cfg = Config();
  const bool configured = cfg && cfg->TransparentBannerBackground;
  // An override of True or False beats the configuration in both directions, and NoOverride leaves
  // the choice to the configuration.
  const bool clear = _bannerTransparencyOverride == BooleanOverride::True ||
                     (configured && _bannerTransparencyOverride != BooleanOverride::False);
  iBanner->color = clear ? Color(0, 0, 0, 0) : Color::white();
}

void AdsManager::SetBannerTransparencyOverride(BooleanOverride o) {
  _bannerTransparencyOverride = o;
  TintBanner();
}

void AdsManager::Update() {
  // Unscaled time is needed because OnDisplayed sets the time scale to 0, which would stop a
  // scaled countdown.
  if (_delayInterstitial > 0) _delayInterstitial -= Time::unscaledDeltaTime();
}

float AdsManager::GetInterstitialDelay() const {
  // Zero is a valid override and means no pacing. Only a negative value falls through to the
  // configuration, or to 20 seconds without one.
  if (delayInterstitialOverride >= 0) return delayInterstitialOverride;
  const NVConfig* cfg = Config();
  return cfg ? cfg->InterstitialInterval : 20.0f;
}

bool AdsManager::ShowInterstitial(std::function<void()> action, float delay, bool force) {
  AdNetwork* n = network();
  // A full-screen ad already up cannot take a second one over it.
  const bool may = _canDisplayInterstitial && _isEnableInterstitial && (_delayInterstitial <= 0 || force) && n &&
                   n->IsReady(AdFormat::Interstitial) && !IsInterstitialOrRewardedVisible();
  if (!may) {
    // The flag starts out false, so the first request of a run continues without an ad, even when
    // forced, and opens the way for later ones.
    _canDisplayInterstitial = true;
    if (action) action();
    return false;
  }
  // A negative delay shows the ad at once without the cover image, zero shows both at once, and
  // 0.5 shows the cover and then the ad half a second later.
  if (delay >= 0 && iInterstitial) iInterstitial->gameObject()->SetActive(true);
  Music(false);
  // Held until OnHidden or OnDisplayFailed runs it, so a return value of true means the action is
  // still to come.
  aInterstitial = std::move(action);
  if (delay <= 0)
    n->Show(AdFormat::Interstitial);
  else
    StartCoroutine(ShowInterstitialAfter(delay));
  return true;
}

Task AdsManager::ShowInterstitialAfter(float delay) {
  co_await WaitForSeconds{delay};
  if (AdNetwork* n = network()) n->Show(AdFormat::Interstitial);
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
  aRewarded = action;
  AdNetwork* n = network();
  if (_isEnableRewarded && n && IsRewardedAdReady() && !IsInterstitialOrRewardedVisible()) {
    Music(false);
    // Cleared for each showing, so a reward earned from an earlier ad cannot pay out for this one.
    _finishRewarded = false;
    n->Show(AdFormat::Rewarded);
    return true;
  }
  if (action) action(false);
  return false;
}

bool AdsManager::IsRewardedAdReady() const {
  AdNetwork* n = network();
  return _isEnableRewarded && n && n->IsReady(AdFormat::Rewarded);
}

void AdsManager::OnDisplayed(AdFormat f) {
  if (f == AdFormat::Banner) return;
  (f == AdFormat::Rewarded ? rewardedVisible : interstitialVisible) = true;
  // The current scale is saved before it is zeroed, so a game that was already slowed or paused
  // returns to that same speed.
  _onDisplayTimeScale = Time::timeScale();
  Time::SetTimeScale(0);
  Report(Lower(f) + "_view");
  if (NVManager* nv = Root(); nv && nv->dataManager) {
    if (f == AdFormat::Rewarded)
      nv->dataManager->IncrementRewardedsNb();
    else
      nv->dataManager->IncrementInterstitialsNb();
  }
  ++_shown[static_cast<std::size_t>(f)];
}

// When the configuration turns the rule on, only an override of False stops it. When it is off,
// only an override of True enables it.
bool AdsManager::RewardedResetRule() const {
  const NVConfig* cfg = Config();
  if (cfg && cfg->rewardedResetDelay) return rewardedResetDelayOverride != BooleanOverride::False;
  return rewardedResetDelayOverride == BooleanOverride::True;
}

void AdsManager::OnHidden(AdFormat f) {
  AdNetwork* n = network();
  if (f == AdFormat::Interstitial) {
    // Visibility, time and music are restored before the continuation runs, so it finds a running
    // game and may itself request an ad.
    interstitialVisible = false;
    Time::SetTimeScale(_onDisplayTimeScale);
    if (n) n->Load(f, AdUnit(f));
    Music(true);
    if (iInterstitial) iInterstitial->gameObject()->SetActive(false);
    // Taken before it runs: the continuation may ask for the next ad.
    std::function<void()> next = std::move(aInterstitial);
    aInterstitial = nullptr;
    if (next) next();
    // Set after the continuation, so the full interval counts from here whatever the continuation
    // did.
    _delayInterstitial = GetInterstitialDelay();
  } else if (f == AdFormat::Rewarded) {
    rewardedVisible = false;
    Time::SetTimeScale(_onDisplayTimeScale);
    if (n) n->Load(f, AdUnit(f));
    Music(true);
    std::function<void(bool)> answer = std::move(aRewarded);
    aRewarded = nullptr;
    // Copied before the answer runs, because the answer may call ShowRewarded again, which clears
    // the flag.
    const bool earned = _finishRewarded;
    if (answer) answer(earned);
    // A rewarded ad watched to its reward can also postpone the next interstitial. One closed
    // early leaves the countdown as it was.
    if (earned && RewardedResetRule()) _delayInterstitial = GetInterstitialDelay();
  }
}

// Loaded again at once. The request still gets its answer: a caller waiting
// for it (a capture's second chance, the win screen's next) would otherwise
// be left with nothing to press.
void AdsManager::OnDisplayFailed(AdFormat f) {
  if (f == AdFormat::Banner) return;
  if (AdNetwork* net = network()) net->Load(f, AdUnit(f));
  Music(true);
  if (f == AdFormat::Interstitial) {
    if (iInterstitial) iInterstitial->gameObject()->SetActive(false);
    std::function<void()> next = std::move(aInterstitial);
    aInterstitial = nullptr;
    if (next) next();
    return;
  }
  std::function<void(bool)> answer = std::move(aRewarded);
  aRewarded = nullptr;
  // The answer is false even though the player did nothing wrong, since no reward was received.
  if (answer) answer(false);
}

void AdsManager::LoadLater(AdFormat f) {
  if (f == AdFormat::Banner) return;
  // A failed load is tried again after RELOAD_DELAY, and each further failure comes back here, so
  // attempts go on at that pace until one succeeds.
  StartCoroutine(LoadAfter(f, RELOAD_DELAY));
}

Task AdsManager::LoadAfter(AdFormat f, float delay) {
  co_await WaitForSeconds{delay};
  if (AdNetwork* n = network()) n->Load(f, AdUnit(f));
}

void AdsManager::OnRevenuePaid(const AdInfo& info) {
  // Banners are counted here because OnDisplayed returns early for them.
  if (info.format == AdFormat::Banner) ++_shown[static_cast<std::size_t>(AdFormat::Banner)];
  AdNetwork* n = network();
  // Sums are kept apart by format, network and country, so a reported amount never mixes them.
  const std::string key = std::string(ToString(info.format)) + info.networkName + (n ? n->countryCode() : "");
  double revenue = info.revenue;
  NVDataManager* store = Root() ? Root()->dataManager.get() : nullptr;
  // Captures revenue by reference, so it stores the sum as it stands when called, including any
  // earlier amount added below.
  auto keep = [&] {
    _smallRevenues[key] = revenue;
    if (store) store->SaveSmallRevenues(_smallRevenues);
  };
  if (auto it = _smallRevenues.find(key); it != _smallRevenues.end()) {
    // With 0.00004 held, a payment of 0.00003 makes 0.00007, which is below 0.0001 and is stored
    // again. A further 0.00005 makes 0.00012, so the entry is erased and the whole sum is reported
    // as one impression.
    revenue += it->second;
    if (revenue < MIN_REPORTED_REVENUE) return keep();
    _smallRevenues.erase(it);
  } else if (revenue < MIN_REPORTED_REVENUE) {
    return keep();
  }
  if (AnalyticsManager* a = Analytics()) {
    Json p = Json::object();
    p["ad_platform"] = AD_PLATFORM;
    p["ad_source"] = info.networkName;
    p["ad_unit_name"] = info.adUnitIdentifier;
    p["ad_format"] = ToString(info.format);
    p["value"] = revenue;
    p["currency"] = "USD";
    a->LogEvent("ad_impression", std::move(p));
  }
  // Saves the map without the erased entry, so a restart does not count the reported sum again.
  if (store) store->SaveSmallRevenues(_smallRevenues);
}

void AdsManager::HideBanner(bool hide) {
  AdNetwork* n = network();
  if (!_isEnableBanner || !n) {
    Debug::LogWarning("[Ads] not init");
    return;
  }
  // Recorded only past the check above, so a request made before the banner is set up leaves no
  // trace.
  _bannerHide = hide;
  n->SetBannerShown(!hide);
  if (iBanner) iBanner->gameObject()->SetActive(!hide);
}

void AdsManager::ShowMediationDebugger() {
  AdNetwork* n = network();
  CF_FAIL_NULL(n);
  n->ShowMediationDebugger();
}

void AdsManager::DisplayGDPR() {
  AdNetwork* n = network();
  // Players under the consent rules get the network's dialog, and all others get the configured
  // privacy page.
  if (n && n->consentRegion()) {
    n->ShowConsentDialog();
    return;
  }
  const NVConfig* cfg = Config();
  const std::string url = cfg ? cfg->privacyPolicyUrl : "";
  if (url.empty()) {
    Debug::LogWarning("[Ads] no privacy page configured");
    return;
  }
  Debug::Log("[Ads] privacy policy: " + url);
  Application::OpenURL(url);
}

}  // namespace cf
