// Tweens: eases, loops, kill / complete, targets, time, sequences.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tweens.h"

using namespace cf;

namespace {

// Steps of 1/8 s add up exactly in float, so positions can be compared exactly.
constexpr float kDt = 0.125f;

// Object creation and tween calls take no world argument; they work on the current one. The
// fixture owns that world as a member, so a test starts with no tweens left over from the test
// before it.
class TweenTest : public ::testing::Test {
 protected:
  // One frame advances 1/8 s, so Step(8) is one second and Step(4) is half of a one-second tween.
  // The frame counts in the tests below are derived from this.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Tick(kDt);
  }
  GameObject* Make(const char* name = "T", Vector3 pos = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    return go;
  }
  World world{7};
};

// For results that go through arithmetic which can round, such as parent transforms or
// interpolation. End values are compared with EXPECT_EQ instead, since a finished tween must hold
// exactly the value it was given.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Same rotation (either sign of the quaternion).
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float degrees = 0.05f) {
  EXPECT_LT(Quaternion::Angle(a, b), degrees) << "(" << a.x << "," << a.y << "," << a.z << "," << a.w << ") vs (" << b.x
                                              << "," << b.y << "," << b.z << "," << b.w << ")";
}

// ---- Eases ---------------------------------------------------------------

struct EasePoint {
  Ease ease;
  // Progress through the tween from 0 to 1; expected is the eased share of the change, which may
  // lie outside that range for Back and Elastic.
  float t;
  float expected;
};

TEST(EaseTest, KnownPoints) {
  // Closed forms: OutQuad 1-(1-t)^2, OutCubic 1-(1-t)^3, InBack t^2((s+1)t-s) with s = 1.70158,
  // OutBounce 7.5625(t-1.5/2.75)^2+0.75 on its second arc, OutElastic 2^-10t sin((t-p/4)2pi/p)+1 with p = 0.3.
  const EasePoint table[] = {
      {Ease::Linear, 0.5f, 0.5f},          {Ease::Linear, 0.25f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutQuad, 0.25f, 0.4375f},     {Ease::InQuad, 0.5f, 0.25f},       {Ease::InQuad, 0.25f, 0.0625f},
      {Ease::InOutQuad, 0.5f, 0.5f},       {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutSine, 0.5f, 0.5f},     {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::OutBack, 0.5f, 1.0876975f},   {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::Unset, 0.5f, 0.75f},
  };
  // InBack at 0.5 works out as 0.25 * (2.70158 * 0.5 - 1.70158) = -0.0876975, and OutBack is 1
  // minus that. The Unset row expects 0.75, the OutQuad value, which pins down the default ease.
  for (const auto& p : table) {
    SCOPED_TRACE(static_cast<int>(p.ease));
    EXPECT_NEAR(EaseEvaluate(p.ease, p.t), p.expected, 1e-5f) << "t=" << p.t;
  }
}

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsExactlyAtOne) {
  // The loop walks the enum by number, so it relies on the eases being contiguous, with Unset
  // first and InOutBounce last. A new ease placed after InOutBounce would not be covered until
  // this bound is moved.
  for (int e = static_cast<int>(Ease::Unset); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(EaseEvaluate(static_cast<Ease>(e), 0.0f), 0.0f);
    // Compared exactly, not with a tolerance: formulas with powers or sines can miss 1 by a
    // rounding error, and that error would show up in the end value of a tween.
    EXPECT_EQ(EaseEvaluate(static_cast<Ease>(e), 1.0f), 1.0f);
    EXPECT_EQ(EaseEvaluate(static_cast<Ease>(e), -0.5f), 0.0f) << "clamped below";
    EXPECT_EQ(EaseEvaluate(static_cast<Ease>(e), 1.5f), 1.0f) << "clamped above";
  }
}

TEST(EaseTest, OutMirrorsInAndInOutIsSymmetric) {
  const Ease families[][3] = {
      {Ease::InSine, Ease::OutSine, Ease::InOutSine},       {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
      {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
      {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
      {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},       {Ease::InBack, Ease::OutBack, Ease::InOutBack},
      {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce}, {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
  };
  // The order inside a row matters: f[0] is the In ease, f[1] the Out ease and f[2] the InOut ease
  // of the same family.
  for (const auto& f : families) {
    SCOPED_TRACE(static_cast<int>(f[0]));
    for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
      // Out is In turned round in both time and value. For Quad at t = 0.3, InQuad(0.7) is 0.49,
      // so OutQuad must give 0.51.
      EXPECT_NEAR(EaseEvaluate(f[1], t), 1.0f - EaseEvaluate(f[0], 1.0f - t), 1e-5f) << "t=" << t;
      // Point symmetry about (0.5, 0.5): for Quad, 0.02 at t = 0.1 pairs with 0.98 at t = 0.9.
      EXPECT_NEAR(EaseEvaluate(f[2], t) + EaseEvaluate(f[2], 1.0f - t), 1.0f, 1e-5f) << "t=" << t;
    }
    EXPECT_NEAR(EaseEvaluate(f[2], 0.5f), 0.5f, 1e-5f);
  }
}

TEST(EaseTest, BackAndElasticOvershootAndTakeTheirParameters) {
  EXPECT_GT(EaseEvaluate(Ease::OutBack, 0.7f), 1.0f);
  EXPECT_LT(EaseEvaluate(Ease::InBack, 0.3f), 0.0f);
  EXPECT_GT(EaseEvaluate(Ease::OutBack, 0.5f, 3.0f), EaseEvaluate(Ease::OutBack, 0.5f)) << "bigger overshoot";
  // With the overshoot s close to 0, t^2((s+1)t - s) shrinks to t^3, so the Out form at one half
  // is 1 - 0.5^3 = 0.875.
  EXPECT_NEAR(EaseEvaluate(Ease::OutBack, 0.5f, 1e-6f), 0.875f, 1e-4f) << "no overshoot is OutCubic";
  // Amplitude 2, period 0.4 at t = 0.1: 2 * 2^-1 * sin((0.1 - s) * 2pi / 0.4), s = 0.4 / 2pi * asin(1/2).
  float s = 0.4f / (2 * Mathf::PI) * std::asin(0.5f);
  // Here s comes to 0.0333, which makes the angle of the sine 60 degrees, so the expected value is
  // about 1.866. The amplitude scales the swing and also shifts its phase through the arcsine.
  float expected = 2 * 0.5f * std::sin((0.1f - s) * 2 * Mathf::PI / 0.4f) + 1;
  EXPECT_NEAR(EaseEvaluate(Ease::OutElastic, 0.1f, 2.0f, 0.4f), expected, 1e-5f);
}

// ---- Moves, end values, timing ------------------------------------------------

TEST_F(TweenTest, MoveReachesTheEndValueExactlyWithTheDefaultEase) {
  GameObject* go = Make("A", {0.3f, 0.9f, -1.7f});
  // Most of these decimals have no exact float form, so computing start + (end - start) may land
  // beside end. The test therefore requires the last step to give end itself.
  const Vector3 start{0.3f, 0.9f, -1.7f}, end{1.1f, -2.3f, 0.7f};
  Tween t = DOMove(go->transform(), end, 1.0f);
  EXPECT_EQ(go->transform()->position(), start) << "nothing moves before the next Tweens step";
  Step(4);  // half way: OutQuad gives 0.75 of the change
  ExpectNear(go->transform()->position(), start + (end - start) * 0.75f);
  EXPECT_TRUE(t.IsPlaying());
  Step(4);
  EXPECT_EQ(go->transform()->position(), end);
  EXPECT_FALSE(t.IsActive()) << "killed on completion";
  Step(2);
  EXPECT_EQ(go->transform()->position(), end);
}

TEST_F(TweenTest, AxisAndLocalTweensComposeAndHitTheirEnds) {
  GameObject* parent = Make("P", {10, 0, 0});
  parent->transform()->SetLocalScale({2, 2, 2});
  GameObject* child = Make("C");
  // Passing false keeps the child's local values, so it starts at local zero with scale one under
  // the moved and doubled parent.
  child->transform()->SetParent(parent->transform(), false);
  Transform* c = child->transform();
  // Two tweens share the local position and a third drives one axis of the scale. Each must write
  // its own axis and keep the current value of the others, or the later one would undo the earlier
  // one.
  DOLocalMoveX(c, 3, 0.5f).SetEase(Ease::Linear);
  DOLocalMoveY(c, -1, 1.0f).SetEase(Ease::Linear);
  DOScaleZ(c, 4, 0.25f);
  DOMoveZ(parent->transform(), 5, 0.5f);
  Step(2);  // 0.25 s
  EXPECT_FLOAT_EQ(c->localPosition().x, 1.5f);
  EXPECT_FLOAT_EQ(c->localPosition().y, -0.25f);
  EXPECT_EQ(c->localScale(), (Vector3{1, 1, 4}));
  Step(6);
  EXPECT_EQ(c->localPosition(), (Vector3{3, -1, 0}));
  EXPECT_EQ(parent->transform()->position(), (Vector3{10, 0, 5}));
  // The parent's scale of 2 applies to the local offset: x = 10 + 2 * 3 = 16, y = 2 * -1 = -2, and
  // z = 5 comes from the parent alone.
  ExpectNear(c->position(), Vector3{16, -2, 5});
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheNextStepNotInline) {
  GameObject* go = Make();
  int completes = 0;
  // Even with no duration, the call must return before anything is applied. Otherwise the
  // OnComplete chained after it would be attached too late to be called.
  DOScale(go->transform(), 3.0f, 0.0f).OnComplete([&] { ++completes; });
  EXPECT_EQ(go->transform()->localScale(), Vector3::one());
  EXPECT_EQ(completes, 0);
  Step();
  EXPECT_EQ(go->transform()->localScale(), (Vector3{3, 3, 3}));
  EXPECT_EQ(completes, 1);
}

struct PhaseLog : Component {
  // Must be set before the first tick after the component is added, because both methods below use
  // it without a null check.
  std::vector<std::string>* log = nullptr;
  void Update() override { log->push_back("Update" + std::to_string(Time::frameCount())); }
  void LateUpdate() override { log->push_back("LateUpdate" + std::to_string(Time::frameCount())); }
};

TEST_F(TweenTest, OnCompleteRunsInTheTweensPhaseOfTheFrameItEnds) {
  std::vector<std::string> log;
  GameObject* go = Make();
  go->AddComponent<PhaseLog>()->log = &log;
  Step();  // frame 1
  // Created after frame 1 and two frames long, so it ends in frame 3. The expected log puts
  // Complete3 between Update3 and LateUpdate3: tweens step after Update, and LateUpdate already
  // sees their results.
  DOMoveX(go->transform(), 1, 2 * kDt).OnComplete([&] {
    log.push_back("Complete" + std::to_string(Time::frameCount()));
    EXPECT_EQ(go->transform()->position().x, 1.0f) << "end value set before the callback";
  });
  Step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"Update1", "LateUpdate1", "Update2", "LateUpdate2", "Update3", "Complete3",
                                           "LateUpdate3", "Update4", "LateUpdate4"}));
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenItEnds) {
  GameObject* go = Make();
  int starts = 0;
  Tween t = DOMoveX(go->transform(), 10, 0.5f).SetDelay(0.25f).SetEase(Ease::Linear).OnStart([&] { ++starts; });
  Step();
  EXPECT_TRUE(t.IsPlaying()) << "a delayed tween counts as playing";
  // The start value must not be captured when the tween is created. If it were, this move to 2
  // would be lost and the tween would jump back to 0 when the delay ends.
  go->transform()->SetPosition({2, 0, 0});  // moved during the delay
  Step();                                   // delay over, no time left to play
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(go->transform()->position().x, 2.0f);
  Step(2);
  // The play time is 0.25 s of 0.5 s, and 2 + (10 - 2) * 0.5 = 6. A start at 0 would give 5.
  EXPECT_FLOAT_EQ(go->transform()->position().x, 6.0f) << "half way from 2, not from 0";
  Step(2);
  EXPECT_EQ(go->transform()->position().x, 10.0f);
  EXPECT_EQ(starts, 1);
}

// ---- Loops -----------------------------------------------------------------

struct LoopCase {
  LoopType type;
  std::vector<float> expected;  // x after each 1/4 of a loop, two loops of 0 -> 1
};

TEST_F(TweenTest, LoopTypes) {
  const LoopCase cases[] = {
      // At a boundary a restarting tween shows its start again.
      {LoopType::Restart, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
      {LoopType::Yoyo, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f}},
      {LoopType::Incremental, {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    GameObject* go = Make();
    int steps = 0, completes = 0;
    // One loop lasts four frames, so the eight samples below cover both loops. The callbacks
    // capture counters local to this pass by reference, so the tween has to finish before the loop
    // body ends.
    DOMoveX(go->transform(), 1, 4 * kDt)
        .SetEase(Ease::Linear)
        .SetLoops(2, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completes; });
    std::vector<float> xs;
    for (int i = 0; i < 8; ++i) {
      Step();
      xs.push_back(go->transform()->position().x);
    }
    EXPECT_EQ(xs, c.expected);
    // The last loop counts as a step too, so two loops give two step callbacks but a single
    // OnComplete.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completes, 1);
    Step(2);
    EXPECT_EQ(go->transform()->position().x, c.expected.back()) << "stays at its end";
  }
}

TEST_F(TweenTest, YoyoMirrorsTheEaseOnTheWayBack) {
  GameObject* go = Make();
  DOMoveX(go->transform(), 1, 4 * kDt).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
  // One loop takes four frames, so the fifth is a quarter of the return and progress is back at
  // 0.75: 0.75^2 = 0.5625. Easing the return afresh would give 1 - 0.25^2 = 0.9375 instead.
  Step(5);  // a quarter into the way back is the InQuad value at 3/4
  EXPECT_FLOAT_EQ(go->transform()->position().x, 0.5625f);
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilledAndCannotBeCompleted) {
  GameObject* go = Make();
  int completes = 0, kills = 0;
  Tween t = DOMoveX(go->transform(), 1, 2 * kDt)
                .SetEase(Ease::Linear)
                .SetLoops(-1, LoopType::Yoyo)
                .OnComplete([&] { ++completes; })
                .OnKill([&] { ++kills; });
  // A loop is two frames long, so 41 frames make 20 whole loops and one frame, which leaves x half
  // way between the ends.
  Step(41);  // 20 loops and a half
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_EQ(t.CompletedLoops(), 20);
  EXPECT_FLOAT_EQ(go->transform()->position().x, 0.5f);
  t.Complete();
  EXPECT_TRUE(t.IsPlaying()) << "an endless tween has no end to jump to";
  // Asking for completion does not stop the kill of an endless tween: it counts as killed and
  // OnKill runs, but OnComplete does not and x stays where it was.
  EXPECT_EQ(DOKill(go->transform(), true), 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
  Step(3);
  EXPECT_FLOAT_EQ(go->transform()->position().x, 0.5f);
}

// ---- Rotation ----------------------------------------------------------------

TEST_F(TweenTest, RotateTakesTheShortWayByDefaultAndTheLongWayBeyond360) {
  // From yaw 10 to 350 the short way is 20 degrees backwards, with yaw 0 in the middle. The long
  // way is 340 degrees forwards, and half of it ends at 10 + 170 = 180.
  struct Case {
    RotateMode mode;
    float yawAtHalf;
  } cases[] = {{RotateMode::Fast, 0.0f}, {RotateMode::FastBeyond360, 180.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject* go = Make();
    go->transform()->SetEulerAngles({0, 10, 0});
    DORotate(go->transform(), {0, 350, 0}, 1.0f, c.mode).SetEase(Ease::Linear);
    Step(4);
    ExpectSameRotation(go->transform()->rotation(), Quaternion::Euler(0, c.yawAtHalf, 0));
    Step(4);
    ExpectSameRotation(go->transform()->rotation(), Quaternion::Euler(0, 350, 0), 1e-3f);
  }
}

TEST_F(TweenTest, EndlessIncrementalSpinKeepsTurning) {
  GameObject* go = Make();
  // Start and end are the same orientation, so the mode has to keep the full 360 degrees as an
  // amount to turn; the shortest way between them would be no turn at all.
  Tween t = DORotate(go->transform(), {0, 360, 0}, 1.0f, RotateMode::FastBeyond360)
                .SetEase(Ease::Linear)
                .SetLoops(-1, LoopType::Incremental);
  const float yaws[] = {90, 180, 270, 0, 90};  // after each quarter second: 1.25 turns at the end
  for (float yaw : yaws) {
    Step(2);
    ExpectSameRotation(go->transform()->rotation(), Quaternion::Euler(0, yaw, 0));
  }
  ExpectNear(go->transform()->forward(), Vector3::right());
  EXPECT_TRUE(t.IsPlaying());
}

TEST_F(TweenTest, ShortestWayRotationsCanStillGoFurther) {
  // Incremental loops and overshooting eases carry a Fast rotation past its end.
  GameObject* looped = Make("looped");
  GameObject* overshoot = Make("overshoot");
  DORotate(looped->transform(), {0, 90, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Incremental);
  // At 0.75 s OutBack gives about 1.064, so the expected yaw is about 95.8 degrees. An
  // interpolation that clamps its factor to 1 would stop at 90 and fail here.
  DORotate(overshoot->transform(), {0, 90, 0}, 1.0f).SetEase(Ease::OutBack);
  // Six frames are one and a half loops of the incremental tween: 90 degrees from the first and 45
  // from the second, 135 in all.
  Step(6);
  ExpectSameRotation(looped->transform()->rotation(), Quaternion::Euler(0, 135, 0));
  ExpectSameRotation(overshoot->transform()->rotation(),
                     Quaternion::Euler(0, 90 * EaseEvaluate(Ease::OutBack, 0.75f), 0));
  Step(2);
  ExpectSameRotation(looped->transform()->rotation(), Quaternion::Euler(0, 180, 0));
}

TEST_F(TweenTest, AxisAddModesSpinAboutWorldOrOwnAxes) {
  const Quaternion tilt = Quaternion::Euler(30, 0, 0);
  struct Case {
    RotateMode mode;
    Quaternion expected;
  } cases[] = {
      {RotateMode::WorldAxisAdd, Quaternion::AngleAxis(90, Vector3::up()) * tilt},
      {RotateMode::LocalAxisAdd, tilt * Quaternion::AngleAxis(90, Vector3::up())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject* go = Make();
    go->transform()->SetRotation(tilt);
    DORotate(go->transform(), {0, 360, 0}, 1.0f, c.mode).SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
    Step(10);  // a turn and a quarter
    ExpectSameRotation(go->transform()->rotation(), c.expected);
  }
}

TEST_F(TweenTest, LocalRotateUnderARotatedParent) {
  GameObject* parent = Make("P");
  parent->transform()->SetEulerAngles({0, 90, 0});
  GameObject* child = Make("C");
  child->transform()->SetParent(parent->transform(), false);
  // The target is an angle relative to the parent. Both turns are about y, so they simply add up
  // to 90 + 45 = 135 degrees in world space.
  DOLocalRotate(child->transform(), {0, 45, 0}, 0.5f);
  Step(4);
  ExpectSameRotation(child->transform()->localRotation(), Quaternion::Euler(0, 45, 0), 1e-3f);
  ExpectSameRotation(child->transform()->rotation(), Quaternion::Euler(0, 135, 0), 1e-3f);
}

TEST_F(TweenTest, LookAtFacesThePointAndCanTurnOnlyAboutY) {
  GameObject* free = Make("free");
  GameObject* yaw = Make("yaw");
  const Vector3 point{3, 3, 0};
  DOLookAt(free->transform(), point, 0.5f);
  // Both objects stand at the origin, so the direction to the point is 45 degrees up to the right.
  // Limiting the turn to Y drops the height and leaves (3, 0, 0), which points along right.
  DOLookAt(yaw->transform(), point, 0.5f, AxisConstraint::Y);
  Step(4);
  ExpectNear(free->transform()->forward(), point.normalized());
  // No pitch towards the raised point.
  ExpectNear(yaw->transform()->forward(), Vector3::right());
}

// ---- Jump, punch, shake ------------------------------------------------------

TEST_F(TweenTest, JumpArcsOverTheLineAndLandsExactly) {
  GameObject* go = Make();
  const Vector3 end{4, 1, 0};
  // Power 2 and two hops in one second: a hop takes 0.5 s and peaks 0.25 s in. The hop height is
  // added to the straight line towards end, which itself climbs by 1.
  DOJump(go->transform(), end, 2.0f, 2, 1.0f).SetEase(Ease::Linear);
  Step(2);  // top of the first hop: a quarter along the line plus the jump power
  ExpectNear(go->transform()->position(), Vector3{1, 0.25f + 2, 0});
  Step(2);  // between hops: on the line
  ExpectNear(go->transform()->position(), Vector3{2, 0.5f, 0});
  Step(4);
  EXPECT_EQ(go->transform()->position(), end);
}

TEST_F(TweenTest, PunchAndShakeComeBackToRest) {
  GameObject* go = Make("A", {1, 2, 3});
  go->transform()->SetLocalScale({2, 2, 2});
  DOPunchScale(go->transform(), {1, 1, 1}, 1.0f, 4).SetEase(Ease::Linear);
  DOShakePosition(go->transform(), 1.0f, 0.5f, 20);
  float maxScale = 0, maxOffset = 0;
  // Seven of the eight frames, to sample the motion while both tweens run. The eighth, after the
  // loop, must put the scale and position back exactly, with no leftover offset.
  for (int i = 0; i < 7; ++i) {
    Step();
    maxScale = std::max(maxScale, go->transform()->localScale().x);
    maxOffset = std::max(maxOffset, Vector3::Distance(go->transform()->position(), {1, 2, 3}));
  }
  EXPECT_GT(maxScale, 2.5f) << "the punch swings out";
  EXPECT_GT(maxOffset, 0.05f) << "the shake moves it";
  // The strength bounds the offset per axis, so the largest distance is the diagonal of the cube:
  // 0.5 * sqrt(3), about 0.866.
  EXPECT_LE(maxOffset, 0.5f * std::sqrt(3.0f) + 1e-4f) << "within its strength";
  Step();
  EXPECT_EQ(go->transform()->localScale(), (Vector3{2, 2, 2}));
  EXPECT_EQ(go->transform()->position(), (Vector3{1, 2, 3}));
}

TEST_F(TweenTest, ShakeIsTheSameOnEveryRunOfTheSameWorld) {
  auto run = [] {
    // A local world with its own seed becomes the current one, so the object and its tween land
    // there. It is ticked directly because Step would advance the fixture's world.
    World w(3);
    GameObject* go = GameObject::Create("S");
    DOShakeRotation(go->transform(), 0.5f, 45.0f);
    std::vector<float> ws;
    for (int i = 0; i < 3; ++i) {
      w.Tick(kDt);
      ws.push_back(go->transform()->rotation().w);
    }
    return ws;
  };
  std::vector<float> a = run(), b = run();
  EXPECT_EQ(a, b);
  // The identity rotation has w = 1, so this rules out two runs that match because nothing moved.
  EXPECT_NE(a.front(), 1.0f) << "it did turn";
}

// ---- Kill and complete -------------------------------------------------------

struct KillCase {
  bool complete;
  float expectedX;
  int expectedCompletes;
};

TEST_F(TweenTest, KillStopsWhereItIsOrCompletesFirst) {
  // Two frames into a linear one-second move x is 0.25, and a plain kill leaves it there. Killing
  // with completion first jumps to 1 and calls OnComplete, then OnKill.
  const KillCase cases[] = {{false, 0.25f, 0}, {true, 1.0f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.complete);
    GameObject* go = Make();
    GameObject* other = Make("other");
    std::vector<std::string> calls;
    Tween t = DOMoveX(go->transform(), 1, 1.0f)
                  .SetEase(Ease::Linear)
                  .OnComplete([&] { calls.push_back("complete"); })
                  .OnKill([&] { calls.push_back("kill"); });
    DOScale(go->transform(), 2.0f, 1.0f);
    // A control on a different target: the kill must match by target, and this tween finishes
    // during the eight frames that follow.
    Tween otherMove = DOMoveX(other->transform(), 1, 1.0f);
    Step(2);
    EXPECT_EQ(Tweens::Kill(go->transform(), c.complete), 2) << "both tweens of the target";
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(go->transform()));
    EXPECT_EQ(go->transform()->position().x, c.expectedX);
    EXPECT_EQ(go->transform()->localScale().x, c.complete ? 2.0f : go->transform()->localScale().x);
    std::vector<std::string> expected;
    if (c.complete) expected.push_back("complete");
    expected.push_back("kill");
    EXPECT_EQ(calls, expected);
    Step(8);
    EXPECT_EQ(go->transform()->position().x, c.expectedX) << "nothing moves after the kill";
    EXPECT_EQ(other->transform()->position().x, 1.0f) << "other targets carry on";
    EXPECT_EQ(calls, expected);
  }
}

TEST_F(TweenTest, CompleteJumpsToTheEndOnceAndHonoursAutoKill) {
  GameObject* go = Make();
  int completes = 0;
  Tween kept = DOMoveY(go->transform(), 5, 1.0f).SetLoops(3, LoopType::Incremental).SetAutoKill(false).OnComplete([&] {
    ++completes;
  });
  Step();
  kept.Complete();
  EXPECT_EQ(go->transform()->position().y, 15.0f) << "three increments of 5";
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(kept.IsActive()) << "kept alive by SetAutoKill(false)";
  EXPECT_TRUE(kept.IsComplete());
  EXPECT_FALSE(kept.IsPlaying());
  kept.Complete();
  // A tween that is already complete but still alive is counted among those found for the target,
  // though its OnComplete does not run again.
  EXPECT_EQ(DOComplete(go->transform()), 1);
  EXPECT_EQ(completes, 1) << "completing twice does not fire again";

  // The start value here is 15, left by the tween above. That one is still alive but finished, so
  // it no longer writes y and does not compete with this one.
  Tween once = DOMoveY(go->transform(), 0, 1.0f).SetDelay(5);
  once.Complete();  // before it even started: reads its start value, then ends
  EXPECT_EQ(go->transform()->position().y, 0.0f);
  EXPECT_FALSE(once.IsActive());
}

TEST_F(TweenTest, KillWithCompleteLeavesTweensStartedByOnComplete) {
  // The pattern "stop the running tweens, completing them" where OnComplete chains the next tween.
  GameObject* go = Make();
  Transform* t = go->transform();
  // The transform pointer is captured by value, as the callback runs from inside DOKill. The kill
  // must cover the tweens that existed when it was called; otherwise it would also end the chained
  // one and the scale would stay at 1.2.
  DOScale(t, 1.2f, 0.5f).OnComplete([t] { DOScale(t, 1.0f, 0.5f).SetEase(Ease::Linear); });
  Step();
  EXPECT_EQ(DOKill(t, true), 1);
  EXPECT_EQ(t->localScale(), (Vector3{1.2f, 1.2f, 1.2f}));
  EXPECT_TRUE(Tweens::IsTweening(t)) << "the chained tween survives the kill that started it";
  Step(2);
  EXPECT_FLOAT_EQ(t->localScale().x, 1.1f);
  Step(2);
  EXPECT_EQ(t->localScale(), Vector3::one());
}

TEST_F(TweenTest, TweenStartedFromOnCompleteRunsFromTheNextFrame) {
  GameObject* go = Make();
  Transform* t = go->transform();
  int secondDone = 0;
  // The first tween uses up its whole frame. The chained one covers 1 to 3 in two frames, so it
  // must read its start as 1 and show 2 after the next step.
  DOMoveX(t, 1, kDt).OnComplete(
      [&] { DOMoveX(t, 3, 2 * kDt).SetEase(Ease::Linear).OnComplete([&] { ++secondDone; }); });
  Step();
  EXPECT_EQ(t->position().x, 1.0f) << "the new tween did not move in the step that made it";
  Step();
  EXPECT_FLOAT_EQ(t->position().x, 2.0f);
  Step();
  EXPECT_EQ(t->position().x, 3.0f);
  EXPECT_EQ(secondDone, 1);
}

TEST_F(TweenTest, KillingOtherTweensFromACallbackDuringTheStep) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  int bUpdates = 0;
  // The tween of a is created first and so takes its turn first. When it completes it kills the
  // tween of b, which the same step must then skip even though it was alive when the step began.
  DOMoveX(a->transform(), 1, kDt).OnComplete([&] { DOKill(b->transform()); });
  DOMoveX(b->transform(), 1, 1.0f).OnUpdate([&] { ++bUpdates; });
  Step();
  EXPECT_EQ(bUpdates, 0) << "killed before its turn in the same step";
  EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

// ---- Targets -----------------------------------------------------------------

TEST_F(TweenTest, DestroyedTargetKillsItsTweensQuietly) {
  GameObject* go = Make();
  Ref<GameObject> ref(go);
  int setterCalls = 0, callbacks = 0;
  // OnComplete and OnKill share one counter, so a single check for 0 at the end covers both.
  Tween move = DOMove(go->transform(), {5, 5, 5}, 1.0f).OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
  Component* owner = go->transform();
  Tween value = Tweens::To(
      owner, [] { return 0.0f; }, [&](float) { ++setterCalls; }, 1.0f, 1.0f);
  Step(2);
  EXPECT_EQ(setterCalls, 2);
  // Destroy takes effect at the end of the frame, so the setter runs once more, for the third
  // time. DestroyImmediate, used in the next tests, removes the object inside the step.
  Destroy(go);
  Step();  // still alive through this frame's Tweens step, gone at its end
  EXPECT_FALSE(ref);
  EXPECT_EQ(setterCalls, 3);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(value.IsActive());
  Step(10);
  EXPECT_EQ(setterCalls, 3);
  EXPECT_EQ(callbacks, 0) << "no OnComplete or OnKill for a vanished target";
  EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
  move.Kill(true);  // harmless on a dead tween
  EXPECT_EQ(callbacks, 0);
}

TEST_F(TweenTest, TargetDestroyedImmediatelyByAnEarlierTweenIsNotTouched) {
  GameObject* victim = Make("victim");
  int setterCalls = 0;
  // Created before the value tween, so it runs first in the same step. The victim's tween must
  // check its target when its turn comes, not just at the start of the step. The final false
  // selects game time.
  DOVirtual::DelayedCall(
      kDt, [&] { DestroyImmediate(victim); }, false);
  Tweens::To(
      victim, [] { return 0.0f; }, [&](float) { ++setterCalls; }, 1.0f, 1.0f);
  Step();
  EXPECT_EQ(setterCalls, 0);
  Step();
  EXPECT_EQ(setterCalls, 0);
}

TEST_F(TweenTest, TargetDestroyedByItsOwnTweensCallbackEndsItQuietly) {
  GameObject* go = Make();
  int completes = 0, kills = 0;
  Tween t = DOMoveX(go->transform(), 1, kDt)
                .OnUpdate([go] { DestroyImmediate(go); })
                .OnComplete([&] { ++completes; })
                .OnKill([&] { ++kills; });
  Step();
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 0);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, InactiveTargetsKeepTweening) {
  GameObject* go = Make();
  int completes = 0;
  DOMoveZ(go->transform(), 2, 0.5f).OnComplete([&] { ++completes; });
  // Inactive is not destroyed: the target still exists, so the tween runs to its end and reports
  // completion as usual.
  go->SetActive(false);
  Step(4);
  EXPECT_EQ(go->transform()->position().z, 2.0f);
  EXPECT_EQ(completes, 1);
}

// ---- Time --------------------------------------------------------------------

TEST_F(TweenTest, GameTimeStopsAtTimeScaleZeroRealTimeDoesNot) {
  struct Case {
    bool realtime;
    float timeScale;
    float expectedX;  // after 4 frames of 1/8 s, linear over 1 s
  } cases[] = {{false, 0.0f, 0.0f}, {true, 0.0f, 0.5f}, {false, 0.5f, 0.25f}, {true, 0.5f, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.realtime) + " " + std::to_string(c.timeScale));
    GameObject* go = Make();
    Time::SetTimeScale(c.timeScale);
    int updates = 0;
    Tween t =
        DOMoveX(go->transform(), 1, 1.0f).SetEase(Ease::Linear).SetUpdate(c.realtime).OnUpdate([&] { ++updates; });
    Step(4);
    EXPECT_FLOAT_EQ(go->transform()->position().x, c.expectedX);
    EXPECT_EQ(updates, c.expectedX > 0 ? 4 : 1) << "a frozen tween shows its start once, then rests";
    EXPECT_TRUE(t.IsPlaying());
    // The tween is only part way through and its OnUpdate refers to a counter local to this pass,
    // so it must be killed before the body ends.
    t.Kill();
  }
  Time::SetTimeScale(1);
}

TEST_F(TweenTest, DelayedCallUsesRealTimeUnlessAskedForGameTime) {
  Time::SetTimeScale(0);
  int real = 0, game = 0;
  DOVirtual::DelayedCall(0.25f, [&] { ++real; });
  DOVirtual::DelayedCall(
      0.25f, [&] { ++game; }, false);
  // Two frames are 0.25 s of real time but none of game time. The second call therefore still
  // needs its full delay once the scale is back at 1.
  Step(2);
  EXPECT_EQ(real, 1);
  EXPECT_EQ(game, 0);
  Time::SetTimeScale(1);
  Step(2);
  EXPECT_EQ(game, 1);
}

// ---- Value tweens ----------------------------------------------------------------

TEST_F(TweenTest, VirtualFloatReportsEveryStepAndEndsOnItsEnd) {
  std::vector<float> seen;
  DOVirtual::Float(2, 4, 0.5f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  Step(6);
  // The start value 2 is not reported, since the first call comes after one frame of progress. The
  // two extra frames add nothing, because the tween is gone once it has reported 4.
  EXPECT_EQ(seen, (std::vector<float>{2.5f, 3.0f, 3.5f, 4.0f}));
}

TEST_F(TweenTest, TypedValueTweensEndExactly) {
  float f = 0;
  Vector2 v2{1, 1};
  Color col = Color::white();
  Quaternion q = Quaternion::identity();
  const Color endColor{0.2f, 0.4f, 0.6f, 0.1f};
  const Quaternion endQ = Quaternion::Euler(0, 90, 0);
  // The getter supplies the start value and the setter receives the eased ones. They hold
  // references to locals, so those must outlive the tweens; all four finish within the four frames
  // below.
  Tweens::To([&] { return f; }, [&](float x) { f = x; }, 0.3f, 0.5f);
  DOTween::To([&] { return v2; }, [&](Vector2 x) { v2 = x; }, Vector2{-3, 7.1f}, 0.5f);
  DOTween::To([&] { return col; }, [&](Color x) { col = x; }, endColor, 0.5f);
  Tween tq = DOTween::To([&] { return q; }, [&](Quaternion x) { q = x; }, endQ, 0.5f).SetEase(Ease::Linear);
  Step(2);
  ExpectSameRotation(q, Quaternion::Euler(0, 45, 0));  // the short way
  Step(2);
  EXPECT_EQ(f, 0.3f);
  EXPECT_EQ(v2, (Vector2{-3, 7.1f}));
  EXPECT_EQ(col, endColor);
  EXPECT_EQ(q, endQ);
}

TEST_F(TweenTest, FromAndRelative) {
  GameObject* a = Make("a", {0, 1, 0});
  a->transform()->SetLocalScale({2, 2, 2});
  // From swaps the direction: the given 0 becomes the start and the current scale of 2 becomes the
  // end. It is applied at once, so the object does not show its old scale for a frame.
  DOScale(a->transform(), 0.0f, 0.5f).From();
  EXPECT_EQ(a->transform()->localScale(), Vector3::zero()) << "From sets the from value at once";
  // Relative makes the given value an offset: y starts at 1 and ends at 1 + 2 = 3.
  DOMoveY(a->transform(), 2, 0.5f).SetRelative();
  Step(4);
  EXPECT_EQ(a->transform()->localScale(), (Vector3{2, 2, 2}));
  EXPECT_EQ(a->transform()->position().y, 3.0f);

  GameObject* b = Make("b", {5, 0, 0});
  DOMoveX(b->transform(), -1, 0.5f).From(true);  // from 4 back to 5
  EXPECT_EQ(b->transform()->position().x, 4.0f);
  Step(4);
  EXPECT_EQ(b->transform()->position().x, 5.0f);
}

// ---- Control -------------------------------------------------------------------

TEST_F(TweenTest, PauseAndPlay) {
  GameObject* go = Make();
  Tween t = DOMoveX(go->transform(), 1, 1.0f).SetEase(Ease::Linear);
  Step(2);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  EXPECT_TRUE(t.IsActive());
  // Paused frames add nothing to the elapsed time. After two more played frames it is 4 * 0.125 =
  // 0.5 s, not 1 s.
  Step(4);
  EXPECT_FLOAT_EQ(go->transform()->position().x, 0.25f);
  t.Play();
  Step(2);
  EXPECT_FLOAT_EQ(go->transform()->position().x, 0.5f);
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
}

TEST_F(TweenTest, PlayBackwardsReturnsToTheStartAndRestartPlaysAgain) {
  GameObject* go = Make();
  int rewinds = 0, completes = 0;
  Tween t = DOMoveX(go->transform(), 2, 0.5f)
                .SetEase(Ease::Linear)
                .SetAutoKill(false)
                .OnRewind([&] { ++rewinds; })
                .OnComplete([&] { ++completes; });
  Step(4);
  EXPECT_TRUE(t.IsComplete());
  t.PlayBackwards();
  Step();
  EXPECT_FLOAT_EQ(go->transform()->position().x, 1.5f);
  Step(3);
  EXPECT_EQ(go->transform()->position().x, 0.0f);
  EXPECT_EQ(rewinds, 1);
  // Arriving back at the start stops the tween but does not kill it, so Restart can run it
  // forwards again and complete it a second time.
  EXPECT_FALSE(t.IsPlaying());
  t.Restart();
  Step(2);
  EXPECT_FLOAT_EQ(go->transform()->position().x, 1.0f);
  Step(2);
  EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, ThrowingSetterStopsOnlyThatTween) {
  std::vector<std::string> errors;
  // The sink refers to the local error list, so the old sink must be put back before that list
  // goes away. Messages arrive as views and are stored as copies.
  auto old = Debug::SetSink([&](LogLevel l, std::string_view m) {
    if (l == LogLevel::Error) errors.emplace_back(m);
  });
  GameObject* go = Make();
  Tween bad = Tweens::To([] { return 0.0f; }, [](float) { throw std::runtime_error("boom"); }, 1.0f, 1.0f);
  DOMoveX(go->transform(), 1, 0.25f);
  Step(3);
  Debug::SetSink(old);
  // Three frames but one error: the tween is killed on the first throw, so its setter is not
  // called again. The move created after it still gets its turn in that same step.
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_FALSE(bad.IsActive());
  EXPECT_EQ(go->transform()->position().x, 1.0f);
}

TEST_F(TweenTest, HandlesOutliveTheirWorld) {
  // Declared outside the inner block so that the handle survives the world that owns its tween.
  Tween t;
  {
    World other(1);
    GameObject* go = GameObject::Create("x");
    t = DOMoveX(go->transform(), 1, 10.0f);
    other.Tick(kDt);
    EXPECT_TRUE(t.IsActive());
  }
  EXPECT_FALSE(t.IsActive());
  // Calls on a dead handle must do nothing, and setters must still return something that can be
  // chained.
  t.Kill(true);
  t.SetEase(Ease::Linear).Complete();
  // While it lived, the inner world was the current one. Its end must make the fixture's world
  // current again, or later calls would reach for a destroyed world.
  EXPECT_EQ(&World::Current(), &world);
}

// ---- Sequences ------------------------------------------------------------------

TEST_F(TweenTest, SequencePlaysItsPartsInOrder) {
  GameObject* go = Make();
  Transform* t = go->transform();
  std::vector<std::string> calls;
  Sequence s = DOTween::Sequence();
  // The first move fills 0 to 0.5 s and the second 0.5 to 1.0 s. Join starts the scale together
  // with the second move, the interval runs to 1.25 s, and the callback sits at the very end.
  s.Append(DOMoveX(t, 1, 0.5f).SetEase(Ease::Linear))
      .Append(DOMoveX(t, 3, 0.5f).SetEase(Ease::Linear).OnComplete([&] { calls.push_back("second"); }))
      .Join(DOScale(t, 2.0f, 0.5f).SetEase(Ease::Linear))
      .AppendInterval(0.25f)
      .AppendCallback([&] { calls.push_back("callback@" + std::to_string(t->position().x)); })
      .OnComplete([&] { calls.push_back("done"); });
  EXPECT_FLOAT_EQ(s.Duration(), 1.25f);
  EXPECT_EQ(Tweens::TotalActiveTweens(), 1) << "the parts belong to the sequence";
  Step(2);
  EXPECT_FLOAT_EQ(t->position().x, 0.5f);
  EXPECT_EQ(t->localScale().x, 1.0f) << "the joined scale waits for its slot";
  Step(4);  // 0.75 s: the second move started from where the first ended
  EXPECT_FLOAT_EQ(t->position().x, 2.0f);
  EXPECT_FLOAT_EQ(t->localScale().x, 1.5f);
  // Nine frames are 1.125 s, past the second move but inside the interval, so only that move's own
  // OnComplete has run so far.
  Step(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
  Step();
  // The callback at the end of the timeline must run before the sequence reports its own
  // completion, though both fall in the same frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "callback@" + std::to_string(3.0f), "done"}));
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(t->position().x, 3.0f);
  EXPECT_EQ(t->localScale(), (Vector3{2, 2, 2}));
}

TEST_F(TweenTest, LoopingSequenceRewindsItsPartsEachLoop) {
  GameObject* go = Make();
  Transform* t = go->transform();
  int callbacks = 0;
  Sequence s = DOTween::Sequence(t);
  // The callback sits at time 0 and must fire at the start of both loops. A loop is four frames
  // long, so the fourth sample is already the start of the second one.
  s.AppendCallback([&] { ++callbacks; })
      .Append(DOMoveX(t, 1, 0.25f).SetEase(Ease::Linear))
      .Append(DOMoveY(t, 1, 0.25f).SetEase(Ease::Linear))
      .SetLoops(2);
  std::vector<Vector3> ps;
  for (int i = 0; i < 8; ++i) {
    Step();
    ps.push_back(t->position());
  }
  // A new loop shows every part's start values at once, not only those of the first part.
  EXPECT_EQ(ps,
            (std::vector<Vector3>{
                {0.5f, 0, 0}, {1, 0, 0}, {1, 0.5f, 0}, {0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1, 0.5f, 0}, {1, 1, 0}}));
  EXPECT_EQ(callbacks, 2);
  EXPECT_EQ(DOKill(t), 0) << "already complete and gone";
}

TEST_F(TweenTest, SequencePartsOfZeroLengthStillApply) {
  GameObject* go = Make();
  Transform* t = go->transform();
  Sequence s = DOTween::Sequence();
  // The scale has no length and sits at 0.25 s. Two frames land exactly on it, and it must still
  // be applied, while the second interval keeps the sequence playing.
  s.AppendInterval(0.25f).Append(DOScale(t, 3.0f, 0)).AppendInterval(0.25f);
  Step();
  EXPECT_EQ(t->localScale(), Vector3::one());
  Step();
  EXPECT_EQ(t->localScale(), (Vector3{3, 3, 3}));
  EXPECT_TRUE(s.IsPlaying());
}

TEST_F(TweenTest, PartWhoseTargetDiesMidSequenceIsNotTouched) {
  GameObject* victim = Make("victim");
  int setterCalls = 0;
  Sequence s = DOTween::Sequence();
  // The sequence has no target of its own, so the victim's death ends just this part. Its clock
  // keeps running to 0.5 s.
  s.Append(Tweens::To(
               victim, [] { return 0.0f; }, [&](float) { ++setterCalls; }, 1.0f, 0.5f))
      .InsertCallback(0.25f, [&] { DestroyImmediate(victim); });
  Step(2);
  // The count is taken after the frame that destroys the victim, so the test does not depend on
  // whether the setter or the callback went first in that frame.
  int before = setterCalls;
  Step(4);
  EXPECT_EQ(setterCalls, before) << "no setter call after its target is gone";
  EXPECT_FALSE(s.IsActive()) << "the sequence itself ran to its end";
}

TEST_F(TweenTest, YoyoSequenceAndKillingASequenceByTarget) {
  GameObject* go = Make();
  Transform* t = go->transform();
  Sequence s = DOTween::Sequence(go);
  s.Append(DOMoveX(t, 1, 0.25f).SetEase(Ease::Linear))
      .Append(DOMoveY(t, 1, 0.25f).SetEase(Ease::Linear))
      .SetLoops(-1, LoopType::Yoyo);
  Step(4);
  EXPECT_EQ(t->position(), (Vector3{1, 1, 0}));
  Step(3);  // back down y, then back along x
  ExpectNear(t->position(), Vector3{0.5f, 0, 0});
  // The sequence is tied to the game object while its parts are tied to the transform. The kill by
  // game object finds the sequence and counts it as one, parts not included.
  EXPECT_EQ(DOKill(go), 1);
  EXPECT_FALSE(s.IsActive());
  Step(2);
  ExpectNear(t->position(), Vector3{0.5f, 0, 0});
}

TEST_F(TweenTest, SequenceInsertAndPrepend) {
  GameObject* go = Make();
  Transform* t = go->transform();
  Sequence s = DOTween::Sequence();
  // Insert puts the y move at time 0 beside the x move. Prepend then shifts both by 0.25 s to make
  // room for z, giving 0.25 + 0.5 = 0.75 s. Prepending before the insert would let y start
  // together with z.
  s.Append(DOMoveX(t, 1, 0.25f).SetEase(Ease::Linear))
      .Insert(0, DOMoveY(t, 1, 0.5f).SetEase(Ease::Linear))
      .Prepend(DOMoveZ(t, 1, 0.25f).SetEase(Ease::Linear));
  EXPECT_FLOAT_EQ(s.Duration(), 0.75f);
  Step(2);
  ExpectNear(t->position(), Vector3{0, 0, 1});
  Step(2);
  ExpectNear(t->position(), Vector3{1, 0.5f, 1});
  Step(2);
  EXPECT_EQ(t->position(), (Vector3{1, 1, 1}));
}

TEST_F(TweenTest, APlayingOrNestedTweenCannotJoinASequence) {
  auto old = Debug::SetSink([](LogLevel, std::string_view) {});
  GameObject* go = Make();
  Tween running = DOMoveX(go->transform(), 1, 1.0f);
  // One frame puts the tween in motion, which is what rules it out as a part in the append below.
  Step();
  Sequence s = DOTween::Sequence();
  s.Append(running);
  Tween part = DOMoveY(go->transform(), 1, 1.0f);
  Sequence s2 = DOTween::Sequence();
  s2.Append(part);
  s.Append(part);  // already in s2
  Debug::SetSink(old);
  // A refused append leaves the sequence unchanged, so s stays empty, while s2 keeps the part it
  // was given first.
  EXPECT_FLOAT_EQ(s.Duration(), 0.0f);
  EXPECT_FLOAT_EQ(s2.Duration(), 1.0f);
  Step(8);
  // Neither refusal disturbs the tweens themselves: x is finished by the free-running tween and y
  // by s2.
  EXPECT_EQ(go->transform()->position(), (Vector3{1, 1, 0}));
}

}  // namespace
