// The status widget above every monster (what shows in which state, side
// colours, health and experience bars), the floating experience text, the
// roster's level labels and the model tint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/battle_zones.h"
#include "content/species.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/monsters/capture_bar.h"
#include "game/flow/game.h"
#include "game/monsters/color_changer.h"
#include "game/monsters/fighter_marks.h"
#include "game/monsters/monster.h"
#include "game/monsters/monster_level_ui.h"
#include "game/monsters/text_xp_effect.h"
#include "game/monsters/ui_monster.h"
#include "game/monsters/ui_monster_hp.h"
#include "game/monsters/ui_monster_lvl.h"
#include "game/world/character.h"
#include "game/world/player.h"
#include "support/game_fixture.h"

namespace cf::content {
void RegisterMonsterWidget();
}

using namespace cf;
using State = BaseMonster::MonsterState;

namespace {

// Length of one frame at 60 frames per second, used as slack when a wait has to end just after a
// delay.
constexpr float kStep = 1.0f / 60.0f;

// Returns the index in the species list, which also serves as the monster id, or -1 when no
// species matches; the caller checks for that before making a monster.
int FirstSpecies(bool evolved) {
  const auto& all = content::Species();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].isEvolution == evolved) return static_cast<int>(i);
  return -1;
}

// Boots the game and builds monsters from the real body template, so the widget is tested with the
// wiring it has in play. Most tests change the monster's state or health and then read what the
// widget's parts show.
class StatusWidgetTest : public cf::testing::GameFixture {
 protected:
  void SetUp() override {
    Boot();
    Step(2);
  }

  // A live monster from the game's body template, wearing the status widget.
  Monster* MakeMonster(int id, int lvl, State state) {
    auto body = Resources::Load<Prefab>(content::kMonsterBodyPath);
    auto* m = InstantiateAs<Monster>(*body, Vector3{}, Quaternion::identity());
    EXPECT_TRUE(m->GetComponentInChildren<UiMonster>(true)) << "the body template wears the widget";
    // InitMonster gives the monster its species, level and state, and with them its health. Until
    // then maxPv() is 0, a case that has its own test further down.
    m->InitMonster(id, lvl, state);
    return m;
  }
  static UiMonster* Widget(Monster* m) { return m->GetComponentInChildren<UiMonster>(true); }
};

// What one state should show. `full` stands for two parts, the large level display and the health
// bar, which are switched together; `collapsed` is the small level label that takes their place.
struct Shown {
  bool collapsed, full, stats, capture;
};

TEST_F(StatusWidgetTest, EachStateShowsItsParts) {
  Monster* m = MakeMonster(0, 3, State::Wild);
  Step(1);
  UiMonster* w = Widget(m);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->uiMonsterStats && w->uiCaptureBar && w->uiMonsterLvl && w->uIMonsterHp && w->uiCollapsedMonsterLvl);
  struct Case {
    State state;
    Shown shown;
  };
  // Walks through every state and back, so each row is also reached from another state.
  const std::vector<Case> cases = {
      {State::Wild, {true, false, true, false}},    {State::Battle, {false, true, true, false}},
      {State::Capture, {false, true, false, true}}, {State::Follow, {true, false, true, false}},
      {State::none, {false, true, false, false}},   {State::Battle, {false, true, true, false}},
      {State::none, {false, true, false, false}},   {State::Capture, {false, true, false, true}},
      {State::Wild, {true, false, true, false}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    m->ChangeStateMonster(c.state);
    Step(1);
    SCOPED_TRACE("row " + std::to_string(i) + " state " + std::to_string(static_cast<int>(c.state)));
    // activeSelf reads a part's own switch, not that of its parents. That is why state none
    // expects the full level and health parts to be on while the stats block is off.
    EXPECT_EQ(w->uiCollapsedMonsterLvl->gameObject()->activeSelf(), c.shown.collapsed);
    EXPECT_EQ(w->uiMonsterLvl->gameObject()->activeSelf(), c.shown.full);
    EXPECT_EQ(w->uIMonsterHp->gameObject()->activeSelf(), c.shown.full);
    EXPECT_EQ(w->uiMonsterStats->activeSelf(), c.shown.stats);
    EXPECT_EQ(w->uiCaptureBar->gameObject()->activeSelf(), c.shown.capture);
  }
}

TEST_F(StatusWidgetTest, WidgetOutsideAnyMonsterSwitchesItselfOff) {
  GameObject* loose =
      Instantiate(*Resources::Load<Prefab>("Templates/MonsterWidget"), Vector3{}, Quaternion::identity());
  // No frame is stepped before this check: the widget has to look for its monster and switch
  // itself off while it is being instantiated.
  EXPECT_FALSE(loose->activeSelf());
  EXPECT_EQ(loose->GetComponent<UiMonster>()->monster(), nullptr);
}

TEST_F(StatusWidgetTest, TintFollowsTheSideAtEveryStateChange) {
  Monster* m = MakeMonster(0, 3, State::Wild);
  Step(1);
  UiMonster* w = Widget(m);
  // If the two colours were equal, the checks below would pass whichever side was applied.
  ASSERT_NE(w->allyColor, w->enemyColor);
  // True only when the large level label, the small one and the health bar all carry the colour,
  // so a tint applied to some of them fails.
  auto tinted = [&](Color c) {
    return w->uiMonsterLvl->iBackGround->color == c && w->uiCollapsedMonsterLvl->iBackGround->color == c &&
           w->uIMonsterHp->iHpBar->color == c;
  };
  EXPECT_TRUE(tinted(w->enemyColor)) << "a wild monster shows the enemy colour";
  // Captured: it joins the avatar's followers, then enters Follow.
  NVBehaviour::PLAYER->character->allyMonster().emplace_back(m);
  EXPECT_TRUE(tinted(w->enemyColor)) << "nothing changes before the next state change";
  m->ChangeStateMonster(State::Follow);
  EXPECT_TRUE(tinted(w->allyColor));
  // The side comes from membership in the avatar's followers, not from the state: once the list is
  // empty, the same monster turns back to the enemy colour at its next state change.
  NVBehaviour::PLAYER->character->allyMonster().clear();
  m->ChangeStateMonster(State::Battle);
  EXPECT_TRUE(tinted(w->enemyColor));
}

// In a fight each side reads at a glance: a ring under every fighter in its
// side's colour, the team's bars below them (never over the enemy's face),
// and every hit a flash and a "-N" rising over the one hit.
TEST_F(StatusWidgetTest, FightersWearTheirSidesRingAndShowEachHit) {
  // The ally has to be in the avatar's list before it enters Battle, because its side is looked up
  // at the state change. The enemy is never added, so it gets the enemy's ring and keeps its bar
  // overhead.
  Monster* ally = MakeMonster(0, 5, State::Follow);
  Monster* enemy = MakeMonster(4, 3, State::Wild);
  NVBehaviour::PLAYER->character->allyMonster().emplace_back(ally);
  Step(1);
  auto* a = ally->GetComponent<FighterMarks>();
  auto* e = enemy->GetComponent<FighterMarks>();
  ASSERT_TRUE(a && e && a->ring && e->ring) << "the body template carries the marks";
  // Position of the bars outside a fight. It is the reference for the lowered ally bar, for the
  // enemy's unmoved one and for the return after the fight.
  const Vector3 rest = a->widgetHolder->localPosition();
  EXPECT_FALSE(a->ring->gameObject()->activeSelf()) << "no ring out of a fight";
  ally->ChangeStateMonster(State::Battle);
  enemy->ChangeStateMonster(State::Battle);
  EXPECT_TRUE(a->ring->gameObject()->activeSelf());
  EXPECT_EQ(a->ring->material()->color(), a->allyColor);
  EXPECT_EQ(e->ring->material()->color(), e->enemyColor);
  EXPECT_LT(a->widgetHolder->localPosition().y, rest.y) << "the team's bar goes low";
  EXPECT_LT(a->widgetHolder->localPosition().z, 0) << "...and in front, towards the camera";
  EXPECT_EQ(e->widgetHolder->localPosition(), rest) << "the enemy's stays over its head";

  // Counted before the hit, so the test depends on the difference and not on how many such texts
  // the monster already carries.
  const std::size_t before = enemy->gameObject()->GetComponentsInChildren<TextXpEffect>(true).size();
  enemy->TakeDommage(3);
  EXPECT_TRUE(e->flashing());
  const auto numbers = enemy->gameObject()->GetComponentsInChildren<TextXpEffect>(true);
  ASSERT_EQ(numbers.size(), before + 1);
  // At 0.1 s the new text, last in the list, still exists and can be read, while the flash must be
  // over. After another second the text is destroyed, so its pointer is not used again.
  StepSeconds(0.1f);
  EXPECT_EQ(numbers.back()->_text->text, "-3");
  EXPECT_FALSE(e->flashing()) << "a short flash";
  StepSeconds(1.0f);
  EXPECT_EQ(enemy->gameObject()->GetComponentsInChildren<TextXpEffect>(true).size(), before) << "numbers go away";

  ally->ChangeStateMonster(State::Follow);
  EXPECT_FALSE(a->ring->gameObject()->activeSelf());
  EXPECT_EQ(a->widgetHolder->localPosition(), rest);
  NVBehaviour::PLAYER->character->allyMonster().clear();
}

TEST_F(StatusWidgetTest, EvolvedSpeciesShowTheirMark) {
  // Both kinds are tried, so a mark shown on each species would fail as surely as one that never
  // appears.
  for (bool evolved : {false, true}) {
    int id = FirstSpecies(evolved);
    ASSERT_GE(id, 0);
    Monster* m = MakeMonster(id, 3, State::Wild);
    UiMonster* w = Widget(m);
    EXPECT_FALSE(w->iEvolvedOverlay->gameObject()->activeSelf()) << "hidden until the first frame";
    Step(1);
    EXPECT_EQ(w->iEvolvedOverlay->gameObject()->activeSelf(), evolved) << "species " << id;
  }
}

// Starts with a level 2 monster in Battle, the state in which the full health bar is shown. `bar`
// is the fill that jumps to the current health and `trail` is the delayed one that eases after it.
class HealthBarTest : public StatusWidgetTest {
 protected:
  void SetUp() override {
    StatusWidgetTest::SetUp();
    m = MakeMonster(0, 2, State::Battle);
    Step(1);
    hp = Widget(m)->uIMonsterHp.get();
  }
  float bar() const { return hp->iHpBar->fillAmount(); }
  float trail() const { return hp->iDelayedHpBar->fillAmount(); }
  Monster* m = nullptr;
  UIMonsterHp* hp = nullptr;
};

TEST_F(HealthBarTest, BarJumpsAndTrailFollowsInHalfASecond) {
  ASSERT_GT(m->maxPv(), 0);
  EXPECT_FLOAT_EQ(bar(), 1);
  // Takes 40% of the maximum, leaving a fill of 0.6. Both fills are read before any frame runs,
  // which tells the immediate jump from the animated trail.
  m->TakeDommage(m->maxPv() * 0.4f);
  EXPECT_NEAR(bar(), 0.6f, 1e-5f) << "at once";
  EXPECT_FLOAT_EQ(trail(), 1) << "the trail has not moved yet";
  std::vector<float> seen;
  // 40 frames are about 0.67 s, longer than the half-second ease. Entry i is the trail after i + 1
  // frames, so entry 14 is at 0.25 s and entry 25 at about 0.43 s.
  for (int i = 0; i < 40; ++i) {
    Step(1);
    seen.push_back(trail());
  }
  // The trail may pause but must not bounce back up on its way from 1 to 0.6.
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]) << "frame " << i;
  // 0.25 s in: the default ease is already past half way.
  EXPECT_LT(seen[14], 0.8f);
  EXPECT_GT(seen[14], 0.6f);
  EXPECT_GT(seen[25], 0.6f) << "still moving before 0.5 s";
  EXPECT_NEAR(seen.back(), 0.6f, 1e-5f);

  // A heal refills the bar at once and the trail follows it up.
  m->GetBoost(TypeEffect::Heal);
  // Worked out from the monster itself, so the test does not depend on how much a heal gives.
  const float healed = m->pv() / m->maxPv();
  EXPECT_NEAR(bar(), healed, 1e-5f);
  StepSeconds(0.25f);
  EXPECT_GT(trail(), 0.6f);
  EXPECT_LT(trail(), healed);
  // 0.55 s after the heal in total, just past the end of the half-second ease.
  StepSeconds(0.3f);
  EXPECT_NEAR(trail(), healed, 1e-5f);
}

TEST_F(HealthBarTest, FillsStayWithinTheBar) {
  // A heal is not capped: at full health it lifts pv above maxPv, a fraction over 1 that the fill
  // must cut to 1.
  m->GetBoost(TypeEffect::Heal);  // above the maximum
  ASSERT_GT(m->pv(), m->maxPv());
  EXPECT_FLOAT_EQ(bar(), 1);
  StepSeconds(0.6f);
  EXPECT_FLOAT_EQ(trail(), 1);
  // Three times the current health leaves minus two times that amount, so the fraction is negative
  // and the fill must stop at 0.
  m->TakeDommage(m->pv() * 3);  // far below 0
  EXPECT_FLOAT_EQ(bar(), 0);
}

TEST_F(HealthBarTest, DeadMonsterBarStaysOffUntilSwitchedOnAndThenShowsCurrentHealth) {
  // One point more than the health left takes it to -1, and the bar switches itself off within the
  // same call.
  m->TakeDommage(m->pv() + 1);
  EXPECT_FALSE(hp->gameObject()->activeSelf());
  // Entering Battle again makes the widget switch its full display on, the dead monster's bar
  // included.
  m->ChangeStateMonster(State::Battle);
  Step(1);
  // ...switched on again by the widget: it shows the health as it is now.
  EXPECT_TRUE(hp->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(bar(), 0);
  m->TakeDommage(1);
  EXPECT_FALSE(hp->gameObject()->activeSelf());
  // The reset raises no event, and a bar that is off does not follow the monster anyway. The bar
  // therefore has to read the health afresh when it is switched on, which the last two lines
  // check.
  m->ResetStat();  // full health, without an event
  EXPECT_FLOAT_EQ(bar(), 0) << "off, it shows nothing new";
  hp->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(bar(), 1);
}

TEST_F(StatusWidgetTest, MonsterNeverResetLeavesItsBarAlone) {
  auto body = Resources::Load<Prefab>(content::kMonsterBodyPath);
  auto* m = InstantiateAs<Monster>(*body, Vector3{}, Quaternion::identity());
  ASSERT_TRUE(Widget(m));
  // InitMonster is deliberately not called, so the maximum is 0 and health divided by it has no
  // usable value. The bar must then be left as it is.
  ASSERT_EQ(m->maxPv(), 0);
  UIMonsterHp* hp = Widget(m)->uIMonsterHp.get();
  // 0.7 is neither empty nor full, so a write of 0 or 1 by the hit below would show. The trail is
  // not set and must stay at 1.
  hp->iHpBar->SetFillAmount(0.7f);
  m->TakeDommage(1);
  StepSeconds(0.6f);
  EXPECT_FLOAT_EQ(hp->iHpBar->fillAmount(), 0.7f);
  EXPECT_FLOAT_EQ(hp->iDelayedHpBar->fillAmount(), 1.0f);
}

// Works on the large level display and its experience gauge, using a monster in Battle because
// that state shows it.
class XpGaugeTest : public StatusWidgetTest {
 protected:
  // Called by each test with the level it needs. The experience required to leave a level equals
  // the level, so the level also fixes the size of each step on the gauge.
  void Make(int lvl) {
    m = MakeMonster(0, lvl, State::Battle);
    lvlUi = Widget(m)->uiMonsterLvl.get();
    Step(1);
    StepSeconds(1.1f);  // the first frame's fill settles
    // Taken once the first fill has ended, so later scales are compared with the display at rest,
    // not with one in motion.
    rest = lvlUi->transform()->localScale().x;
  }
  float fill() const { return lvlUi->ixpGauge->fillAmount(); }
  float scale() const { return lvlUi->transform()->localScale().x; }
  Monster* m = nullptr;
  UiMonsterLvl* lvlUi = nullptr;
  float rest = 1;
};

TEST_F(XpGaugeTest, GainWithoutLevelFillsInOneSecond) {
  Make(5);
  EXPECT_EQ(lvlUi->tLevel->text, "5");
  EXPECT_FLOAT_EQ(fill(), 0);
  // 2 experience out of the 5 that level 5 needs gives 0.4. Half a second in, the eased fill has
  // passed half of that but has not arrived.
  m->GainXp(2);
  StepSeconds(0.5f);
  EXPECT_GT(fill(), 0.2f);
  EXPECT_LT(fill(), 0.4f);
  StepSeconds(0.55f);
  EXPECT_NEAR(fill(), 0.4f, 1e-5f);
  EXPECT_FLOAT_EQ(scale(), rest) << "no pulse without a level";
}

TEST_F(XpGaugeTest, LevelUpRunsToFullPulsesAndRefills) {
  Make(5);
  m->GainXp(2);
  StepSeconds(1.1f);
  m->GainXp(5);  // 7 experience: leaving level 5 costs 5, 2 left at level 6
  EXPECT_EQ(lvlUi->tLevel->text, "6");
  // The new fraction, 2/6 or about 0.33, is lower than the 0.4 already shown. The gauge therefore
  // cannot simply rise to it: it runs to full, empties and fills again.
  const float target = 2.0f / 6.0f;
  StepSeconds(0.25f);
  // Linear run from 0.4 to 1 in 0.5 s: about half way.
  EXPECT_NEAR(fill(), 0.7f, 0.05f);
  EXPECT_FLOAT_EQ(scale(), rest);
  // 0.52 s after the gain, just past the half-second run to full. The level display must already
  // be enlarged and the gauge back near the bottom.
  StepSeconds(0.27f);
  EXPECT_GT(scale(), rest * 1.2f) << "the pulse starts when the gauge is full";
  EXPECT_LT(fill(), target) << "emptied, refilling";
  // 1.07 s in total: the run to full takes the first half second and the refill the second, by
  // which time the pulse has died away too.
  StepSeconds(0.55f);
  EXPECT_NEAR(fill(), target, 1e-5f);
  EXPECT_NEAR(scale(), rest, 1e-5f);
}

TEST_F(XpGaugeTest, LevelUpToAHigherFractionShowsNoPulse) {
  Make(2);
  // The gauge goes from 0 to 1/3, which is higher than before, so it rises directly although a
  // level was gained. In the test above it fell from 0.4 to 0.33, and that brought on the run to
  // full and the pulse.
  m->GainXp(3);  // leaving level 2 costs 2: level 3 with 1 of 3
  EXPECT_EQ(lvlUi->tLevel->text, "3");
  float maxScale = 0;
  // The scale is sampled at each of 70 frames, about 1.17 s, since a short pulse could be over
  // before a single check at the end.
  for (int i = 0; i < 70; ++i) {
    Step(1);
    maxScale = std::max(maxScale, scale());
  }
  EXPECT_FLOAT_EQ(maxScale, rest);
  EXPECT_NEAR(fill(), 1.0f / 3.0f, 1e-5f);
}

TEST_F(XpGaugeTest, HidingTheGaugeMidLevelUpShowsTheEndAtOnce) {
  Make(5);
  m->GainXp(2);
  StepSeconds(1.1f);
  m->GainXp(5);
  // 0.2 s into the half-second run to full: the gauge is still climbing and the pulse and the
  // refill are yet to come.
  StepSeconds(0.2f);
  // Follow hides the full display. The gauge must jump to its final fill and normal scale at that
  // moment, or it would come back later showing a half-finished animation.
  m->ChangeStateMonster(State::Follow);  // the full display collapses
  EXPECT_FALSE(lvlUi->gameObject()->activeSelf());
  EXPECT_NEAR(fill(), 2.0f / 6.0f, 1e-5f);
  EXPECT_NEAR(scale(), rest, 1e-5f);
  StepSeconds(1.0f);
  EXPECT_NEAR(fill(), 2.0f / 6.0f, 1e-5f) << "nothing left running";
}

TEST_F(StatusWidgetTest, XpTextGrowsRisesAndGoes) {
  GameObject* camObj = NVBehaviour::CAM->gameObject();
  camObj->transform()->SetPosition({0, 6, -8});
  // Reuses the camera component if the object has one and adds it otherwise. It is then stored in
  // nvCamera so that the game and the test work with the same camera.
  auto* camera = camObj->GetComponent<Camera>() ? camObj->GetComponent<Camera>() : camObj->AddComponent<Camera>();
  NVBehaviour::CAM->nvCamera = Ref<Camera>(camera);

  // The arenas' own experience text.
  PrefabRef fx = content::FxGainXpTemplate();
  Monster* m = MakeMonster(0, 3, State::Battle);
  m->transform()->SetPosition({2, 0, 3});
  struct Case {
    float delay;  // < 0: launched at once
  };
  for (Case c : {Case{-1}, Case{0.5f}}) {
    SCOPED_TRACE("delay " + std::to_string(c.delay));
    GameObject* made = Instantiate(*fx, m->transform());
    auto* e = made ? made->GetComponent<TextXpEffect>() : nullptr;
    ASSERT_TRUE(e && e->_canvas && e->_text);
    // Held through a Ref because the effect destroys its own object: the Ref then tests false,
    // while the raw pointer `e` would dangle.
    Ref<GameObject> obj(e->gameObject());
    EXPECT_EQ(e->transform()->localScale(), Vector3::zero());
    const float y0 = e->transform()->localPosition().y;
    // The end height is taken before launch, 1.2 above the canvas's starting height, because the
    // text moves once the effect runs.
    const float top = e->_canvas->transform()->localPosition().y + 1.2f;
    const std::string before = e->_text->text;
    float wait = 0;
    if (c.delay < 0) {
      e->LaunchEffect(7);
    } else {
      e->LaunchEffect(7, c.delay);
      // Stops 0.1 s short of the delay, at 0.4 s, to show that neither text nor scale has changed
      // yet. The wait set below covers that 0.1 s and two frames more, so the launch is surely
      // past.
      StepSeconds(c.delay - 0.1f);
      EXPECT_EQ(e->_text->text, before) << "nothing before the delay";
      EXPECT_EQ(e->transform()->localScale(), Vector3::zero());
      wait = 0.1f + 2 * kStep;
    }
    StepSeconds(wait);
    EXPECT_EQ(e->_text->text, "+7");
    // From the launch the text grows for one second and is gone after two. The checks fall at
    // about 0.5 s (part grown), 1.05 s (full size, still rising), 1.95 s (near the top) and 2.05 s
    // (destroyed).
    StepSeconds(0.5f);
    const float half = e->transform()->localScale().x;
    EXPECT_GT(half, 0);
    EXPECT_LT(half, 1);
    // The canvas turns to the camera after every frame.
    Vector3 toCam = camera->transform()->position() - e->_canvas->transform()->position();
    // A dot product above 0.999 means the canvas faces the camera to within about 2.6 degrees.
    EXPECT_GT(Vector3::Dot(e->_canvas->transform()->forward(), toCam.normalized()), 0.999f);
    // ...and the text reads left to right on screen, not mirrored.
    EXPECT_GT(Vector3::Dot(e->_text->transform()->right(), camera->transform()->right()), 0.9f);
    StepSeconds(0.55f);
    EXPECT_NEAR(e->transform()->localScale().x, 1, 1e-5f);
    const float y = e->transform()->localPosition().y;
    EXPECT_GT(y, y0);
    EXPECT_LT(y, top);
    StepSeconds(0.9f);
    ASSERT_TRUE(obj);
    EXPECT_NEAR(obj->transform()->localPosition().y, top, 0.05f) << "1.2 above its canvas";
    StepSeconds(0.1f);
    EXPECT_FALSE(obj) << "gone once it has risen";
  }
}

// Over a monster at the screen's side the text slides inwards: it is read
// whole, never cut off at the edge.
TEST_F(StatusWidgetTest, XpTextStaysInsideTheScreenAtEitherSide) {
  GameObject* camObj = NVBehaviour::CAM->gameObject();
  camObj->transform()->SetPosition({0, 6, -8});
  camObj->transform()->LookAt({0, 0, 3});
  auto* camera = camObj->GetComponent<Camera>() ? camObj->GetComponent<Camera>() : camObj->AddComponent<Camera>();
  NVBehaviour::CAM->nvCamera = Ref<Camera>(camera);
  PrefabRef fx = content::FxGainXpTemplate();
  const float w = static_cast<float>(camera->pixelWidth());
  for (float side : {-1.0f, 1.0f}) {
    SCOPED_TRACE(side < 0 ? "left" : "right");
    // A monster whose centre is right at the screen side.
    Monster* m = MakeMonster(0, 3, State::Battle);
    // Starts in the middle of the view and moves sideways in steps of 0.05 until the projected
    // point leaves the screen. This finds the edge for whatever width and field of view the camera
    // has.
    Vector3 at{0, 0, 3};
    while (camera->WorldToScreenPoint(at).x > 0 && camera->WorldToScreenPoint(at).x < w) at.x += side * 0.05f;
    m->transform()->SetPosition(at);
    auto* e = Instantiate(*fx, m->transform())->GetComponent<TextXpEffect>();
    e->LaunchEffect(12);
    // The text is at full size after one second, so its corners are measured when it is widest.
    StepSeconds(1.1f);
    Vector3 corners[4];
    // The corners come in world space, so each is projected to pixels before it is compared with
    // the screen's width.
    RectTransform::Of(e->_canvas.get())->GetWorldCorners(corners);
    for (const Vector3& c : corners) {
      const float x = camera->WorldToScreenPoint(c).x;
      EXPECT_GE(x, 0);
      EXPECT_LE(x, w);
    }
    // Removes this side's monster and lets a frame pass, so the second side starts without it.
    Destroy(m->gameObject());
    Step();
  }
}

TEST_F(StatusWidgetTest, RosterLevelLabelShowsTheFirstRecordOfASpecies) {
  GameObject* slot = ui::CreateUIObject("Slot");
  auto* label = slot->AddComponent<MonsterLevelUI>();
  label->tMonsterLVl = Ref<Text>(ui::CreateText("Lvl", slot->transform(), "?", {50, 50}));
  label->iFillMonsterLevel = Ref<Image>(ui::CreateImage("Fill", slot->transform(), {50, 10}));
  auto& roster = NVBehaviour::PLAYER->dataMonster();
  // Each record reads species, level, experience. Species 3 appears twice to show that the first
  // record counts, and species 6 has level 0 to cover a fill that would divide by zero.
  roster = {DataMonster(3, 4, 2), DataMonster(3, 9, 1), DataMonster(5, 8, 6), DataMonster(6, 0, 0)};
  struct Case {
    int id;
    std::string text;
    float fill;
  };
  // The fill is experience over level: 2/4 gives 0.5 for species 3 and 6/8 gives 0.75 for species
  // 5. Level 0 and the unknown species 9 both show "0" with an empty bar.
  for (const Case& c : {Case{3, "4", 0.5f}, Case{5, "8", 0.75f}, Case{6, "0", 0.0f}, Case{9, "0", 0.0f}}) {
    label->UpdateLevelAndXp(c.id);
    EXPECT_EQ(label->tMonsterLVl->text, c.text) << "species " << c.id;
    EXPECT_FLOAT_EQ(label->iFillMonsterLevel->fillAmount(), c.fill) << "species " << c.id;
  }
  // Called without an id, the label asks slotId for the species, so returning 5 must show that
  // record's level 8.
  label->slotId = [] { return 5; };
  label->UpdateLevelAndXp();
  EXPECT_EQ(label->tMonsterLVl->text, "8");
}

// One model with two material slots, a switched-off child and an unrelated object. The first slot,
// the child and the outsider use the same shared material, so a tint written to that material
// instead of the model's own copy would show on the others.
class ColorChangerTest : public StatusWidgetTest {
 protected:
  void SetUp() override {
    StatusWidgetTest::SetUp();
    model = GameObject::Create("Model");
    changer = model->AddComponent<ColorChanger>();
    shared = Material::Create(ShaderKind::Lit, start);
    auto* body = model->AddComponent<MeshRenderer>();
    body->SetSharedMaterials({shared, Material::Create(ShaderKind::Unlit, start)});
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->transform()->SetParent(model->transform(), false);
    hiddenRenderer = hidden->AddComponent<MeshRenderer>(shared);
    hidden->SetActive(false);
    outside = GameObject::Create("Outside")->AddComponent<MeshRenderer>(shared);
    bodyRenderer = body;
  }
  // Reads the material the body has now, which after a tint need not be the one it was given in
  // SetUp.
  Color Slot(int i) { return bodyRenderer->sharedMaterials()[static_cast<std::size_t>(i)]->color(); }
  static void ExpectColor(Color got, Color want, float tol = 1e-4f) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
    EXPECT_NEAR(got.a, want.a, tol);
  }
  // The alpha of 0.5 differs from that of the tints used below, so a tint that also overwrote
  // alpha would be noticed.
  const Color start{0.2f, 0.4f, 0.6f, 0.5f};
  GameObject* model = nullptr;
  ColorChanger* changer = nullptr;
  std::shared_ptr<Material> shared;
  MeshRenderer* bodyRenderer = nullptr;
  MeshRenderer* hiddenRenderer = nullptr;
  MeshRenderer* outside = nullptr;
};

TEST_F(ColorChangerTest, TintsHoldsAndFadesBackInTwiceTheTime) {
  const Color white{1, 1, 1, 1};
  const Color tinted{1, 1, 1, start.a};  // alpha is the material's own
  // 1 s to tint, 2.5 s of hold and 2 s to fade back: the hold ends at 3.5 s and the colour is
  // restored at 5.5 s. The steps below land inside each phase and just after its end.
  changer->ChangeColorRec(white, 1.0f, 2.5f);
  StepSeconds(0.5f);
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(Slot(i).r, start.r);
    EXPECT_LT(Slot(i).r, 1.0f);
  }
  StepSeconds(0.55f);
  ExpectColor(Slot(0), tinted);
  ExpectColor(Slot(1), tinted);
  StepSeconds(2.3f);  // 3.35 s: still holding
  ExpectColor(Slot(0), tinted);
  StepSeconds(1.2f);  // 4.55 s: about half way back
  EXPECT_LT(Slot(0).r, 0.9f);
  EXPECT_GT(Slot(0).r, start.r + 0.05f);
  StepSeconds(1.1f);  // 5.65 s
  ExpectColor(Slot(0), start);
  ExpectColor(Slot(1), start);
  StepSeconds(2.0f);
  ExpectColor(Slot(0), start);  // and it stays
  // Only this model's own copies changed.
  ExpectColor(shared->color(), start);
  ExpectColor(outside->sharedMaterial()->color(), start);
  // Inactive renderers are left alone.
  ExpectColor(hiddenRenderer->sharedMaterial()->color(), start);
}

TEST_F(ColorChangerTest, NoTransitionSetsAtOnceAndRestoresAfterTheHold) {
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  // With no transition the colour is there before any frame runs. The way back, twice a time of
  // zero, is immediate too: still tinted at 0.9 s, restored by 1.1 s.
  changer->ChangeColorRec(grey, 0, 1.0f);
  ExpectColor(Slot(0), {0.5f, 0.5f, 0.5f, start.a});
  StepSeconds(0.9f);
  ExpectColor(Slot(0), {0.5f, 0.5f, 0.5f, start.a});
  StepSeconds(0.2f);
  ExpectColor(Slot(0), start);

  // Without a hold it stays tinted.
  changer->ChangeColorRecFrom(model->transform(), grey, 0, 0);
  // A hold of 0 means no way back at all, not an immediate one, so the tint is still there a
  // second later.
  StepSeconds(1.0f);
  ExpectColor(Slot(0), {0.5f, 0.5f, 0.5f, start.a});
}

TEST_F(ColorChangerTest, SetMatRecGivesActiveRenderersTheMaterial) {
  auto m = Material::Create(ShaderKind::Unlit, Color::red());
  changer->SetMatRec(model->transform(), m);
  // Compares pointers, not colours: the renderer must hold the very material passed in. The
  // inactive child and the object outside the model keep the shared one.
  EXPECT_EQ(bodyRenderer->sharedMaterial(), m);
  EXPECT_EQ(hiddenRenderer->sharedMaterial(), shared);
  EXPECT_EQ(outside->sharedMaterial(), shared);
}

}  // namespace
