// Touches, keys, the mouse as a finger, and the pan gesture recogniser.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/gesture_recognizers.h"
#include "engine/input/input.h"

using namespace cf;

namespace {

using GS = GestureRecognizerState;

// Tests here queue events on the input module and then tick the world. What was injected can be
// read only after that tick, so an expectation placed before Step would still see the previous
// frame.
class InputTest : public ::testing::Test {
 protected:
  // Runs before each test, so a pan threshold given in units means the same number of pixels
  // whatever dpi was set earlier.
  void SetUp() override {
    Screen::SetDpi(100);  // one threshold unit = 100 px
  }
  // Ticks at a fixed 1/60 s. Events injected before Step(n) are offered to the first of the n
  // ticks; the input module may hold some back for later ones, which is why some tests step more
  // than once after a single batch.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.Tick(1.0f / 60.0f);
  }
  // Must stay declared before the input reference, which is bound from it: members are initialised
  // in declaration order.
  World world{7};
  InputModule& input = InputModule::Of(world);
};

// What game code sees in Update, frame by frame.
struct KeyProbe : Component {
  KeyCode key = KeyCode::Space;
  // Not owned. It has to be set before the first tick, because Update writes through it without a
  // check.
  std::vector<std::string>* out = nullptr;
  // Logs one entry per frame with the words in the fixed order down, held, up, so the expected
  // strings can be compared whole. A frame with down and held builds "down held " and loses its
  // last space; a frame with nothing logs "-", so quiet frames still take a place in the list.
  void Update() override {
    std::string s;
    if (Input::GetKeyDown(key)) s += "down ";
    if (Input::GetKey(key)) s += "held ";
    if (Input::GetKeyUp(key)) s += "up ";
    out->push_back(s.empty() ? "-" : s.substr(0, s.size() - 1));
  }
};

// Each case plays a script of key events against a world of its own and compares the complete log.
// The second case shows the rule that matters most: a press and release in one frame still reads
// "down held" first, and the release is reported one frame later as "up", so game code cannot miss
// a quick tap.
TEST_F(InputTest, KeyDownAndUpLastExactlyOneFrameAndAreSeenByUpdate) {
  struct Case {
    const char* name;
    // One inner list per frame: true is a press, false a release, and an empty list is a frame
    // without events.
    std::vector<std::vector<bool>> injectPerFrame;  // key events injected before each frame
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"press, hold, release", {{true}, {}, {}, {false}, {}}, {"down held", "held", "held", "up", "-"}},
      {"press and release in one frame", {{true, false}, {}, {}}, {"down held", "up", "-"}},
      {"repeated press while held is ignored", {{true}, {true}, {false}}, {"down held", "held", "up"}},
      {"release without press does nothing", {{false}, {}}, {"-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world per case keeps key state from leaking into the next one. GameObject::Create
    // takes no world, and the probe has to end up in this one, not in the fixture's, for w.Tick to
    // run it.
    World w(1);
    std::vector<std::string> seen;
    auto* probe = GameObject::Create("probe")->AddComponent<KeyProbe>();
    probe->out = &seen;
    w.Tick(1.0f / 60.0f);  // Start runs; the probe logs from here on
    // Drops what the warm-up frame logged, so entry i of the log belongs to frame i of the script.
    seen.clear();
    for (const auto& frame : c.injectPerFrame) {
      // All of a frame's events go in before its tick and in script order; {true, false} must
      // arrive as press, then release.
      for (bool down : frame) InputModule::Of(w).InjectKey(KeyCode::Space, down);
      w.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(seen, c.expected);
    EXPECT_FALSE(InputModule::Of(w).GetKey(KeyCode::A)) << "other keys untouched";
  }
}

// The sample takes the ends of the letter, digit and function key ranges, where a table that is
// shifted or one entry short would show.
TEST_F(InputTest, KeyNamesRoundTrip) {
  for (KeyCode k : {KeyCode::A, KeyCode::Z, KeyCode::Alpha0, KeyCode::Alpha9, KeyCode::Escape, KeyCode::Space,
                    KeyCode::Return, KeyCode::UpArrow, KeyCode::RightArrow, KeyCode::F1, KeyCode::F12}) {
    EXPECT_EQ(KeyCodeFromName(KeyCodeName(k)), k) << KeyCodeName(k);
  }
  // The round trip alone would pass with any one-to-one naming, so one spelling is checked
  // literally.
  EXPECT_EQ(KeyCodeName(KeyCode::F10), "F10");
  // An unknown name gives None and not some real key.
  EXPECT_EQ(KeyCodeFromName("NoSuchKey"), KeyCode::None);
}

TEST_F(InputTest, TouchLifecycleGivesOnePhasePerFrameWithDeltas) {
  // An id other than 0 keeps fingerId apart from the index that GetTouch takes.
  input.InjectTouch(3, TouchPhase::Began, {100, 200});
  input.InjectTouch(3, TouchPhase::Moved, {110, 200});  // the down frame reports where it went down
  Step();
  ASSERT_EQ(input.touchCount(), 1);
  // This is a copy, so it has to be read again after each Step; the old one keeps the old frame's
  // values.
  Touch t = input.GetTouch(0);
  EXPECT_EQ(t.fingerId, 3);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, (Vector2{100, 200}));
  EXPECT_EQ(t.deltaPosition, (Vector2{0, 0}));

  // The move to (110, 200) is still waiting from the first frame. This one replaces it, so a
  // single Moved is reported, with its delta taken from the last reported position: (120, 205) -
  // (100, 200) = (20, 5).
  input.InjectTouch(3, TouchPhase::Moved, {120, 205});  // coalesces with the deferred move
  Step();
  t = input.GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.position, (Vector2{120, 205}));
  EXPECT_EQ(t.deltaPosition, (Vector2{20, 5}));
  // rawPosition stays where the finger went down while position moves on.
  EXPECT_EQ(t.rawPosition, (Vector2{100, 200}));

  // A frame without events turns the phase to Stationary and clears the delta; otherwise the last
  // movement would be counted again.
  Step();
  t = input.GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Stationary);
  EXPECT_EQ(t.deltaPosition, (Vector2{0, 0}));

  // A release may carry movement of its own: 125 - 120 gives a delta of 5 in the Ended frame.
  input.InjectTouch(3, TouchPhase::Ended, {125, 205});
  Step();
  t = input.GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Ended);
  EXPECT_EQ(t.deltaPosition, (Vector2{5, 0}));

  // The finger is still listed in the frame of its Ended and is gone one tick later.
  Step();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began) << "out of range gives a default touch, not a crash";
}

// The Ended of finger 1 arrives together with its Began and is held back for one frame, so code
// that polls once per frame sees both phases. Finger 2 must not be delayed by that.
TEST_F(InputTest, TapWithinOneFrameIsSplitOverTwoFrames) {
  input.InjectTouch(1, TouchPhase::Began, {5, 5});
  input.InjectTouch(1, TouchPhase::Ended, {5, 5});
  input.InjectTouch(2, TouchPhase::Began, {50, 50});
  Step();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.FindTouch(1)->phase, TouchPhase::Began);
  EXPECT_EQ(input.FindTouch(2)->phase, TouchPhase::Began);
  Step();
  EXPECT_EQ(input.FindTouch(1)->phase, TouchPhase::Ended);
  EXPECT_EQ(input.FindTouch(2)->phase, TouchPhase::Stationary) << "fingers are independent";
  Step();
  // FindTouch gives null once the finger is gone, so the dereferences above rely on the finger
  // still being listed in those frames.
  EXPECT_EQ(input.FindTouch(1), nullptr);
  EXPECT_EQ(input.touchCount(), 1);
}

// The two directions are tested one after the other: mouse events must appear as a touch with
// kMouseFingerId, and a real finger must drive mouse button 0 and the mouse position.
TEST_F(InputTest, MouseIsAFingerAndTheFirstFingerIsTheMouse) {
  input.InjectMouse(true, {10, 20});
  Step();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetMouseButton(0));
  ASSERT_NE(input.FindTouch(kMouseFingerId), nullptr);
  EXPECT_EQ(input.FindTouch(kMouseFingerId)->phase, TouchPhase::Began);
  input.InjectMouseMove({30, 20});
  Step();
  // The down edge lasts one frame although the button stays held, and the move shows as the
  // touch's delta: 30 - 10 = 20.
  EXPECT_FALSE(input.GetMouseButtonDown(0));
  EXPECT_EQ(input.FindTouch(kMouseFingerId)->deltaPosition, (Vector2{20, 0}));
  EXPECT_EQ(input.mousePosition(), (Vector2{30, 20}));
  input.InjectMouse(false, {30, 20});
  Step();
  // In the release frame the up edge is true, the held state is already false and the touch reads
  // Ended, all at once.
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_EQ(input.FindTouch(kMouseFingerId)->phase, TouchPhase::Ended);
  // Lets the mouse finger disappear, so that the part below starts without touches.
  Step();
  EXPECT_EQ(input.touchCount(), 0);

  // A real finger drives the left button and the mouse position.
  input.InjectTouch(0, TouchPhase::Began, {300, 400});
  Step();
  // Input's static calls are checked here in place of the module's own; they give the position as
  // a Vector3 with z 0.
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), (Vector3{300, 400, 0}));
  input.InjectTouch(1, TouchPhase::Began, {900, 900});  // a second finger does not take the mouse over
  input.InjectTouch(0, TouchPhase::Moved, {310, 400});
  Step();
  EXPECT_EQ(Input::mousePosition(), (Vector3{310, 400, 0}));
  // Lifting the finger that drives the mouse gives the button's up edge, although finger 1 is
  // still down.
  input.InjectTouch(0, TouchPhase::Ended, {310, 400});
  Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

// After CancelAll nothing may look held. The finger ends as Canceled, not Ended, so it cannot pass
// for a tap, and the key gets a proper up edge for code that waits for one.
TEST_F(InputTest, CancelAllEndsFingersAndReleasesKeys) {
  input.InjectTouch(4, TouchPhase::Began, {1, 1});
  input.InjectKey(KeyCode::W, true);
  Step();
  input.CancelAll();
  // The cancellation is read after a tick, like an injected event.
  Step();
  EXPECT_EQ(input.FindTouch(4)->phase, TouchPhase::Canceled);
  EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
  EXPECT_FALSE(input.GetKey(KeyCode::W));
}

// ---- Pan gesture ---------------------------------------------------------------

struct PanRecord {
  // Values are copied while the listener runs, because the recogniser moves on afterwards: once a
  // pan has ended, State() reads Possible again.
  GS state;
  Vector2 focus, delta, distance;
};

// Adds one pan recogniser to the input fixture and logs each state update it sends. Tests set
// ThresholdUnits first, inject touches, step, and then compare the log with the expected sequence,
// so an extra notification fails a test just as a missing one does.
class PanTest : public InputTest {
 protected:
  void SetUp() override {
    // The base SetUp fixes the dpi on which the threshold in pixels depends.
    InputTest::SetUp();
    pan = std::make_shared<PanGestureRecognizer>();
    // The listener is attached before the gesture is registered, so no update can come before the
    // log exists.
    pan->StateUpdated.AddListener([this](GestureRecognizer& g) {
      log.push_back({g.State(), {g.FocusX(), g.FocusY()}, {g.DeltaX(), g.DeltaY()}, {g.DistanceX(), g.DistanceY()}});
    });
    GestureRecognizers::Of(world).AddGesture(pan);
  }
  // Keeps just the states, for tests that care about the sequence and not the coordinates.
  std::vector<GS> states() const {
    std::vector<GS> s;
    for (auto& r : log) s.push_back(r.state);
    return s;
  }
  std::shared_ptr<PanGestureRecognizer> pan;
  std::vector<PanRecord> log;
};

// With no threshold the touch down itself begins the pan. The table is traced frame by frame, with
// focus, delta and distance checked in each frame that reports something.
TEST_F(PanTest, ZeroThresholdBeginsOnTouchDownThenReportsEveryMove) {
  pan->ThresholdUnits = 0;
  struct StepCase {
    TouchPhase phase;
    Vector2 pos;
    // States reported in this frame, in order. Empty means silence, and then the delta and
    // distance of the row are not compared.
    std::vector<GS> newStates;
    Vector2 delta, distance;
  };
  // Delta is measured from the previous frame and distance from the touch down. From (100, 100) by
  // (130, 90) to (140, 120), the second move has delta (10, 30) and distance (40, 20); the Ended
  // row keeps that distance with a delta of zero.
  const std::vector<StepCase> steps = {
      {TouchPhase::Began, {100, 100}, {GS::Began}, {0, 0}, {0, 0}},
      {TouchPhase::Moved, {130, 90}, {GS::Executing}, {30, -10}, {30, -10}},
      {TouchPhase::Stationary, {130, 90}, {}, {}, {}},
      {TouchPhase::Moved, {140, 120}, {GS::Executing}, {10, 30}, {40, 20}},
      {TouchPhase::Ended, {140, 120}, {GS::Ended}, {0, 0}, {40, 20}},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& s = steps[i];
    // The log keeps growing through the steps, so each step looks only at the records added after
    // this mark.
    std::size_t before = log.size();
    input.InjectTouch(0, s.phase, s.pos);
    Step();
    // Has to stop the test on a mismatch, because the loop below indexes the log by the expected
    // count.
    ASSERT_EQ(log.size() - before, s.newStates.size());
    for (std::size_t k = 0; k < s.newStates.size(); ++k) EXPECT_EQ(log[before + k].state, s.newStates[k]);
    // After a silent frame log.back() is still the previous step's record and says nothing about
    // this one.
    if (!s.newStates.empty()) {
      EXPECT_EQ(log.back().focus, s.pos);
      EXPECT_EQ(log.back().delta, s.delta);
      EXPECT_EQ(log.back().distance, s.distance);
    }
  }
  EXPECT_EQ(pan->State(), GS::Possible) << "ready for the next finger";

  // The next finger starts a fresh pan from where it lands.
  input.InjectTouch(5, TouchPhase::Began, {500, 500});
  Step();
  EXPECT_EQ(log.back().state, GS::Began);
  EXPECT_EQ(log.back().distance, (Vector2{0, 0}));
}

// Each move gets a frame of its own, so the recogniser sees the distance grow from 4 to 8.5 to
// 13.4 px against a threshold of 10.
TEST_F(PanTest, ThresholdHoldsTheStartUntilTheFingerHasMovedFarEnough) {
  pan->ThresholdUnits = 0.1f;  // 10 px at 100 dpi
  input.InjectTouch(0, TouchPhase::Began, {0, 0});
  Step();
  input.InjectTouch(0, TouchPhase::Moved, {4, 0});
  Step();
  input.InjectTouch(0, TouchPhase::Moved, {6, 6});  // 8.5 px away: still waiting
  Step();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(pan->State(), GS::Possible);

  // sqrt(6 * 6 + 12 * 12) is about 13.4, past the threshold. The frame reports Began alone;
  // Executing starts with the next move.
  input.InjectTouch(0, TouchPhase::Moved, {6, 12});
  Step();
  ASSERT_EQ(states(), (std::vector<GS>{GS::Began}));
  EXPECT_EQ(log.back().delta, (Vector2{0, 6})) << "movement since the previous frame";
  EXPECT_EQ(log.back().distance, (Vector2{6, 12})) << "measured from where the finger went down";
  input.InjectTouch(0, TouchPhase::Moved, {6, 20});
  Step();
  EXPECT_EQ(states(), (std::vector<GS>{GS::Began, GS::Executing}));
  EXPECT_EQ(log.back().distance, (Vector2{6, 20}));
}

// The threshold is 100 px here and the finger travels 20, so the pan reports Failed and no Began
// or Ended.
TEST_F(PanTest, LiftingBeforeTheThresholdFailsWithoutBeginning) {
  pan->ThresholdUnits = 1;
  input.InjectTouch(0, TouchPhase::Began, {0, 0});
  input.InjectTouch(0, TouchPhase::Ended, {20, 0});
  // Began and Ended of one finger take two frames; the third leaves time for the recogniser to be
  // back at Possible.
  Step(3);
  EXPECT_EQ(states(), (std::vector<GS>{GS::Failed}));
  EXPECT_EQ(pan->State(), GS::Possible);
}

// The release comes with 30 px of unreported movement. Both updates come in one tick: Executing
// carries the delta, then Ended carries the total distance, so a listener that only handles
// Executing loses nothing.
TEST_F(PanTest, ReleaseWithMovementReportsTheLastMoveThenEnds) {
  pan->ThresholdUnits = 0;
  input.InjectTouch(0, TouchPhase::Began, {0, 0});
  Step();
  input.InjectTouch(0, TouchPhase::Ended, {0, 30});
  Step();
  ASSERT_EQ(states(), (std::vector<GS>{GS::Began, GS::Executing, GS::Ended}));
  EXPECT_EQ(log[1].delta, (Vector2{0, 30}));
  EXPECT_EQ(log[2].distance, (Vector2{0, 30}));
}

TEST_F(PanTest, CancelledTouchCancelsAndASecondFingerIsIgnored) {
  pan->ThresholdUnits = 0;
  input.InjectTouch(0, TouchPhase::Began, {0, 0});
  Step();
  input.InjectTouch(1, TouchPhase::Began, {400, 400});  // one finger tracked at most
  input.InjectTouch(1, TouchPhase::Moved, {450, 400});
  // Two frames, because the second finger's move waits behind its Began.
  Step(2);
  EXPECT_EQ(states(), (std::vector<GS>{GS::Began}));
  // Only the tracked finger's cancel ends the pan. Finger 1 is still down then, and its later move
  // must not start another one.
  input.InjectTouch(0, TouchPhase::Canceled, {0, 0});
  Step();
  EXPECT_EQ(states(), (std::vector<GS>{GS::Began, GS::Cancelled}));
  input.InjectTouch(1, TouchPhase::Moved, {480, 400});
  Step();
  EXPECT_EQ(log.size(), 2u) << "a finger that went down while the pan was full never joins";
}

TEST_F(PanTest, FingersClaimedByTheUINeverReachGestures) {
  pan->ThresholdUnits = 0;
  // Stand-in for the UI: the left half of the screen is a button.
  input.SetPointerOverUIQuery([](int, Vector2 p) { return p.x < 500; });
  // Who owns the finger is decided where it goes down: x is 100, below 500, so the UI keeps it
  // even after it moves to x 800.
  input.InjectTouch(0, TouchPhase::Began, {100, 100});
  Step();
  input.InjectTouch(0, TouchPhase::Moved, {800, 100});  // leaving the button does not hand it over
  Step();
  input.InjectTouch(0, TouchPhase::Ended, {800, 100});
  Step();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(GestureRecognizers::Of(world).IsTouchClaimedByUI(0)) << "the claim ends with the finger";

  // The same finger id, down again on free screen, is the gestures'.
  input.InjectTouch(0, TouchPhase::Began, {700, 100});
  // Three phases of one finger id queue up and take three frames. The pan gets Began and Ended at
  // x 700; the last Began, at x 100, belongs to the UI and adds nothing.
  input.InjectTouch(0, TouchPhase::Ended, {700, 100});
  input.InjectTouch(0, TouchPhase::Began, {100, 100});
  Step(3);
  EXPECT_EQ(states(), (std::vector<GS>{GS::Began, GS::Ended}));
}

// Calls a recogniser that was not registered and has no touches: values read 0, the state stays
// Possible, and the registry answers false to each call that changes nothing.
TEST_F(PanTest, GestureWithoutTouchesIsHarmless) {
  auto lonely = std::make_shared<PanGestureRecognizer>();
  lonely->Reset();
  EXPECT_EQ(lonely->State(), GS::Possible);
  EXPECT_EQ(lonely->FocusX(), 0);
  EXPECT_EQ(lonely->DeltaY(), 0);
  lonely->ProcessTouches({}, 1.0f / 60.0f);
  lonely->SetEnabled(false);
  lonely->SetEnabled(true);
  EXPECT_FALSE(GestureRecognizers::Of(world).RemoveGesture(lonely));
  EXPECT_FALSE(GestureRecognizers::Of(world).RemoveGesture(nullptr));
  EXPECT_FALSE(GestureRecognizers::Of(world).AddGesture(nullptr));
  EXPECT_FALSE(GestureRecognizers::Of(world).AddGesture(pan)) << "registered once";
  Step(3);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(pan->CurrentTrackedTouches().empty());
}

// Disabling reports Cancelled, and the move injected afterwards must add no Executing, which is
// why the log is compared after one more tick.
TEST_F(PanTest, DisablingAPanInProgressCancelsIt) {
  pan->ThresholdUnits = 0;
  input.InjectTouch(0, TouchPhase::Began, {0, 0});
  Step();
  pan->SetEnabled(false);
  input.InjectTouch(0, TouchPhase::Moved, {50, 0});
  Step();
  EXPECT_EQ(states(), (std::vector<GS>{GS::Began, GS::Cancelled}));
}

TEST_F(PanTest, ListenerMayRemoveGesturesWhileTheyRun) {
  pan->ThresholdUnits = 0;
  auto second = std::make_shared<PanGestureRecognizer>();
  second->ThresholdUnits = 0;
  int secondUpdates = 0;
  second->StateUpdated.AddListener([&](GestureRecognizer&) { ++secondUpdates; });
  auto& reg = GestureRecognizers::Of(world);
  // Registered after pan, so pan's listener runs first and can remove this one before its turn.
  reg.AddGesture(second);
  // Removes the running gesture and a later one from inside a notification, so the registry has to
  // cope with its list changing while it goes through it.
  pan->StateUpdated.AddListener([&](GestureRecognizer&) {
    reg.RemoveGesture(pan);
    reg.RemoveGesture(second);
  });
  input.InjectTouch(0, TouchPhase::Began, {0, 0});
  Step();
  EXPECT_EQ(secondUpdates, 0) << "a gesture removed earlier in the frame is skipped";
  EXPECT_TRUE(reg.Gestures().empty());
}

// The test still holds its own pointer to the gesture when the owner dies, so it is the owner's
// end, not the gesture's, that drops the registration. pan has no owner and stays.
TEST_F(PanTest, GestureWithDestroyedOwnerIsDropped) {
  auto owned = std::make_shared<PanGestureRecognizer>();
  GameObject* go = GameObject::Create("owner");
  auto* owner = go->AddComponent<Component>();
  auto& reg = GestureRecognizers::Of(world);
  reg.AddGesture(owned, owner);
  EXPECT_TRUE(reg.Contains(owned.get()));
  Destroy(go);
  // Gives the destruction and the registry's own update time to happen before looking.
  Step(2);
  EXPECT_FALSE(reg.Contains(owned.get()));
  EXPECT_TRUE(reg.Contains(pan.get()));
}

TEST_F(PanTest, SceneUnloadOptionDecidesWhatHappensToGestures) {
  struct Case {
    GestureLevelUnloadOption option;
    bool staysRegistered;
    // True if the finger that is still down goes on panning after the unload.
    bool keepsPanning;
  };
  const std::vector<Case> cases = {
      {GestureLevelUnloadOption::Nothing, true, true},
      {GestureLevelUnloadOption::ResetGestureState, true, false},
      {GestureLevelUnloadOption::ClearAllGestures, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.option));
    World w(3);
    w.scenes().SetBuildList({{"Main", [](Scene&) {}}, {"Map0", [](Scene&) { GameObject::Create("ground"); }}});
    w.scenes().LoadSceneNow("Main");
    // Loaded on top of Main, so a scene remains when Map0 goes.
    w.scenes().LoadSceneNow("Map0", LoadSceneMode::Additive);
    auto& reg = GestureRecognizers::Of(w);
    reg.LevelUnloadOption = c.option;
    auto g = std::make_shared<PanGestureRecognizer>();
    g->ThresholdUnits = 0;
    std::vector<GS> seen;
    g->StateUpdated.AddListener([&](GestureRecognizer& x) { seen.push_back(x.State()); });
    reg.AddGesture(g);
    auto& in = InputModule::Of(w);
    in.InjectTouch(0, TouchPhase::Began, {10, 10});
    w.Tick(1.0f / 60.0f);
    ASSERT_EQ(seen, (std::vector<GS>{GS::Began}));

    // The unload is not immediate. The ticks below let it finish, and the check on Map0 makes sure
    // the rest is not tested too early.
    w.scenes().UnloadSceneAsync("Map0");
    for (int i = 0; i < 5; ++i) w.Tick(1.0f / 60.0f);
    ASSERT_EQ(w.scenes().GetSceneByName("Map0"), nullptr);
    EXPECT_EQ(reg.Contains(g.get()), c.staysRegistered);

    in.InjectTouch(0, TouchPhase::Moved, {40, 10});
    w.Tick(1.0f / 60.0f);
    // Exactly Began and Executing counts as going on. A Cancelled or Failed sent by a reset would
    // change the list and make this false, and so would silence.
    bool panned = seen.size() == 2 && seen[1] == GS::Executing;
    EXPECT_EQ(panned, c.keepsPanning);
  }
}

}  // namespace
