// Animator: parameters, the state graph, clip events, pausing, and safety when
// event handlers tear things down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/engine.h"
#include "support/param_names.h"

using namespace cf;
using PT = AnimatorControllerParameterType;
using CM = AnimatorConditionMode;

namespace {

// One frame at 60 per second. The tests count in these frames, so 60 steps are one second and 6
// steps cover a 0.1 s fade.
constexpr float kDt = 1.0f / 60.0f;

// Records every message with the world time it arrived at.
struct Receiver : Component {
  struct Hit {
    std::string name;
    double time;
  };
  std::vector<Hit> hits;
  // What to do on a message: nothing, or tear something down.
  enum class Then { Nothing, DestroyImmediateSelf, DestroySelf, DisableAnimator, DestroyOther } then = Then::Nothing;
  // The message that sets off the teardown action. Other messages are recorded and nothing more.
  std::string trigger = "HitTarget";
  Ref<GameObject> other;
  // Stays -1 until a message arrives while the animator exposes its current event, so a test can
  // tell "no event seen" from a real parameter.
  float seenFloat = -1;

  bool OnMessage(std::string_view msg) override {
    // Recorded before the switch below, because one of its actions destroys this object
    // immediately. After that action no member may be touched, which is why the function just
    // returns.
    hits.push_back({std::string(msg), Time::timeAsDouble()});
    // The message carries the name alone; the event's other parameters have to be read from the
    // animator while it is still sending.
    if (auto* a = GetComponent<Animator>())
      if (const AnimationEvent* e = a->currentAnimationEvent()) seenFloat = e->floatParameter;
    if (msg != trigger) return true;
    switch (then) {
      case Then::Nothing: break;
      case Then::DestroyImmediateSelf: DestroyImmediate(gameObject()); break;
      case Then::DestroySelf: Destroy(gameObject()); break;
      case Then::DisableAnimator: GetComponent<Animator>()->SetEnabled(false); break;
      case Then::DestroyOther: DestroyImmediate(other.get()); break;
    }
    return true;
  }
  int Count(std::string_view name) const {
    int n = 0;
    for (auto& h : hits) n += h.name == name;
    return n;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.name);
    return out;
  }
};

// The graph a monster model uses: idle <-> walk on a bool, any state -> attack
// on a trigger, attack -> idle at its end with a short fade.
std::shared_ptr<AnimatorController> MonsterController(float attackSpeed = 1) {
  // Idle is added first and no default state is named, so a new model starts in idle. The tests
  // below rely on that.
  auto idle = AnimationClip::Create("Idle", 1.0f, true);
  auto walk = AnimationClip::Create("Walk", 0.8f, true);
  walk->AddEvent(0.2f, "Footstep");
  walk->AddEvent(0.6f, "Footstep");
  auto attack = AnimationClip::Create("Attack", 0.6f, false);
  // The hit sits halfway through the 0.6 s clip, so at normal speed it lands 0.3 s after the
  // attack begins. The string and float values let a test check that parameters arrive along with
  // the name.
  attack->AddEvent(AnimationEvent{0.3f, "HitTarget", "bite", 2.5f, 0});

  auto c = std::make_shared<AnimatorController>();
  c->AddParameter("Walk", PT::Bool);
  c->AddParameter("Attack", PT::Trigger);
  c->AddState("idle", idle);
  c->AddState("walk", walk);
  c->AddState("attack", attack, attackSpeed);
  c->AddTransition("idle", "walk").If("Walk").Duration(0.1f);
  c->AddTransition("walk", "idle").IfNot("Walk").Duration(0.1f);
  // No duration is given, so the attack becomes the current state in the same frame the trigger is
  // used. The way back to idle, in contrast, fades for 0.1 s.
  c->AddAnyStateTransition("attack").If("Attack");
  c->AddTransition("attack", "idle").ExitTime(1.0f).Duration(0.1f);
  return c;
}

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Warnings and errors are collected instead of printed, so a test can count them. Lower levels
    // are dropped. The function captures this fixture, so it must not stay installed longer than
    // the fixture lives.
    oldSink = Debug::SetSink([this](LogLevel l, std::string_view m) {
      if (l >= LogLevel::Warning) warnings.emplace_back(m);
    });
  }
  // Runs before the members are destroyed, so anything logged while the world is torn down no
  // longer reaches the warnings list.
  void TearDown() override { Debug::SetSink(oldSink); }

  struct Model {
    GameObject* go;
    Animator* anim;
    Receiver* rx;
  };
  // Builds an object with a receiver and an animator on the given graph. The pointers returned are
  // raw: a test that destroys the object must keep a Ref to ask afterwards whether it still
  // exists.
  Model Make(std::shared_ptr<AnimatorController> c, std::string name = "Monster") {
    GameObject* go = GameObject::Create(std::move(name));
    auto* rx = go->AddComponent<Receiver>();
    auto* a = go->AddComponent<Animator>(std::move(c));
    return {go, a, rx};
  }
  void Step(int n = 1, float dt = kDt) {
    for (int i = 0; i < n; ++i) world.Tick(dt);
  }
  // Steps until pred holds (at most `limit` frames); returns the world time then, or -1.
  template <typename Pred>
  double StepUntil(Pred pred, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      // The step comes before the check, so a condition that already holds still costs one frame,
      // and the time returned is that of the frame in which it was first seen to hold.
      Step();
      if (pred()) return Time::timeAsDouble();
    }
    // World time does not go below zero here, so callers can tell a timeout by checking for a
    // result of at least 0.
    return -1;
  }
  static std::string Current(const Animator* a) { return std::string(a->GetCurrentAnimatorStateInfo().name); }

  World world{7};
  Debug::Sink oldSink;
  std::vector<std::string> warnings;
};

// ---- Triggers, exit time and the hit frame ----------------------------------------

struct AttackCase {
  // Scales the whole animator, fades included.
  float animatorSpeed;
  // Scales the attack clip but not the fade that follows it, which is why the two speeds are
  // tested apart.
  float stateSpeed;
};
class AnimAttackTest : public AnimTest, public ::testing::WithParamInterface<AttackCase> {};

TEST_P(AnimAttackTest, TriggerPlaysAttackOnceHitsOnceAndReturnsAtExitTime) {
  const AttackCase p = GetParam();
  Model m = Make(MonsterController(p.stateSpeed));
  m.anim->speed = p.animatorSpeed;
  // Without a trigger ten frames must leave the model in idle; otherwise the times measured below
  // would start from the wrong state.
  Step(10);
  ASSERT_EQ(Current(m.anim), "idle");

  m.anim->SetTrigger("Attack");
  EXPECT_TRUE(m.anim->GetBool("Attack")) << "a trigger reads as set until used";
  const double entered = StepUntil([&] { return m.anim->GetCurrentAnimatorStateInfo().IsName("attack"); });
  ASSERT_GE(entered, 0);
  EXPECT_FALSE(m.anim->GetBool("Attack")) << "the transition consumed the trigger";

  // While fading, the attack is still the current state, so this time marks the end of the fade
  // and not the end of the clip.
  const double back = StepUntil([&] { return m.anim->GetCurrentAnimatorStateInfo().IsName("idle"); });
  ASSERT_GE(back, 0);
  // For speeds 0.5 and 3 the rate is 1.5: the clip lasts 0.6 / 1.5 = 0.4 s, the fade 0.1 / 0.5 =
  // 0.2 s, so idle returns after 0.6 s and the hit comes at 0.2 s.
  const double rate = p.animatorSpeed * p.stateSpeed;
  // Both ends of a measured span are seen at frame boundaries, so the span can be off by about a
  // frame. One and a half frames, 0.025 s, leaves room for that.
  const double tol = 1.5 * kDt;
  // Played for the clip's length at its rate, then the fade (in animator time).
  EXPECT_NEAR(back - entered, 0.6 / rate + 0.1 / p.animatorSpeed, tol);
  // An assert and not an expect, because the next line reads the first hit and needs one to exist.
  ASSERT_EQ(m.rx->Count("HitTarget"), 1);
  EXPECT_NEAR(m.rx->hits[0].time - entered, 0.3 / rate, tol);

  // Two seconds outlast the slowest case, which takes 0.6 / 0.5 + 0.1 = 1.3 s, so a wrongly
  // repeated attack would have had time to start and hit.
  Step(120);
  EXPECT_EQ(m.rx->Count("HitTarget"), 1) << "no second attack without a new trigger";
  EXPECT_EQ(Current(m.anim), "idle");

  m.anim->SetTrigger("Attack");
  Step(120);
  EXPECT_EQ(m.rx->Count("HitTarget"), 2) << "exactly once per play";
}

// The cases cover normal speed, a faster animator, a slower state, and a slow animator with a fast
// state, where swapping the two factors in the fade would show.
INSTANTIATE_TEST_SUITE_P(Speeds, AnimAttackTest,
                         ::testing::Values(AttackCase{1, 1}, AttackCase{2, 1}, AttackCase{1, 0.5f},
                                           AttackCase{0.5f, 3}));

TEST_F(AnimTest, AttackTransitionFadesIntoIdleWithSummingWeights) {
  Model m = Make(MonsterController());
  m.anim->SetTrigger("Attack");
  // Entering the attack has no fade, so the first transition seen here is the one from attack to
  // idle, after the clip has run its 0.6 s.
  StepUntil([&] { return m.anim->IsInTransition(); });
  ASSERT_TRUE(m.anim->IsInTransition());
  EXPECT_TRUE(m.anim->GetNextAnimatorStateInfo().IsName("idle"));
  EXPECT_TRUE(m.anim->GetCurrentAnimatorStateInfo().IsName("attack")) << "the source stays current while fading";
  // Below any weight, so the first frame of the fade passes the growth check even if idle still
  // weighs 0.
  float lastNext = -1;
  for (int frame = 0; m.anim->IsInTransition(); ++frame) {
    // The fade should take about 6 frames. The limit turns a fade that does not finish into a
    // failure instead of an endless loop.
    ASSERT_LT(frame, 30) << "a 0.1 s fade must end";
    AnimatorPose pose = m.anim->GetPose();
    EXPECT_EQ(pose.current.state, "attack");
    EXPECT_EQ(pose.next.state, "idle");
    EXPECT_NEAR(pose.current.weight + pose.next.weight, 1.0f, 1e-5f);
    EXPECT_GT(pose.next.weight, lastNext);
    EXPECT_FLOAT_EQ(pose.current.normalizedTime, 1.0f) << "a clip that does not loop holds its last pose";
    lastNext = pose.next.weight;
    Step();
  }
  // Once the fade is over the target has moved into the current slot with full weight, and the
  // next slot is empty.
  AnimatorPose pose = m.anim->GetPose();
  EXPECT_EQ(pose.current.state, "idle");
  EXPECT_FLOAT_EQ(pose.current.weight, 1.0f);
  EXPECT_FALSE(pose.next.valid());
}

TEST_F(AnimTest, EventParametersReachReceiversAndListeners) {
  Model m = Make(MonsterController());
  std::vector<std::string> heard;
  m.anim->onAnimationEvent.AddListener(
      [&](const AnimationEvent& e) { heard.push_back(e.functionName + ":" + e.stringParameter); });
  // Jumps into the attack without the trigger, so what is heard depends on the clip's events and
  // not on the transition that normally leads there.
  m.anim->Play("attack");
  Step(60);
  // One second covers the 0.6 s attack and its fade, so exactly one entry also shows that idle
  // adds no events.
  EXPECT_EQ(heard, std::vector<std::string>{"HitTarget:bite"});
  EXPECT_FLOAT_EQ(m.rx->seenFloat, 2.5f);
  EXPECT_EQ(m.anim->currentAnimationEvent(), nullptr) << "only set while an event is being sent";
}

// ---- Looping events -------------------------------------------------------------

// A walk with events at its very start, a step in the middle and its very end,
// stepped at several frame lengths, including steps that cross a wrap.
class AnimLoopEventTest : public AnimTest, public ::testing::WithParamInterface<float> {};

TEST_P(AnimLoopEventTest, EachEventFiresOncePerCycleInTimelineOrder) {
  const float dt = GetParam();
  const float len = 0.8f;
  auto walk = AnimationClip::Create("Walk", len, true);
  // The events are added in reverse order of time, so the expected order can come only from their
  // position on the timeline.
  walk->AddEvent(len, "End");
  walk->AddEvent(0.4f, "Footstep");
  walk->AddEvent(0.0f, "Start");
  auto c = std::make_shared<AnimatorController>();
  c->AddState("walk", walk);
  Model m = Make(c);
  world.time().maximumDeltaTime = 1.0f;  // let long frames through unclamped

  const double total = 4.2;  // 5.25 cycles, no event lands on the last frame
  // Rounded, because the division may land just below a whole number and a plain cast would drop a
  // frame. The four frame lengths give 252, 126, 14 and 6 steps, each adding up to 4.2 s.
  Step(static_cast<int>(std::lround(total / dt)), dt);

  std::vector<std::string> expected;
  // Builds the expected list cycle by cycle. The end of one cycle and the start of the next share
  // a time, and the end comes first. In cycle 5 the start at 4.0 s still counts, but the step at
  // 4.4 s and the end at 4.8 s do not, so the loop stops.
  for (int k = 0;; ++k) {
    if (k * len <= total) expected.push_back("Start");
    if (k * len + 0.4 <= total) expected.push_back("Footstep");
    if ((k + 1) * len <= total)
      expected.push_back("End");
    else
      break;
  }
  EXPECT_EQ(m.rx->Names(), expected);
  // Starts fall at 0, 0.8, 1.6, 2.4, 3.2 and 4.0 s. These fixed counts guard against a mistake in
  // the loop above that builds the expected list.
  EXPECT_EQ(m.rx->Count("Start"), 6);
  EXPECT_EQ(m.rx->Count("Footstep"), 5);
  EXPECT_EQ(m.rx->Count("End"), 5);
  AnimatorStateInfo info = m.anim->GetCurrentAnimatorStateInfo();
  EXPECT_NEAR(info.normalizedTime, total / len, 1e-4) << "whole cycles count in the integer part";
  // The pose carries just the fraction of the current loop for a looping clip: 5.25 cycles leave
  // 0.25.
  EXPECT_NEAR(m.anim->GetPose().current.normalizedTime, 0.25, 1e-3);
}

// The two short lengths take many steps per cycle. With 0.3 s the step from 0.6 to 0.9 crosses the
// wrap, and with 0.7 s a single step can pass several events, as from 0.7 to 1.4 s, where End,
// Start and Footstep all fall.
INSTANTIATE_TEST_SUITE_P(FrameLengths, AnimLoopEventTest, ::testing::Values(1.0f / 60, 1.0f / 30, 0.3f, 0.7f));

TEST_F(AnimTest, WalkFootstepsFollowTheBoolAndStopWithIt) {
  Model m = Make(MonsterController());
  m.anim->SetBool("Walk", true);
  EXPECT_TRUE(m.anim->GetBool("Walk"));
  Step();
  EXPECT_TRUE(m.anim->IsInTransition());
  EXPECT_TRUE(m.anim->GetNextAnimatorStateInfo().IsName("walk"));
  // Eight frames have now run in total, enough for the 0.1 s fade, which takes about six, to
  // finish.
  Step(7);
  EXPECT_TRUE(m.anim->GetCurrentAnimatorStateInfo().IsName("walk"));
  // Walk time starts with the fade, one frame in; steps at 0.2 and 0.6 of each
  // 0.8 s cycle make six by 2.383 s.
  Step(144 - 8);
  // Walk time 2.383 s lies past the sixth step, at 2.2 s, and short of the seventh, at 2.6 s, so a
  // small timing error does not change the count.
  EXPECT_EQ(m.rx->Count("Footstep"), 6);

  m.anim->SetBool("Walk", false);
  Step(12);
  EXPECT_TRUE(m.anim->GetCurrentAnimatorStateInfo().IsName("idle"));
  // Counted after the fade to idle has ended, so a step played while walk was still fading out
  // would not be blamed on idle. A walk still running would add five steps in the next two
  // seconds.
  const int steps = m.rx->Count("Footstep");
  Step(120);
  EXPECT_EQ(m.rx->Count("Footstep"), steps) << "idle has no steps";
}

// ---- Conditions ---------------------------------------------------------------------

struct ConditionCase {
  const char* label;
  PT type;
  CM mode;
  // Has no part in the bool and trigger rows, which pass 0.
  float threshold;
  float value;  // written with the parameter's own setter
  bool fires;
};
class AnimConditionTest : public AnimTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(AnimConditionTest, TransitionFiresExactlyWhenTheConditionHolds) {
  const ConditionCase p = GetParam();
  auto c = std::make_shared<AnimatorController>();
  c->AddParameter("P", p.type);
  c->AddState("A", AnimationClip::Create("A", 1, true));
  c->AddState("B", AnimationClip::Create("B", 1, true));
  c->AddTransition("A", "B").When(p.mode, "P", p.threshold);
  Model m = Make(c);
  // The setter has to match the declared type, since a write of another type is refused with a
  // warning and this test also expects no warnings.
  switch (p.type) {
    case PT::Bool: m.anim->SetBool("P", p.value != 0); break;
    case PT::Trigger:
      // A trigger can be set but not written as false, so a value of 0 means that it is left
      // alone.
      if (p.value != 0) m.anim->SetTrigger("P");
      break;
    case PT::Float: m.anim->SetFloat("P", p.value); break;
    case PT::Int: m.anim->SetInteger("P", static_cast<int>(p.value)); break;
  }
  // The edge has neither a duration nor an exit time, so one frame is enough to complete the
  // change when its condition holds.
  Step();
  EXPECT_EQ(Current(m.anim), p.fires ? "B" : "A") << p.label;
  // The message after the check is evaluated only on failure, so front() is not called on an empty
  // list.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// Rows whose value equals the threshold pin down that Greater and Less are strict: 0.5 is neither
// above nor below 0.5, and 3 is not below 3.
INSTANTIATE_TEST_SUITE_P(
    Modes, AnimConditionTest,
    ::testing::Values(ConditionCase{"bool true, If", PT::Bool, CM::If, 0, 1, true},
                      ConditionCase{"bool false, If", PT::Bool, CM::If, 0, 0, false},
                      ConditionCase{"bool false, IfNot", PT::Bool, CM::IfNot, 0, 0, true},
                      ConditionCase{"bool true, IfNot", PT::Bool, CM::IfNot, 0, 1, false},
                      ConditionCase{"trigger set", PT::Trigger, CM::If, 0, 1, true},
                      ConditionCase{"trigger not set", PT::Trigger, CM::If, 0, 0, false},
                      ConditionCase{"float above", PT::Float, CM::Greater, 0.5f, 0.6f, true},
                      ConditionCase{"float at threshold, Greater", PT::Float, CM::Greater, 0.5f, 0.5f, false},
                      ConditionCase{"float below", PT::Float, CM::Less, 0.5f, 0.4f, true},
                      ConditionCase{"float at threshold, Less", PT::Float, CM::Less, 0.5f, 0.5f, false},
                      ConditionCase{"int equal", PT::Int, CM::Equals, 3, 3, true},
                      ConditionCase{"int not equal, Equals", PT::Int, CM::Equals, 3, 4, false},
                      ConditionCase{"int NotEqual", PT::Int, CM::NotEqual, 3, 4, true},
                      ConditionCase{"int Greater", PT::Int, CM::Greater, 3, 4, true},
                      ConditionCase{"int Less at threshold", PT::Int, CM::Less, 3, 3, false}),
    cf::testing::ByLabel());

TEST_F(AnimTest, FloatThresholdSwitchesBothWaysAndConditionsAllMustHold) {
  auto c = std::make_shared<AnimatorController>();
  c->AddParameter("Speed", PT::Float);
  c->AddParameter("Grounded", PT::Bool).defaultBool = true;
  c->AddState("idle", AnimationClip::Create("Idle", 1, true));
  c->AddState("run", AnimationClip::Create("Run", 0.5f, true));
  // Conditions chained on one edge must hold together. Leaving run needs a speed below 0.1, not
  // merely below 0.5, so a speed between the two limits keeps whichever state is current.
  c->AddTransition("idle", "run").Greater("Speed", 0.5f).If("Grounded");
  c->AddTransition("run", "idle").Less("Speed", 0.1f);
  Model m = Make(c);

  struct Row {
    float speed;
    bool grounded;
    const char* state;
  };
  // The order matters, because each row starts in the state the row before it left. Speed 0.3
  // gives idle in the first row and run in the fourth, purely because of what came before.
  const Row rows[] = {
      {0.3f, true, "idle"},  {0.7f, false, "idle"},  // both conditions are needed
      {0.7f, true, "run"},   {0.3f, true, "run"},    // between the thresholds it stays
      {0.05f, true, "idle"}, {0.51f, true, "run"},
  };
  for (const Row& r : rows) {
    m.anim->SetFloat("Speed", r.speed);
    m.anim->SetBool("Grounded", r.grounded);
    Step();
    EXPECT_EQ(Current(m.anim), r.state) << "speed " << r.speed << " grounded " << r.grounded;
    EXPECT_FLOAT_EQ(m.anim->GetFloat("Speed"), r.speed);
  }
}

TEST_F(AnimTest, UnknownOrMistypedParametersWarnOnceAndChangeNothing) {
  Model m = Make(MonsterController());
  // Written twice on purpose: the unknown name must add one warning, not two. With the one for the
  // float written to a bool, that makes the two counted below.
  m.anim->SetBool("Run", true);
  m.anim->SetBool("Run", true);
  EXPECT_FALSE(m.anim->GetBool("Run"));
  m.anim->SetFloat("Walk", 3.0f);  // Walk is a bool
  EXPECT_FALSE(m.anim->GetBool("Walk"));
  EXPECT_EQ(warnings.size(), 2u);
  EXPECT_TRUE(m.anim->HasParameter("Attack"));
  EXPECT_FALSE(m.anim->HasParameter("Run"));
  // Half a second without leaving idle shows that the refused writes did not reach the graph
  // either: a true Walk would have started a fade on the first frame.
  Step(30);
  EXPECT_EQ(Current(m.anim), "idle");
}

TEST_F(AnimTest, HashedIdsAddressTheSameParameters) {
  Model m = Make(MonsterController());
  const int walk = Animator::StringToHash("Walk");
  m.anim->SetBool(walk, true);
  EXPECT_TRUE(m.anim->GetBool("Walk"));
  // Both the walk edge out of idle and the attack edge can now pass in the same frame, so the
  // result shows which of them is tried first.
  m.anim->SetTrigger(Animator::StringToHash("Attack"));
  Step();
  EXPECT_TRUE(m.anim->GetCurrentAnimatorStateInfo().IsName("attack")) << "any-state transitions come first";
}

// ---- Exit times ----------------------------------------------------------------

TEST_F(AnimTest, LoopingExitTimeBelowOneWaitsForThatFractionOfTheNextLoop) {
  auto c = std::make_shared<AnimatorController>();
  c->AddParameter("Bored", PT::Bool);
  c->AddState("idle", AnimationClip::Create("Idle", 1.0f, true));
  c->AddState("fidget", AnimationClip::Create("Fidget", 1.0f, false));
  // The exit time is a point that the loop has to pass while the condition holds, not a minimum
  // age. At 0.7 the point is already behind, so the edge has to wait.
  c->AddTransition("idle", "fidget").If("Bored").ExitTime(0.5f);
  Model m = Make(c);
  Step(42);  // 0.7 of the first loop: past the exit point
  m.anim->SetBool("Bored", true);
  // World time and idle time both start at 0 and the clip lasts 1 s, so the next passage of 0.5 is
  // at 1.5 s.
  const double at = StepUntil([&] { return m.anim->GetCurrentAnimatorStateInfo().IsName("fidget"); });
  EXPECT_NEAR(at, 1.5, 1.5 * kDt) << "fires when the next loop passes 0.5";
}

TEST_F(AnimTest, TransitionsWithoutConditionsOrExitTimeAreIgnored) {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("A", AnimationClip::Create("A", 0.2f, false));
  c->AddState("B");
  c->AddTransition("A", "B");  // would fire every frame
  // This edge has a usable exit time, but its target is not a state in the graph.
  c->AddTransition("A", "C").ExitTime(0.5f);
  Model m = Make(c);
  // A passes half of its 0.2 s clip after 0.1 s, so the edge to the missing state would have come
  // due well within these 30 frames.
  Step(30);
  EXPECT_EQ(Current(m.anim), "A");
  // One warning for each of the two bad edges, even after 30 frames, so the graph is not
  // complained about again every frame.
  EXPECT_EQ(warnings.size(), 2u);
}

// ---- Play and state info ----------------------------------------------------------

TEST_F(AnimTest, PlayJumpsAndStateInfoDescribesTheState) {
  Model m = Make(MonsterController());
  m.anim->SetBool("Walk", true);  // or walk would fade straight back to idle
  m.anim->Play("walk");
  AnimatorStateInfo info = m.anim->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("walk"));
  // A state answers to its plain name and to the name with the layer in front.
  EXPECT_TRUE(info.IsName("Base Layer.walk"));
  EXPECT_FALSE(info.IsName("idle"));
  EXPECT_FLOAT_EQ(info.length, 0.8f);
  EXPECT_TRUE(info.loop);
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.0f);
  // 24 frames are 0.4 s, half of the 0.8 s clip.
  Step(24);
  EXPECT_NEAR(m.anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 1e-4f);

  m.anim->Play("walk");
  EXPECT_NEAR(m.anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 1e-4f) << "already playing: unchanged";
  // Giving a start time makes the difference: with one, the state jumps to that point even though
  // it is already playing.
  m.anim->Play("walk", 0, 0.25f);
  EXPECT_NEAR(m.anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f, 1e-5f);

  // An unknown name costs a warning and leaves the current state playing.
  m.anim->Play("nope");
  EXPECT_TRUE(m.anim->GetCurrentAnimatorStateInfo().IsName("walk"));
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(AnimTest, CrossFadeInFixedTimeBlendsForThatLong) {
  Model m = Make(MonsterController());
  // With Walk false, the edge from walk back to idle would pass as soon as walk was current and
  // spoil the checks at the end.
  m.anim->SetBool("Walk", true);
  m.anim->CrossFadeInFixedTime("walk", 0.2f);
  EXPECT_TRUE(m.anim->IsInTransition());
  const double done = StepUntil([&] { return !m.anim->IsInTransition(); });
  // The fade begins at world time 0, so the time at which it ends is also its length, about 12
  // frames.
  EXPECT_NEAR(done, 0.2, 1.5 * kDt);
  EXPECT_TRUE(m.anim->GetCurrentAnimatorStateInfo().IsName("walk"));
  // The faded-in clip runs from the start of the fade: 0.2 s of a 0.8 s clip gives 0.25. Had it
  // waited for the fade to end, this would be close to 0.
  EXPECT_NEAR(m.anim->GetCurrentAnimatorStateInfo().normalizedTime, done / 0.8, 1e-4)
      << "the faded-in state played during the fade";
}

TEST_F(AnimTest, NonLoopingNormalizedTimeGrowsPastOneAndStateSpeedShortensLength) {
  auto c = std::make_shared<AnimatorController>();
  // State speed 2 plays the 0.5 s clip in 0.25 s, and that is the length reported.
  c->AddState("once", AnimationClip::Create("Once", 0.5f, false), 2.0f);
  Model m = Make(c);
  EXPECT_FLOAT_EQ(m.anim->GetCurrentAnimatorStateInfo().length, 0.25f);
  // Half a second is two lengths of 0.25 s, so the state's time reaches 2 while the pose stays at
  // the clip's end, 1.
  Step(30);
  EXPECT_NEAR(m.anim->GetCurrentAnimatorStateInfo().normalizedTime, 2.0f, 1e-4f);
  EXPECT_FLOAT_EQ(m.anim->GetPose().current.normalizedTime, 1.0f);
}

TEST_F(AnimTest, AnimatorRunsAfterUpdateAndBeforeLateUpdate) {
  struct Driver : Component {
    Ref<Animator> anim;
    std::string seenInLate;
    void Update() override {
      // Sets the trigger in Update of one frame and looks in LateUpdate of that same frame. An
      // animator running before Update or after LateUpdate would still show idle there.
      if (Time::frameCount() == 3) anim->SetTrigger("Attack");
    }
    void LateUpdate() override {
      if (Time::frameCount() == 3) seenInLate = std::string(anim->GetCurrentAnimatorStateInfo().name);
    }
  };
  // The driver is created before the animator and still sees its result.
  GameObject* go = GameObject::Create("M");
  auto* d = go->AddComponent<Driver>();
  auto* a = go->AddComponent<Animator>(MonsterController());
  d->anim = a;
  Step(3);
  EXPECT_EQ(d->seenInLate, "attack");
}

// ---- Pausing --------------------------------------------------------------------

TEST_F(AnimTest, DisabledAnimatorOrInactiveObjectHoldsStillAndKeepsItsState) {
  Model m = Make(MonsterController());
  m.anim->SetBool("Walk", true);
  m.anim->Play("walk");
  // 15 frames are 0.25 s, past the footstep at 0.2 s and before the one at 0.6 s. That leaves a
  // step waiting that a wrongly running animator would play.
  Step(15);
  const float before = m.anim->GetCurrentAnimatorStateInfo().normalizedTime;
  const int steps = m.rx->Count("Footstep");
  EXPECT_EQ(steps, 1);

  m.anim->SetEnabled(false);
  // Parameters can still be written while the animator is disabled. The value is kept, but no
  // transition looks at it until the animator runs again.
  m.anim->SetTrigger("Attack");
  Step(120);
  EXPECT_FLOAT_EQ(m.anim->GetCurrentAnimatorStateInfo().normalizedTime, before);
  EXPECT_EQ(m.rx->Count("Footstep"), steps);
  EXPECT_TRUE(m.anim->GetCurrentAnimatorStateInfo().IsName("walk"));

  m.anim->SetEnabled(true);
  Step();
  EXPECT_TRUE(m.anim->GetCurrentAnimatorStateInfo().IsName("attack")) << "the held trigger is seen on resume";

  // The attack has only just begun, so its hit at 0.3 s is still to come and the pause falls
  // before it.
  m.go->SetActive(false);
  const float held = m.anim->GetCurrentAnimatorStateInfo().normalizedTime;
  Step(60);
  EXPECT_FLOAT_EQ(m.anim->GetCurrentAnimatorStateInfo().normalizedTime, held);
  EXPECT_EQ(m.rx->Count("HitTarget"), 0);
  m.go->SetActive(true);
  // One second is enough for the rest of the attack. A single hit shows that the play went on from
  // where it was held, with the event neither lost nor sent twice.
  Step(60);
  EXPECT_EQ(m.rx->Count("HitTarget"), 1);
}

TEST_F(AnimTest, ZeroTimeScaleFreezesNormalAnimatorsButNotUnscaledOnes) {
  Model normal = Make(MonsterController(), "Normal");
  Model ui = Make(MonsterController(), "Ui");
  ui.anim->updateMode = AnimatorUpdateMode::UnscaledTime;
  for (Model* m : {&normal, &ui}) {
    m->anim->SetBool("Walk", true);
    m->anim->Play("walk");
  }
  Time::SetTimeScale(0);
  // 48 frames are 0.8 s of unscaled time, exactly one walk cycle with its two footsteps.
  Step(48);
  EXPECT_FLOAT_EQ(normal.anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.0f);
  EXPECT_NEAR(ui.anim->GetCurrentAnimatorStateInfo().normalizedTime, 1.0f, 1e-4f);
  EXPECT_EQ(ui.rx->Count("Footstep"), 2);
  Time::SetTimeScale(1);
}

// ---- Handlers that tear things down ---------------------------------------------------

struct TeardownCase {
  const char* label;
  Receiver::Then then;
  // Looked at after the whole run, so both ways of destroying the object give false here.
  bool objectSurvivesFrame;
  int messagesAfterHit;  // of the "After" event at the same time
};
class AnimTeardownTest : public AnimTest, public ::testing::WithParamInterface<TeardownCase> {};

TEST_P(AnimTeardownTest, RemainingEventsAreDroppedSafely) {
  const TeardownCase p = GetParam();
  auto attack = AnimationClip::Create("Attack", 0.5f, false);
  attack->AddEvent(0.25f, "HitTarget");
  // Shares its time with the hit, so it is due in the same frame, right after the handler has torn
  // something down. Late comes in a later frame and tests what happens from then on.
  attack->AddEvent(0.25f, "After");
  attack->AddEvent(0.4f, "Late");
  auto c = std::make_shared<AnimatorController>();
  c->AddState("attack", attack);
  Model m = Make(c);
  m.rx->then = p.then;
  // The raw pointers in the model may dangle once the handler has run. These Refs turn false
  // instead and can be tested.
  Ref<GameObject> go(m.go);
  Ref<Receiver> rx(m.rx);
  std::vector<std::string> seen;
  // Collected in a local list, because the receiver's own record is lost when its object is
  // destroyed.
  m.anim->onAnimationEvent.AddListener([&](const AnimationEvent& e) { seen.push_back(e.functionName); });
  Step(60);
  EXPECT_EQ(static_cast<bool>(go), p.objectSurvivesFrame) << p.label;
  const int after = static_cast<int>(std::count(seen.begin(), seen.end(), std::string("After")));
  EXPECT_EQ(after, p.messagesAfterHit) << p.label;
  if (rx) {
    EXPECT_EQ(rx->Count("Late"), 0) << "a disabled animator sends nothing more";
  }
}

// Immediate destruction and disabling both cut off the second event of the frame. Destruction at
// the end of the frame leaves the object alive until then, so that event still goes out.
INSTANTIATE_TEST_SUITE_P(
    Handlers, AnimTeardownTest,
    ::testing::Values(TeardownCase{"DestroyImmediate", Receiver::Then::DestroyImmediateSelf, false, 0},
                      TeardownCase{"Destroy at frame end", Receiver::Then::DestroySelf, false, 1},
                      TeardownCase{"disable the animator", Receiver::Then::DisableAnimator, true, 0}),
    cf::testing::ByLabel());

TEST_F(AnimTest, HandlerDestroyingAnotherAnimatedObjectSkipsIt) {
  Model first = Make(MonsterController(), "First");
  Model second = Make(MonsterController(), "Second");
  first.rx->then = Receiver::Then::DestroyOther;
  // Both attacks start in the same frame and would hit in the same frame. First was created before
  // Second, and its handler removes Second before Second has sent anything.
  first.rx->other = second.go;
  Ref<GameObject> secondRef(second.go);
  int secondEvents = 0;
  // Counts in a local variable, since the receiver of the second object will be gone when the
  // result is checked.
  second.anim->onAnimationEvent.AddListener([&](const AnimationEvent&) { ++secondEvents; });
  first.anim->Play("attack");
  second.anim->Play("attack");
  Step(60);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(first.rx->Count("HitTarget"), 1);
  EXPECT_EQ(secondEvents, 0) << "destroyed before its turn in the same frame";
}

// Transitions find their parameters once per binding: every way the graph or
// the controller changes must still reach the right parameter.
TEST_F(AnimTest, ConditionsFollowParametersAndEdgesAddedOrSwappedAfterBinding) {
  auto c = std::make_shared<AnimatorController>();
  c->AddParameter("Back", PT::Bool);
  c->AddState("A", AnimationClip::Create("A", 1, true));
  c->AddState("B", AnimationClip::Create("B", 1, true));
  c->AddTransition("A", "B").If("Later");  // not a parameter yet
  // The edge is kept by reference so that a condition can be added to it once the animator has
  // already bound the graph.
  AnimatorStateTransition& back = c->AddTransition("B", "A").If("Back");
  Model m = Make(c);
  Step(3);
  EXPECT_EQ(Current(m.anim), "A");
  EXPECT_EQ(warnings.size(), 1u) << "a missing parameter warns once";

  c->AddParameter("Later", PT::Bool);  // the graph moves: bound again
  m.anim->SetBool("Later", true);
  Step();
  EXPECT_EQ(Current(m.anim), "B") << "a parameter added later is found";
  // Cleared so that the model stays in A after the way back is taken; otherwise the first edge
  // would send it to B again.
  m.anim->SetBool("Later", false);

  back.If("AlsoBack");  // a condition added to a bound edge, with no new parameter
  m.anim->SetBool("Back", true);
  // Back alone satisfied this edge before the change. Staying in B shows that the new condition is
  // read, and that a condition on a missing parameter counts as failed.
  Step(3);
  EXPECT_EQ(Current(m.anim), "B") << "every condition of the edge counts, the new one too";
  c->AddParameter("AlsoBack", PT::Bool);
  m.anim->SetBool("AlsoBack", true);
  Step();
  EXPECT_EQ(Current(m.anim), "A");

  // Another controller whose parameters sit in another order.
  auto other = std::make_shared<AnimatorController>();
  // The padding puts Go in third place, while the old controller had Back first. Positions
  // remembered from the old graph would read the wrong parameters here.
  other->AddParameter("Pad", PT::Float);
  other->AddParameter("Pad2", PT::Int);
  other->AddParameter("Go", PT::Trigger);
  other->AddState("X", AnimationClip::Create("X", 1, true));
  other->AddState("Y", AnimationClip::Create("Y", 1, true));
  other->AddTransition("X", "Y").If("Go").Greater("Pad", 0.5f);
  m.anim->runtimeAnimatorController = other;
  m.anim->SetTrigger("Go");
  // The trigger is set but its partner condition fails. A failed edge must leave the trigger set,
  // or the step after Pad is raised would have nothing left to use.
  Step(2);
  EXPECT_EQ(Current(m.anim), "X") << "Pad is still 0";
  m.anim->SetFloat("Pad", 1);
  Step();
  EXPECT_EQ(Current(m.anim), "Y");
  EXPECT_FALSE(m.anim->GetBool("Go")) << "the trigger it used is reset";
}

// A state whose transitions all failed is not tried again until something
// they read may have moved: every such change must be seen on the next frame.
TEST_F(AnimTest, FailedTransitionsAreTriedAgainAfterEveryKindOfChange) {
  auto graph = [](bool passing) {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("b", PT::Bool);
    c->AddParameter("t", PT::Trigger);
    c->AddParameter("f", PT::Float);
    c->AddParameter("i", PT::Int);
    c->AddState("A", AnimationClip::Create("A", 1, true));
    c->AddState("B", AnimationClip::Create("B", 1, true));
    c->AddState("C", AnimationClip::Create("C", 1, true));
    // One edge for each kind of parameter, none of which passes with the default values, so A
    // holds until a case changes something.
    c->AddTransition("A", "B").If("b");
    c->AddTransition("A", "B").If("t");
    c->AddTransition("A", "B").Greater("f", 0.5f);
    c->AddTransition("A", "B").Equals("i", 3);
    // Bool b is false by default, so arriving in C leads straight on to B. That lets the two cases
    // that move to C end in the same state as the others.
    c->AddTransition("C", "B").IfNot("b");
    // This edge holds at once with the default values. The controller-swap case uses it to show
    // that the new graph is tried even though no parameter was written.
    if (passing) c->AddTransition("A", "B").IfNot("b");
    return c;
  };
  struct Case {
    const char* label;
    std::function<void(Model&, AnimatorController&)> change;
  };
  const Case cases[] = {
      {"a bool by name", [](Model& m, AnimatorController&) { m.anim->SetBool("b", true); }},
      {"a bool by id", [](Model& m, AnimatorController&) { m.anim->SetBool(Animator::StringToHash("b"), true); }},
      {"a trigger", [](Model& m, AnimatorController&) { m.anim->SetTrigger("t"); }},
      {"a float", [](Model& m, AnimatorController&) { m.anim->SetFloat("f", 1); }},
      {"an int by id", [](Model& m, AnimatorController&) { m.anim->SetInteger(Animator::StringToHash("i"), 3); }},
      {"another state", [](Model& m, AnimatorController&) { m.anim->Play("C"); }},
      {"a cross-fade", [](Model& m, AnimatorController&) { m.anim->CrossFadeInFixedTime("C", 0.05f); }},
      {"a new edge", [](Model&, AnimatorController& c) { c.AddTransition("A", "B").IfNot("b"); }},
      {"another controller", [&](Model& m, AnimatorController&) { m.anim->runtimeAnimatorController = graph(true); }},
  };
  for (const Case& k : cases) {
    // A fresh graph per case, because one case adds an edge to it and that edge would make the
    // later cases pass by themselves.
    auto c = graph(false);
    Model m = Make(c);
    // Gives the transitions time to fail and be set aside. Without these frames the change would
    // meet edges that had not been tried yet, and the test would prove nothing.
    Step(10);
    ASSERT_EQ(Current(m.anim), "A") << k.label;
    k.change(m, *c);
    // Most cases need one frame. The cross-fade needs more: 0.05 s is three frames, and the edge
    // from C to B can follow once C is current.
    Step(6);
    EXPECT_EQ(Current(m.anim), "B") << k.label;
    DestroyImmediate(m.go);
  }
}

// Writing a parameter the value it already holds cannot make a failed
// transition pass, so it is not a reason to try them again. Two animators get
// the same writes, mostly repeats of the value held. The reference's graph has
// one more edge, with an exit time and a condition that never holds: it never
// passes, but it makes the reference try every transition every frame.
TEST_F(AnimTest, RewritingTheHeldValueChangesNothingAgainstTryingEveryFrame) {
  auto graph = [](bool reference) {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("b", PT::Bool);
    c->AddParameter("t", PT::Trigger);
    c->AddParameter("f", PT::Float);
    c->AddParameter("i", PT::Int);
    c->AddParameter("never", PT::Bool);
    auto once = AnimationClip::Create("Once", 0.4f, false);
    // Only C carries an event, so the messages compared at the end also cover the time spent in
    // that state.
    once->AddEvent(0.1f, "Mid");
    c->AddState("A", AnimationClip::Create("A", 0.5f, true));
    c->AddState("B", AnimationClip::Create("B", 0.7f, true));
    c->AddState("C", once);
    c->AddState("D", AnimationClip::Create("D", 0.3f, true));
    c->AddTransition("A", "B").If("b").Greater("f", 0.25f).Duration(0.05f);
    c->AddTransition("B", "A").IfNot("b");
    // Of the floats drawn below only -0.7 is under -0.5, and i must not be 2. D is then left
    // either when i becomes 2 or halfway through its loop while b is true.
    c->AddTransition("B", "D").Less("f", -0.5f).NotEqual("i", 2);
    c->AddTransition("D", "A").Equals("i", 2).Duration(0.1f);
    c->AddTransition("C", "A").ExitTime(1);
    c->AddTransition("D", "B").ExitTime(0.5f).If("b");
    // Needs the trigger and an i of 4 or 5 together. The trigger may be set many frames before i
    // is high enough, so a late change of i has to wake this edge.
    c->AddAnyStateTransition("C").If("t").Greater("i", 3);
    if (reference) c->AddAnyStateTransition("A").ExitTime(0.5f).If("never");
    return c;
  };
  Model subject = Make(graph(false), "Subject");
  Model reference = Make(graph(true), "Reference");

  Rng& rng = world.random();
  bool b = false;
  float f = 0;
  int i = 0;
  // Chosen for comparisons that are easy to get wrong: 0 and -0 are equal but differ in their
  // bits, NaN is not equal even to itself, and 0.25 sits exactly on the strict threshold of the
  // edge from A to B.
  const float floats[] = {0.0f, -0.0f, 0.3f, -0.7f, std::nanf(""), 0.25f};
  int changed = 0;
  std::vector<std::string> visited;
  for (int frame = 0; frame < 3000; ++frame) {
    // Most frames write back what is held; now and then one thing really changes.
    const int roll = rng.Range(0, 12);
    if (roll == 0) b = !b;
    if (roll == 1) f = floats[rng.Range(0, 6)];
    if (roll == 2) i = rng.Range(0, 6);
    // Counts the rolls that may change a value, about a quarter of the frames or 750 in the run. A
    // redrawn float or int can turn out the same as before, so real changes are fewer.
    changed += roll < 3;
    const bool trigger = roll == 3, reset = roll == 4;
    // Both animators get identical writes in the same order, so any difference between them must
    // come from when the transitions are tried.
    for (Animator* a : {subject.anim, reference.anim}) {
      a->SetBool("b", b);
      a->SetFloat("f", f);
      a->SetInteger(Animator::StringToHash("i"), i);
      if (trigger) a->SetTrigger("t");
      if (reset) a->ResetTrigger("t");
    }
    Step();
    const AnimatorStateInfo x = subject.anim->GetCurrentAnimatorStateInfo(),
                            y = reference.anim->GetCurrentAnimatorStateInfo();
    ASSERT_EQ(x.name, y.name) << "frame " << frame;
    // Compared bit for bit, without a tolerance: both add up the same time steps, so a transition
    // taken even one frame apart would show.
    ASSERT_EQ(FloatBits(x.normalizedTime), FloatBits(y.normalizedTime)) << "frame " << frame;
    ASSERT_EQ(subject.anim->GetNextAnimatorStateInfo().name, reference.anim->GetNextAnimatorStateInfo().name)
        << "frame " << frame;
    ASSERT_EQ(subject.anim->GetBool("t"), reference.anim->GetBool("t")) << "frame " << frame;
    if (std::find(visited.begin(), visited.end(), x.name) == visited.end()) visited.emplace_back(x.name);
  }
  EXPECT_GT(changed, 200);
  // Guards the comparison itself. Two animators that sat in one state for the whole run would
  // agree without proving anything.
  EXPECT_EQ(visited.size(), 4u) << "the run should pass through every state: " << ::testing::PrintToString(visited);
  EXPECT_GT(subject.rx->Count("Mid"), 0);
  EXPECT_EQ(subject.rx->Names(), reference.rx->Names());
}

// The animator keeps pointers to the bound graph's states, never copies of
// them: states added later and fields edited in place are read as they are now.
TEST_F(AnimTest, StatesAddedOrEditedAfterBindingAreReadAsTheyAreNow) {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("A", AnimationClip::Create("A", 1, true));
  Model m = Make(c);
  Step();
  // Keeps the address of each state as the graph grows. These pointers are used again after 40
  // additions, so adding states must not move the earlier ones.
  std::vector<AnimatorState*> added;
  for (int k = 0; k < 40; ++k)  // enough to spread over many blocks of the graph's storage
    added.push_back(&c->AddState("S" + std::to_string(k), AnimationClip::Create("S", 0.5f + k, k % 2 == 0), 1 + k % 3));
  for (int k = 0; k < 40; k += 7) {
    const std::string name = "S" + std::to_string(k);
    m.anim->Play(name);
    Step();
    const AnimatorStateInfo info = m.anim->GetCurrentAnimatorStateInfo();
    EXPECT_EQ(info.name, name);
    EXPECT_EQ(info.loop, k % 2 == 0) << name;
    // For k = 7 the clip lasts 7.5 s and the speed is 1 + 7 % 3 = 2, so the length is 3.75 s. The
    // odd k also makes it a clip that does not loop.
    EXPECT_FLOAT_EQ(info.length, (0.5f + k) / static_cast<float>(1 + k % 3)) << name;
  }
  // Edited in place, without the graph's revision moving.
  AnimatorState& s = *added[35];
  // S35 is already playing and one frame in, so the explicit start time is needed to put it back
  // to 0 before its new speed is measured.
  m.anim->Play("S35", 0, 0.0f);
  s.speed = 4;
  s.motion = AnimationClip::Create("Long", 8, false);
  // The new clip of 8 s at speed 4 gives 2 s, read without a step in between, so the edit shows
  // immediately.
  EXPECT_FLOAT_EQ(m.anim->GetCurrentAnimatorStateInfo().length, 2.0f);
  EXPECT_FALSE(m.anim->GetCurrentAnimatorStateInfo().loop);
  // Set on the state while its clip remains a non-looping one, so the value read back below comes
  // from the state.
  s.loop = true;
  Step(30);
  EXPECT_TRUE(m.anim->GetCurrentAnimatorStateInfo().loop);
  // 30 frames are 0.5 s. At speed 4 that is 2 s of the 8 s clip, so 0.25.
  EXPECT_NEAR(m.anim->GetCurrentAnimatorStateInfo().normalizedTime, 30 * kDt * 4 / 8, 1e-4);

  auto other = std::make_shared<AnimatorController>();
  other->AddState("Z", AnimationClip::Create("Z", 3, true));
  m.anim->runtimeAnimatorController = other;
  Step();
  EXPECT_EQ(Current(m.anim), "Z");
  EXPECT_FLOAT_EQ(m.anim->GetCurrentAnimatorStateInfo().length, 3.0f);
  // The name belonged to the replaced graph. Finding it now would mean that the animator still
  // held a pointer into a controller it no longer uses.
  m.anim->Play("S35");
  EXPECT_EQ(Current(m.anim), "Z") << "the old graph's states are gone with it";
}

TEST_F(AnimTest, ControllerSwapRestartsInTheNewDefaultState) {
  Model m = Make(MonsterController());
  m.anim->SetBool("Walk", true);
  Step(30);
  auto other = std::make_shared<AnimatorController>();
  other->AddParameter("Walk", PT::Bool);
  other->AddState("sleep", AnimationClip::Create("Sleep", 2, true));
  // Names the starting state outright.
  other->defaultState = "sleep";
  m.anim->runtimeAnimatorController = other;
  // Read without a step after the swap, so the new graph must already be in use by the time the
  // state is asked for.
  EXPECT_TRUE(m.anim->GetCurrentAnimatorStateInfo().IsName("sleep"));
  // Both controllers have a parameter of this name, and it was true in the old one, so a value
  // carried over would show here.
  EXPECT_FALSE(m.anim->GetBool("Walk")) << "parameters start from the new defaults";
  // Having no controller is allowed: frames go on running, and the state info reports itself as
  // not valid instead of keeping the last state.
  m.anim->runtimeAnimatorController = nullptr;
  Step(5);
  EXPECT_FALSE(m.anim->GetCurrentAnimatorStateInfo().valid());
}

}  // namespace
