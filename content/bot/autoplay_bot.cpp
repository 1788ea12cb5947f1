#include "content/bot/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "content/bot/bot_touch.h"
#include "content/session.h"
#include "engine/nav/nav_mesh.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"
#include "game/battle/combat_character.h"
#include "game/battle/enemy_trainer.h"
#include "game/framework/data_manager.h"
#include "game/framework/badge_data_manager.h"
#include "game/items/check_badge.h"
#include "game/battle/menu_battle.h"
#include "game/flow/game.h"
#include "game/flow/menu_home.h"
#include "game/flow/menu_start.h"
#include "game/flow/menus.h"
#include "game/framework/nv_scene_manager.h"
#include "game/monsters/base_monster.h"
#include "game/monsters/monster.h"
#include "game/services/nv_rate_popup.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "game/world/portail.h"
#include "game/world/scene_transition.h"
#include "engine/physics/collider.h"

// Everything below reads the game (what a player sees) and answers with
// touches through the session; nothing here changes the game directly.
namespace cf::content {

namespace {
constexpr float kStickReach = 160.0f;
constexpr const char* kSearching = "searching for wild monsters";
// The potion aim moves this far per reference pixel of drag (CombatCharacter).
constexpr float kAimUnitsPerRefPixel = CombatCharacter::AIM_PER_REF_PIXEL;
// After a potion button the thumb goes straight on to aim: a short pause, not a tap's usual one.
constexpr int kPotionPressPauseFrames = 3;
// A calm fight gets its one boost at a random moment: a chance of one in this many each frame.
constexpr int kBoostOneFrameIn = 90;
// Frames a press may take to arm the thrower before the bot stops waiting for it.
constexpr int kArmWaitFrames = 30;
// The aim finger lands this share of the screen width off the centre, away
// from the way it will drag, so the drag has room.
constexpr float kAimLeanOfWidth = 0.3f;
// An aim that has not got there in this many frames is let go anyway.
constexpr int kMostAimFrames = 150;
// A finger's pace: the most a drag moves in one frame.
constexpr float kMostDragPixelsPerFrame = 40.0f;
// A move shorter than half a pixel (squared here) may not count as a drag;
// the finger wobbles by a pixel instead.
constexpr float kLeastDragStep2 = 0.25f;
constexpr float kWobblePixels = 1.0f;
// Fingers stay this far inside the screen's edges.
constexpr float kScreenEdgeMargin = 1.0f;

Vector2 Flat(Vector3 v) { return {v.x, v.z}; }

// The living team monster hurt most, below the low-health share; none if none is.
Monster* MostHurt(Character& c) {
  Monster* hurt = nullptr;
  float worst = AutoplayBot::kLowHealth;
  for (auto& ref : c.allyMonster()) {
    Monster* m = ref.get();
    if (!m || !m->isAlive() || m->maxPv() <= 0) continue;
    float share = m->pv() / m->maxPv();
    if (share < worst) {
      worst = share;
      hurt = m;
    }
  }
  return hurt;
}

// The first living monster of the team, the one nearest the trouble.
Monster* FrontMonster(Character& c) {
  Monster* front = nullptr;
  for (auto& ref : c.allyMonster())
    if (Monster* m = ref.get(); m && m->isAlive()) front = front ? front : m;
  return front;
}
}  // namespace

AutoplayBot::AutoplayBot(std::uint64_t seed, BotStyle style)
    : rng_(seed ^ 0xb07b07ull), style_(std::move(style)), collection_(seed) {}

void AutoplayBot::ReleaseAim(GameSession& s) {
  if (aim_ == Aim::Dragging) s.InjectTouch(kAimFinger, TouchPhase::Ended, aimFinger_);
  aim_ = Aim::None;
}

bool AutoplayBot::TapIfShown(GameSession& s, const GameObject* go) {
  if (!Shown(go) || !ui::CanTap(s.world(), go)) return false;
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
  s.InjectTouch(kStickFinger, TouchPhase::Ended, stickOrigin_ + stickDir_ * kStickReach);
  stickDown_ = false;
}

void AutoplayBot::Walk(GameSession& s, Vector2 dir) {
  if (dir.sqrMagnitude() < 1e-6f) {
    ReleaseStick(s);
    return;
  }
  dir = dir.normalized();
  if (!stickDown_) {
    // The thumb lands in the lower part of the screen, where the stick floats.
    stickOrigin_ = {Screen::width() * rng_.Range(0.35f, 0.65f), Screen::height() * rng_.Range(0.18f, 0.3f)};
    s.InjectTouch(kStickFinger, TouchPhase::Began, stickOrigin_);
    stickDown_ = true;
    stickFrames_ = 0;
    ++drags_;
  }
  stickDir_ = dir;
  ++stickFrames_;
  // Screen right is world +x and screen up world +z (Character::MoveAndRotate).
  s.InjectTouch(kStickFinger, TouchPhase::Moved, stickOrigin_ + dir * kStickReach);
}

Vector2 AutoplayBot::SteerTo(Vector3 from, Vector3 to) {
  NavMeshPath path;
  if (NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path) && path.corners.size() >= 2) {
    // The first corner far enough to give a heading.
    for (std::size_t i = 1; i < path.corners.size(); ++i) {
      Vector2 d = Flat(path.corners[i] - from);
      if (d.sqrMagnitude() > 0.04f) return d;
    }
  }
  return Flat(to - from);
}

void AutoplayBot::NewMap(const std::string& name, long frame) {
  if (!map_.empty()) ++mapChanges_;
  previousMap_ = map_;
  map_ = name;
  lossesOnMap_ = 0;
  retreating_ = false;
  mapSince_ = frame;
  winsOnMap_ = 0;
  topWildLevel_ = 0;
  bestGoalDistance_ = 1e9f;
  framesWithoutProgress_ = 0;
}

// Where to go: back to an easier map after a run of losses, on through the
// portal once strong enough here, else the nearest wild monster in sight.
void AutoplayBot::ChooseGoal(GameSession& s, Vector3 me) {
  Player* p = NVBehaviour::PLAYER.get();
  goal_.reset();
  auto nearest = [&](const std::vector<std::pair<GameObject*, bool>>& places, float within) {
    float best = within;
    for (const auto& [go, ok] : places) {
      float d = Vector3::Distance(me, go->transform()->position());
      if (ok && d < best) {
        best = d;
        goal_ = Ref<GameObject>(go);
      }
    }
    return static_cast<bool>(goal_);
  };
  const float onMap = static_cast<float>(s.frames() - mapSince_) / 60.0f;
  int topLevel = 0;
  for (const auto& d : p->dataMonster()) topLevel = std::max(topLevel, d.monsterLvl);
  std::vector<std::pair<GameObject*, bool>> wild, newSpecies;
  for (BaseMonster* m : s.world().FindObjectsOfType<BaseMonster>()) {
    if (m->currentState() != BaseMonster::MonsterState::Wild) continue;
    topWildLevel_ = std::max(topWildLevel_, m->lvl());
    wild.push_back({m->gameObject(), m->isAlive()});
    bool owned = false;
    for (const auto& d : p->dataMonster()) owned = owned || d.monsterID == m->id();
    newSpecies.push_back({m->gameObject(), m->isAlive() && !owned});
  }
  if (!retreating_ && lossesOnMap_ >= winsOnMap_ + kLossesToRetreat && !previousMap_.empty()) {
    retreating_ = true;
    fledAtLevel_[map_] = topLevel;
    ++retreats_;
  }
  if (retreating_) {
    // Back through the passage it came by (a wired one: it has a trigger).
    std::vector<std::pair<GameObject*, bool>> ways;
    for (SceneTransition* t : s.world().FindObjectsOfType<SceneTransition>())
      ways.push_back({t->gameObject(), t->transitionScene == previousMap_ && t->GetComponent<Collider>()});
    if (nearest(ways, 1e9f)) {
      goalActivity_ = "retreating to " + previousMap_;
      return;
    }
  }
  bool badgeToWin = false;
  if (ChooseTrainer(s, me, topLevel, badgeToWin)) return;
  // A standing gate blocks the way on; a champion's badge is won before leaving.
  const bool gateStands = !s.world().FindObjectsOfType<CheckBadge>().empty();
  const bool ready = ((winsOnMap_ >= kWinsPerMap && topLevel >= topWildLevel_ + kLevelMargin && topWildLevel_ > 0) ||
                      (onMap > kMostSecondsPerMap && lossesOnMap_ <= winsOnMap_)) &&
                     !badgeToWin && !gateStands;
  if (ready) {
    std::vector<std::pair<GameObject*, bool>> ways;
    for (Portail* portal : s.world().FindObjectsOfType<Portail>()) {
      auto fled = fledAtLevel_.find(portal->scene);
      bool strongEnough = fled == fledAtLevel_.end() || topLevel >= fled->second + kLevelsToComeBack;
      ways.push_back({portal->gameObject(), strongEnough});
    }
    if (nearest(ways, 1e9f)) {
      goalActivity_ = "heading for the portal";
      return;
    }
  }
  // A species it does not own yet can be caught: worth the walk first.
  if (nearest(newSpecies, kSightRange)) {
    goalActivity_ = "hunting a new species";
    return;
  }
  if (nearest(wild, kSightRange)) {
    goalActivity_ = "hunting";
    return;
  }
  // The search goes on until something comes into sight.
  if (framesWandering_ > kMostWanderFrames && nearest(wild, 1e9f)) goalActivity_ = kSearching;
}

// Trainers it is strong enough for, and the map's champion while its badge
// is still to win (badgeToWin tells the caller not to leave before).
bool AutoplayBot::ChooseTrainer(GameSession& s, Vector3 me, int topLevel, bool& badgeToWin) {
  DataManager* dm = NVBehaviour::DATAMANAGER.get();
  // Both come from the store: read when a trainer stands to be beaten, and
  // again only once the store has taken a write.
  std::optional<int> held, loopBonus;
  float best = 1e9f;
  for (EnemyTrainer* t : s.world().FindObjectsOfType<EnemyTrainer>()) {
    if (t->looser()) continue;
    if (!held) {
      const void* from = dm && dm->badgeDataManager ? static_cast<const void*>(dm->badgeDataManager.get()) : dm;
      if (!storeReads_.Kept() || from != readsFrom_) {
        badgesHeld_ = dm && dm->badgeDataManager ? dm->badgeDataManager->GetNbBadges() : 0;
        loopBonus_ = dm ? 90 * dm->GetLoopNumber() : 0;
        readsFrom_ = from;
      }
      held = badgesHeld_;
      loopBonus = loopBonus_;
    }
    const bool wantsBadge = t->arenaChampion && t->badge > *held;
    badgeToWin = badgeToWin || wantsBadge;
    if (t->arenaChampion && !wantsBadge) continue;
    int strongest = 0;
    for (const auto& d : t->monsters) strongest = std::max(strongest, d.monsterLvl + *loopBonus);
    const int margin = (t->arenaChampion ? kChampionMargin : kTrainerMargin) + static_cast<int>(t->monsters.size()) - 1;
    if (topLevel < strongest + margin) continue;
    const float d = Vector3::Distance(me, t->transform()->position());
    if (d < best) {
      best = d;
      goal_ = Ref<GameObject>(t->gameObject());
      goalActivity_ = t->arenaChampion ? "challenging the champion" : "challenging a trainer";
    }
  }
  return static_cast<bool>(goal_);
}

void AutoplayBot::Explore(GameSession& s) {
  Player* p = NVBehaviour::PLAYER.get();
  Character* c = p ? p->character.get() : nullptr;
  if (!c) return;
  const Vector3 me = c->transform()->position();

  // A stuck walk (a tree, a fence, a corner) gets a few seconds of wandering.
  if (unstickFrames_ > 0) {
    --unstickFrames_;
    activity_ = "getting unstuck";
    Walk(s, wanderDir_);
    return;
  }
  // A person looks around a few times a second, not every frame.
  if (--lookFrames_ <= 0 || !goal_) {
    lookFrames_ = kLookEveryFrames;
    Ref<GameObject> before = goal_;
    ChooseGoal(s, me);
    if (goal_.get() != before.get()) {
      bestGoalDistance_ = 1e9f;
      framesWithoutProgress_ = 0;
    }
  }
  framesWandering_ = goal_ && goalActivity_ != kSearching ? 0 : framesWandering_ + 1;
  if (!goal_) {
    activity_ = "wandering";
    if (--wanderFrames_ <= 0) {
      float a = rng_.Range(0.0f, 2.0f * Mathf::PI);
      wanderDir_ = {std::cos(a), std::sin(a)};
      wanderFrames_ = rng_.Range(90, 240);
    }
    Walk(s, wanderDir_);
    return;
  }
  activity_ = goalActivity_;
  const Vector3 goal = goal_->transform()->position();
  float d = Vector3::Distance(me, goal);
  if (d < bestGoalDistance_ - 0.25f) {
    bestGoalDistance_ = d;
    framesWithoutProgress_ = 0;
  } else if (++framesWithoutProgress_ > 180) {
    float a = rng_.Range(0.0f, 2.0f * Mathf::PI);
    wanderDir_ = {std::cos(a), std::sin(a)};
    unstickFrames_ = rng_.Range(40, 120);
    framesWithoutProgress_ = 0;
    bestGoalDistance_ = 1e9f;
  }
  Walk(s, SteerTo(me, goal));
  // Lift the thumb now and then, as people do.
  if (stickFrames_ > 240) ReleaseStick(s);
}

void AutoplayBot::Fight(GameSession& s) {
  Game* g = NVBehaviour::GAME.get();
  Player* p = NVBehaviour::PLAYER.get();
  Character* c = p ? p->character.get() : nullptr;
  MenuBattle* menu = g && g->menuGame ? g->menuGame->menuBattle.get() : nullptr;
  auto* thrower = c ? c->GetComponent<CombatCharacter>() : nullptr;
  if (!c || !menu || !thrower) return;
  if (!inFight_) {
    inFight_ = true;
    boostedThisFight_ = false;
    ReleaseAim(s);
  }
  switch (aim_) {
    case Aim::None: ChooseThrow(s, *c, *menu); return;
    case Aim::Armed: PressAim(s, *thrower); return;
    case Aim::Dragging: DragAim(s, *thrower); return;
  }
}

// Whoever is hurt most, if hurt enough, gets a heal; else one boost per
// fight for the team monster nearest the trouble.
void AutoplayBot::ChooseThrow(GameSession& s, Character& c, MenuBattle& menu) {
  Monster* hurt = MostHurt(c);
  // A person needs a moment to see it and move a thumb.
  if (hurt && ++noticing_ <= style_.reactionFrames) {
    activity_ = "noticing";
    return;
  }
  if (!hurt) noticing_ = 0;
  if (hurt && TapIfShown(s, menu.bHeal ? menu.bHeal->gameObject() : nullptr)) {
    activity_ = "arming a heal";
    noticing_ = 0;
    ArmThrow(hurt);
    return;
  }
  if (!hurt && style_.boosts && !boostedThisFight_ && rng_.Range(0, kBoostOneFrameIn) == 0) {
    Monster* front = FrontMonster(c);
    if (front && TapIfShown(s, menu.bBoost ? menu.bBoost->gameObject() : nullptr)) {
      activity_ = "arming a boost";
      boostedThisFight_ = true;
      ArmThrow(front);
      return;
    }
  }
  activity_ = "watching the fight";
}

void AutoplayBot::ArmThrow(Monster* target) {
  PickAimOffset();
  aimTarget_ = Ref<Monster>(target);
  aim_ = Aim::Armed;
  aimFrames_ = 0;
  cooldown_ = kPotionPressPauseFrames;
}

void AutoplayBot::PressAim(GameSession& s, CombatCharacter& thrower) {
  if (!thrower.isReadyToLaunch()) {
    // The press did not arm anything (yet): give it a moment, then move on.
    if (++aimFrames_ > kArmWaitFrames) aim_ = Aim::None;
    return;
  }
  // The finger lands in the middle of the screen, off every button, on
  // the side away from where it will drag.
  Vector2 need =
      aimTarget_ ? Flat(aimTarget_->transform()->position() + aimOffset_ - thrower.posPrediction()) : Vector2();
  Vector2 centre{Screen::width() * 0.5f, Screen::height() * 0.5f};
  Vector2 lean = need.sqrMagnitude() > 1e-6f ? need.normalized() : Vector2();
  aimFinger_ = centre - lean * (Screen::width() * kAimLeanOfWidth);
  s.InjectTouch(kAimFinger, TouchPhase::Began, aimFinger_);
  aim_ = Aim::Dragging;
  aimFrames_ = 0;
  activity_ = "aiming";
}

void AutoplayBot::DragAim(GameSession& s, CombatCharacter& thrower) {
  ++aimFrames_;
  const Vector3 target = aimTarget_ ? aimTarget_->transform()->position() + aimOffset_ : thrower.posPrediction();
  Vector2 need = Flat(target - thrower.posPrediction());
  const bool there = need.magnitude() < style_.aimTolerance;
  if (there || aimFrames_ > kMostAimFrames || !thrower.isReadyToLaunch()) {
    s.InjectTouch(kAimFinger, TouchPhase::Ended, aimFinger_);
    if (thrower.isReadyToLaunch()) ++potionsThrown_;
    aim_ = Aim::None;
    aimTarget_.reset();
    activity_ = "throwing";
    return;
  }
  // Pixels that would close the gap in one frame, at a finger's pace.
  Vector2 step = need / kAimUnitsPerRefPixel * NVBehaviour::ScreenScaleW();
  float len = step.magnitude();
  if (len > kMostDragPixelsPerFrame) step = step * (kMostDragPixelsPerFrame / len);
  Vector2 next = aimFinger_ + step;
  next.x = std::clamp(next.x, kScreenEdgeMargin, static_cast<float>(Screen::width()) - kScreenEdgeMargin);
  next.y = std::clamp(next.y, kScreenEdgeMargin, static_cast<float>(Screen::height()) - kScreenEdgeMargin);
  // The first moves may only wake the pan gesture up; keep going.
  if ((next - aimFinger_).sqrMagnitude() < kLeastDragStep2)
    next = aimFinger_ + Vector2(0, aimFrames_ % 2 ? kWobblePixels : -kWobblePixels);
  aimFinger_ = next;
  s.InjectTouch(kAimFinger, TouchPhase::Moved, aimFinger_);
}

void AutoplayBot::PickAimOffset() {
  aimOffset_ = Vector3::zero();
  if (style_.aimError <= 0) return;
  const float a = rng_.Range(0.0f, 2.0f * Mathf::PI), r = rng_.Range(0.0f, style_.aimError);
  aimOffset_ = {std::cos(a) * r, 0, std::sin(a) * r};
}

void AutoplayBot::Step(GameSession& s) {
  if (cooldown_ > 0) {
    --cooldown_;
    if (stickDown_) s.InjectTouch(kStickFinger, TouchPhase::Stationary, stickOrigin_ + stickDir_ * kStickReach);
    return;
  }
  Game* g = NVBehaviour::GAME.get();
  Player* p = NVBehaviour::PLAYER.get();
  if (!g || !p) return;

  if (g->nvSceneManager)
    if (Scene* sc = g->nvSceneManager->loadedScene(); sc && sc->name() != map_) NewMap(sc->name(), s.frames());

  if (AnswerRatePopup(s, *g)) return;
  if (WatchAd(s)) return;
  switch (g->state()) {
    case Game::States::Home: AtHome(s, *g, *p); return;
    case Game::States::Playing: WhilePlaying(s, *g, *p); return;
    default: return;
  }
}

bool AutoplayBot::AnswerRatePopup(GameSession& s, Game& g) {
  if (!Shown(g.ratePopup)) return false;
  ReleaseStick(s);
  activity_ = "rating";
  for (auto it = g.ratePopup->_bStars.rbegin(); it != g.ratePopup->_bStars.rend(); ++it)
    if (it->button && TapIfShown(s, it->button->gameObject())) return true;
  return g.ratePopup->_bImprovementSubmit && TapIfShown(s, g.ratePopup->_bImprovementSubmit->gameObject());
}

void AutoplayBot::AtHome(GameSession& s, Game& g, Player& p) {
  activity_ = "home";
  MenuStart* start = g.menuHome ? g.menuHome->menuStart.get() : nullptr;
  if (start && Shown(start->gameObject()) && p.dataMonster().empty()) {
    activity_ = "choosing a starter";
    int n = static_cast<int>(start->_listButtons.size());
    int pick = n > 0 ? rng_.Range(0, n) : 0;
    if (pick < n && start->_listButtons[pick] && TapIfShown(s, start->_listButtons[pick]->gameObject())) return;
  }
  if (g.menuHome && g.menuHome->bPlay && TapIfShown(s, g.menuHome->bPlay->gameObject())) activity_ = "play";
}

// A win or lose screen: counted once, both fingers lifted (a potion aim still
// held when the fight ended would stay the stick's finger for good, and no
// walk could begin), then its button tapped.
bool AutoplayBot::EndScreen(GameSession& s, bool shown, bool& seen, int& count, const char* activity,
                            const Ref<Button>& button) {
  if (shown && !seen) ++count;
  seen = shown;
  if (!shown) return false;
  ReleaseStick(s);
  ReleaseAim(s);
  inFight_ = false;
  activity_ = activity;
  TapIfShown(s, button ? button->gameObject() : nullptr);
  return true;
}

void AutoplayBot::WhilePlaying(GameSession& s, Game& g, Player& p) {
  if (EndScreen(s, Shown(g.menuWin), winSeen_, winsOnMap_, "won", g.menuWin->bNext)) return;
  if (EndScreen(s, Shown(g.menuLose), loseSeen_, lossesOnMap_, "lost", g.menuLose->bRetry)) return;
  if (collection_.Step(s, p.currentGameMode() == GameMode::Free && aim_ == Aim::None)) {
    ReleaseStick(s);
    activity_ = "looking at the collection";
    return;
  }
  if (Errands(s)) return;
  if (p.currentGameMode() == GameMode::Free) {
    inFight_ = false;
    ReleaseAim(s);
    activity_ = "exploring";
    Explore(s);
  } else if (p.currentGameMode() == GameMode::Battle) {
    ReleaseStick(s);
    if (!Capture(s)) Fight(s);
  } else {
    activity_ = "waiting";
    ReleaseStick(s);
    ReleaseAim(s);
  }
}

}  // namespace cf::content
