#include "content/bot/autoplay_bot.h"

#include <cmath>

#include "content/session.h"
#include "engine/ui/ui.h"
#include "game/framework/game.h"
#include "game/framework/menu_home.h"
#include "game/framework/menu_start.h"
#include "engine/ui/button.h"
#include "game/framework/menus.h"
#include "game/services/nv_rate_popup.h"
#include "game/monsters/base_monster.h"
#include "game/monsters/monster.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf::content {

namespace {
constexpr int kTapFinger = 7;
constexpr int kStickFinger = 8;
}  // namespace

AutoplayBot::AutoplayBot(std::uint64_t seed) : rng_(seed ^ 0xb07b07ull) {}

bool AutoplayBot::TapIfShown(GameSession& s, const GameObject* go) {
  if (!go || !go->activeInHierarchy() || !ui::CanTap(s.world(), go)) return false;
  Vector2 p = ui::ScreenCenter(go);
  // A person's thumb is never pixel-exact.
  p += Vector2(rng_.Range(-6.0f, 6.0f), rng_.Range(-6.0f, 6.0f));
  s.InjectTouch(kTapFinger, TouchPhase::Began, p);
  s.InjectTouch(kTapFinger, TouchPhase::Ended, p);
  ++taps_;
  cooldown_ = 20;
  return true;
}

void AutoplayBot::ReleaseStick(GameSession& s) {
  if (!stickDown_) return;
  s.InjectTouch(kStickFinger, TouchPhase::Ended, stickOrigin_ + stickDir_ * 160.0f);
  stickDown_ = false;
}

void AutoplayBot::Walk(GameSession& s, Vector2 dir) {
  dir = dir.normalized();
  if (dir.sqrMagnitude() < 0.5f) {
    ReleaseStick(s);
    return;
  }
  if (!stickDown_) {
    // The thumb lands in the lower half of the screen, where the stick floats.
    stickOrigin_ = {Screen::width() * rng_.Range(0.35f, 0.65f), Screen::height() * rng_.Range(0.18f, 0.3f)};
    s.InjectTouch(kStickFinger, TouchPhase::Began, stickOrigin_);
    stickDown_ = true;
    stickFrames_ = 0;
    ++drags_;
  }
  stickDir_ = dir;
  ++stickFrames_;
  s.InjectTouch(kStickFinger, TouchPhase::Moved, stickOrigin_ + dir * 160.0f);
}

// Towards the nearest wild monster on screen when there is one, else wander.
Vector2 AutoplayBot::ChooseDirection(GameSession& s) {
  Player* p = NVBehaviour::PLAYER.get();
  Character* c = p ? p->character.get() : nullptr;
  if (!c) return {};
  Vector3 me = c->transform()->position();
  BaseMonster* best = nullptr;
  float bestD = 30.0f;
  for (BaseMonster* m : s.world().FindObjectsOfType<BaseMonster>()) {
    if (m->currentState() != BaseMonster::MonsterState::Wild || !m->isAlive()) continue;
    float d = Vector3::Distance(me, m->transform()->position());
    if (d < bestD) {
      bestD = d;
      best = m;
    }
  }
  if (best) {
    Vector3 to = best->transform()->position() - me;
    // The camera looks along +z from behind the avatar: up the screen is +z.
    return {to.x, to.z};
  }
  if (--wanderFrames_ <= 0) {
    float a = rng_.Range(0.0f, 2.0f * Mathf::PI);
    wanderDir_ = {std::cos(a), std::sin(a)};
    wanderFrames_ = rng_.Range(90, 240);
  }
  return wanderDir_;
}

void AutoplayBot::Step(GameSession& s) {
  if (cooldown_ > 0) {
    --cooldown_;
    if (stickDown_) s.InjectTouch(kStickFinger, TouchPhase::Stationary, stickOrigin_ + stickDir_ * 160.0f);
    return;
  }
  Game* g = NVBehaviour::GAME.get();
  Player* p = NVBehaviour::PLAYER.get();
  if (!g || !p) return;
  auto shown = [](const auto& ref) { return ref && ref->gameObject()->activeInHierarchy(); };

  if (g->ratePopup && shown(g->ratePopup)) {
    ReleaseStick(s);
    activity_ = "rating";
    for (auto it = g->ratePopup->_bStars.rbegin(); it != g->ratePopup->_bStars.rend(); ++it)
      if (it->button && TapIfShown(s, it->button->gameObject())) return;
    if (g->ratePopup->_bImprovementSubmit && TapIfShown(s, g->ratePopup->_bImprovementSubmit->gameObject())) return;
  }
  switch (g->state()) {
    case Game::States::Home: {
      activity_ = "home";
      MenuStart* start = g->menuHome ? g->menuHome->menuStart.get() : nullptr;
      if (start && start->gameObject()->activeInHierarchy() && p->dataMonster().empty()) {
        activity_ = "choosing a starter";
        int pick = rng_.Range(0, static_cast<int>(start->_listButtons.size()));
        if (pick < static_cast<int>(start->_listButtons.size()) && start->_listButtons[pick] &&
            TapIfShown(s, start->_listButtons[pick]->gameObject()))
          return;
      }
      if (g->menuHome && g->menuHome->bPlay && TapIfShown(s, g->menuHome->bPlay->gameObject())) activity_ = "play";
      return;
    }
    case Game::States::Playing: {
      if (shown(g->menuWin)) {
        ReleaseStick(s);
        activity_ = "won";
        TapIfShown(s, g->menuWin->bNext ? g->menuWin->bNext->gameObject() : nullptr);
        return;
      }
      if (shown(g->menuLose)) {
        ReleaseStick(s);
        activity_ = "lost";
        TapIfShown(s, g->menuLose->bRetry ? g->menuLose->bRetry->gameObject() : nullptr);
        return;
      }
      if (p->currentGameMode() == GameMode::Free) {
        activity_ = "exploring";
        Walk(s, ChooseDirection(s));
        // Lift the thumb now and then, as people do.
        if (stickFrames_ > 240) ReleaseStick(s);
      } else {
        activity_ = "fighting";
        ReleaseStick(s);
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace cf::content
