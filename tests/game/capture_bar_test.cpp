// The capture game's timing bar, as it sits in every monster's status widget:
// the cursor's bounce, the window's width and the judgement.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/species.h"
#include "engine/resources/resources.h"
#include "engine/ui/slider.h"
#include "game/monsters/capture_bar.h"
#include "game/monsters/monster.h"
#include "game/monsters/ui_monster.h"
#include "support/game_fixture.h"

namespace cf::content {
void RegisterMonsterWidget();
}

using namespace cf;
using State = BaseMonster::MonsterState;

namespace {

// Length of one Step in seconds; the bounce test derives the cursor's largest move per frame from
// it.
constexpr float kStep = 1.0f / 60.0f;

class CaptureBarTest : public cf::testing::GameFixture {
 protected:
  void SetUp() override {
    Boot();
    Step(2);
    auto* m =
        InstantiateAs<Monster>(*Resources::Load<Prefab>(content::kMonsterBodyPath), Vector3{}, Quaternion::identity());
    // The search takes in inactive children, since a hidden widget still counts as present. Adding
    // a second one would leave two bars under the monster, and the lookup below could return
    // either.
    if (!m->GetComponentInChildren<UiMonster>(true))
      Instantiate(*Resources::Load<Prefab>("Templates/MonsterWidget"), m->transform());
    // Starting in Battle leaves the bar present but inactive, so the state change in ShowBar is
    // what brings it up.
    m->InitMonster(0, 3, State::Battle);
    monster = m;
    bar = m->GetComponentInChildren<CaptureBar>(true);
    ASSERT_NE(bar, nullptr) << "every monster carries a capture bar";
    slider = bar->GetComponent<Slider>();
    ASSERT_NE(slider, nullptr);
  }
  // The capture phase shows the bar and the cursor starts running.
  void ShowBar() {
    monster->ChangeStateMonster(State::Capture);
    ASSERT_TRUE(bar->gameObject()->activeInHierarchy());
  }
  // Places the cursor without letting it run on.
  void Cursor(float v) {
    // The stop comes first so that later frames cannot carry the cursor off the value about to be
    // judged.
    bar->StopMove();
    slider->SetValue(v);
  }
  Monster* monster = nullptr;
  CaptureBar* bar = nullptr;
  Slider* slider = nullptr;
};

TEST_F(CaptureBarTest, HiddenUntilCaptureThenRunsAtItsPlaySpeed) {
  EXPECT_FALSE(bar->gameObject()->activeInHierarchy());
  EXPECT_FLOAT_EQ(bar->speedSlider, 1.0f) << "not yet shown";
  EXPECT_FALSE(bar->isMoving());
  ShowBar();
  EXPECT_FLOAT_EQ(bar->speedSlider, 1.25f);
  EXPECT_TRUE(bar->isMoving());
}

TEST_F(CaptureBarTest, CursorBouncesBetweenTheEnds) {
  slider->SetValue(0);
  ShowBar();
  std::vector<float> v;
  for (int i = 0; i < 200; ++i) {
    Step(1);
    v.push_back(slider->value());
  }
  // At 1.25 bar lengths a second, one frame moves the cursor 1.25 / 60, about 0.0208. A full sweep
  // is therefore 48 frames, and 200 frames hold about four turns.
  const float stepLen = kStep * 1.25f;
  std::vector<int> turns;  // frames at which the direction changed
  int atEnd = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    ASSERT_GE(v[i], 0.0f);
    ASSERT_LE(v[i], 1.0f);
    if (i > 0) {
      EXPECT_LE(std::fabs(v[i] - v[i - 1]), stepLen + 1e-5f) << "frame " << i;
    }
    if (v[i] == 1.0f || v[i] == 0.0f) {
      ++atEnd;
      if (i > 0) {
        EXPECT_NE(v[i], v[i - 1]) << "dwells at most one frame at an end, frame " << i;
      }
    }
    // Two successive moves of opposite sign mark a turn: 0.98, 1.0, 0.98 gives -0.02 * 0.02 < 0. A
    // repeated value gives zero and would hide the turn.
    if (i >= 2 && (v[i] - v[i - 1]) * (v[i - 1] - v[i - 2]) < 0) turns.push_back(static_cast<int>(i));
  }
  EXPECT_GE(atEnd, 3);
  // A sweep from end to end takes 0.8 s (48 frames), plus the frame spent at the end.
  ASSERT_GE(turns.size(), 3u);
  for (std::size_t k = 1; k < turns.size(); ++k) EXPECT_NEAR(turns[k] - turns[k - 1], 49, 1) << "turn " << k;
  EXPECT_NEAR(turns[0], 49, 2);
}

TEST_F(CaptureBarTest, WindowIsCentredAndJudgedWithItsEnds) {
  ShowBar();
  GameObject* window = bar->_greenImage.get();
  // Three different scales, so that a write to the wrong axis shows up in the comparison.
  window->transform()->SetLocalScale({0.9f, 0.8f, 0.7f});
  bar->SetSizeBar(0.3f);
  EXPECT_EQ(window->transform()->localScale(), (Vector3{0.3f, 0.8f, 0.7f})) << "only the width changes";
  struct Case {
    float cursor;
    bool wins;
  };
  // A width of 0.3 centred on 0.5 spans 0.35 to 0.65. Both ends win, and 0.001 beyond either one
  // loses.
  for (Case c : {Case{0.35f, true}, Case{0.5f, true}, Case{0.65f, true}, Case{0.349f, false}, Case{0.651f, false},
                 Case{0.0f, false}, Case{1.0f, false}}) {
    Cursor(c.cursor);
    EXPECT_EQ(bar->WinOrNot(), c.wins) << "cursor " << c.cursor;
  }
}

TEST_F(CaptureBarTest, WinningShareOfTheBarIsTheCaptureRate) {
  ShowBar();
  const auto& species = content::Species();
  for (std::size_t id = 0; id < species.size(); ++id) {
    const auto& s = species[id];
    // Every statistics reset sizes the window from the species.
    bar->SetSizeBar(0.99f);
    // The 0.99 set just before would still be there if changing species did not resize the window,
    // so a leftover width cannot pass for the new one.
    monster->ChangeMonster(static_cast<int>(id));
    ASSERT_FLOAT_EQ(bar->windowWidth(), s.tauxCapture) << s.name;
    int wins = 0;
    constexpr int kSamples = 1000;
    for (int i = 0; i < kSamples; ++i) {
      // Samples sit at the middle of each thousandth, clear of the window's edges. For a rate of
      // 0.3 the winners run from 0.3505 to 0.6495, exactly 300 of 1000.
      Cursor((static_cast<float>(i) + 0.5f) / kSamples);
      wins += bar->WinOrNot();
    }
    EXPECT_NEAR(static_cast<float>(wins) / kSamples, s.tauxCapture, 0.002f) << s.name;
  }
}

TEST_F(CaptureBarTest, ResetBarWidensThenRunsOnTheSameWay) {
  ShowBar();
  bar->SetSizeBar(0.3f);
  slider->SetValue(0.9f);
  // Run until the cursor is on its way back.
  for (int i = 0; i < 30 && bar->direction() != -1; ++i) Step(1);
  ASSERT_EQ(bar->direction(), -1);
  // A width of 0.3 ends at 0.65 and one of 0.4 at 0.70, so 0.68 loses before the widening and
  // would win after it.
  Cursor(0.68f);  // outside 0.3, inside 0.4
  bar->ResetBar();
  EXPECT_FALSE(bar->WinOrNot()) << "judged at the width it has now";
  StepSeconds(0.25f);
  EXPECT_GT(bar->windowWidth(), 0.3f);
  EXPECT_LT(bar->windowWidth(), 0.4f);
  EXPECT_FLOAT_EQ(slider->value(), 0.68f) << "the cursor waits while the window grows";
  // Together with the 0.25 s above this passes 0.5 s, by which time the growth is over and the
  // cursor has resumed in the direction it had before the stop.
  StepSeconds(0.27f);
  EXPECT_NEAR(bar->windowWidth(), 0.4f, 1e-5f);
  EXPECT_TRUE(bar->isMoving());
  EXPECT_LT(slider->value(), 0.68f) << "running on downwards";
}

TEST_F(CaptureBarTest, FullCaptureMakesEveryCursorWin) {
  ShowBar();
  bar->SetSizeBar(0.2f);
  bar->FullCapture();
  StepSeconds(0.1f);
  EXPECT_GT(bar->windowWidth(), 0.2f);
  EXPECT_LT(bar->windowWidth(), 1.0f);
  // 0.25 s in all since FullCapture, enough for the window to reach the full width, where even
  // cursors at 0 and 1 lie on its ends and win.
  StepSeconds(0.15f);
  EXPECT_FLOAT_EQ(bar->windowWidth(), 1.0f);
  for (float v : {0.0f, 0.1f, 0.5f, 0.93f, 1.0f}) {
    Cursor(v);
    EXPECT_TRUE(bar->WinOrNot()) << "cursor " << v;
  }
}

TEST_F(CaptureBarTest, StoppedCursorStaysPut) {
  ShowBar();
  StepSeconds(0.3f);
  bar->StopMove();
  const float v = slider->value();
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(slider->value(), v);
}

}  // namespace
