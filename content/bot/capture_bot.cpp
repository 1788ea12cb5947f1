// The bot's capture and its ads: it plays the timing game like a person (it
// sees the cursor coming and taps, with a reaction that is sometimes early or
// late), throws a berry when it has one, now and then watches an ad for a
// second chance, and sits through full-screen ads until they can be closed.
#include <cmath>

#include "content/bot/autoplay_bot.h"
#include "content/bot/bot_touch.h"
#include "content/session.h"
#include "engine/core/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "game/battle/battle_system.h"
#include "game/battle/launch_berry.h"
#include "game/battle/menu_capture.h"
#include "game/battle/wild_battle_zone.h"
#include "game/flow/game.h"
#include "game/flow/menus.h"
#include "game/monsters/capture_bar.h"
#include "game/services/ads_manager.h"
#include "game/services/house_ad_network.h"
#include "game/services/nv_manager.h"

namespace cf::content {

namespace {
// A thumb's reaction, in frames: it commits this long before it expects the
// cursor in the middle of the window, and lands off by up to kTapError.
constexpr int kReactionMin = 8, kReactionMax = 20;
constexpr int kTapError = 16;
// Second chances asked for in one capture at most, and how often.
constexpr int kMostSecondChances = 2;
constexpr int kSecondChanceOneIn = 3;

// Where the cursor will be after `frames` frames of bouncing.
float Predict(float v, int dir, float speed, int frames) {
  for (int i = 0; i < frames; ++i) {
    if (v >= 1)
      dir = -1;
    else if (v <= 0)
      dir = 1;
    v = std::fmin(1.0f, std::fmax(0.0f, v + speed * (1.0f / 60.0f) * static_cast<float>(dir)));
  }
  return v;
}

HouseAdNetwork* HouseAds() {
  NVManager* nv = NVManager::instance.get();
  AdsManager* ads = nv ? nv->adsManager.get() : nullptr;
  return ads ? dynamic_cast<HouseAdNetwork*>(ads->networkComponent.get()) : nullptr;
}
}  // namespace

bool AutoplayBot::WatchAd(GameSession& s) {
  HouseAdNetwork* house = HouseAds();
  if (!house || !house->showing()) return false;
  ReleaseStick(s);
  activity_ = "watching an ad";
  const bool rewarded = house->showingFormat() == AdFormat::Rewarded;
  // It sits a rewarded ad out to its reward; an interstitial until it can go.
  if (rewarded && !house->rewardEarned()) return true;
  Button* close = rewarded ? house->rewardedClose.get() : house->interstitialClose.get();
  if (close && TapIfShown(s, close->gameObject())) ++adsWatched_;
  return true;
}

bool AutoplayBot::Capture(GameSession& s) {
  Game* g = NVBehaviour::GAME.get();
  MenuCapture* menu = g && g->menuGame ? g->menuGame->menuCapture.get() : nullptr;
  BattleSystem* bs = BattleSystem::Instance();
  auto* zone = bs ? dynamic_cast<WildBattleZone*>(bs->battleZone.get()) : nullptr;
  if (!menu || !Shown(menu->gameObject()) || !zone) {
    captureSeen_ = false;
    return false;
  }
  if (!captureSeen_) {
    captureSeen_ = true;
    // A potion aim still held when the enemy fell would keep a finger down
    // through the capture, and the judging tap would never count.
    ReleaseAim(s);
    secondChances_ = 0;
    captureTapIn_ = -1;
  }
  activity_ = "capturing";
  // A committed tap lands when its time comes, whatever happens meanwhile.
  if (captureTapIn_ >= 0) {
    if (captureTapIn_-- == 0) {
      const Vector2 p{Screen::width() * rng_.Range(0.35f, 0.65f), Screen::height() * rng_.Range(0.5f, 0.62f)};
      s.InjectTouch(kCaptureFinger, TouchPhase::Began, p);
      s.InjectTouch(kCaptureFinger, TouchPhase::Ended, p);
      ++captureTaps_;
      cooldown_ = 10;
    }
    return true;
  }
  // A berry first: it opens the window to the whole bar.
  if (menu->butBaieCapture && TapIfShown(s, menu->butBaieCapture->gameObject())) return true;
  if (menu->butNoThank && Shown(menu->butNoThank->gameObject())) {
    const bool again = secondChances_ < kMostSecondChances && rng_.Range(0, kSecondChanceOneIn) == 0;
    if (again && menu->butReward && TapIfShown(s, menu->butReward->gameObject())) {
      ++secondChances_;
      return true;
    }
    TapIfShown(s, menu->butNoThank->gameObject());
    return true;
  }
  CaptureBar* bar = zone->captureBar();
  if (!zone->captureMode() || !bar || !bar->slider() || !bar->isMoving()) return true;
  // A widening window is worth the wait.
  if (LaunchBerry::Instance() && LaunchBerry::Instance()->isFlying()) return true;
  const int reaction = rng_.Range(kReactionMin, kReactionMax);
  const float ahead = Predict(bar->slider()->value(), bar->direction(), bar->speedSlider, reaction);
  if (std::abs(ahead - 0.5f) <= bar->speedSlider / 60.0f)
    captureTapIn_ = std::max(0, reaction + rng_.Range(-kTapError, kTapError + 1) - 1);
  return true;
}

}  // namespace cf::content
