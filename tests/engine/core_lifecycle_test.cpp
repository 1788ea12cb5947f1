// The host's object, lifecycle and frame-order promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/core/asset.h"
#include "engine/core/prefab.h"
#include "engine/core/touch_keyboard.h"
#include "engine/platform/quality_settings.h"
#include "engine/resources/resources.h"

using namespace cf;

namespace {

// Drives small scripted components through an engine world and compares what happened with exact
// expected sequences. Components append their callback names to this shared log, a test ticks the
// world by whole frames, and the log is then checked as a list, so order matters as much as
// presence. Static calls such as GameObject::Create and Screen::SetSize act on the current world,
// which is the one constructed last unless MakeCurrent says otherwise. Fixture tests get a new
// world and an empty log each; the later groups build and destroy their own worlds to check which
// state belongs to which.
std::vector<std::string> g_calls;

// Logs its tag plus the callback name, so "C.Awake" tells which instance was called and when. It
// overrides every phase the dispatcher knows, which a later test relies on when it expects
// kAllPhases from it.
struct Recorder : Component {
  std::string tag_;
  explicit Recorder(std::string t = "R") : tag_(std::move(t)) {}
  void Awake() override { g_calls.push_back(tag_ + ".Awake"); }
  void OnEnable() override { g_calls.push_back(tag_ + ".OnEnable"); }
  void Start() override { g_calls.push_back(tag_ + ".Start"); }
  void Update() override { g_calls.push_back(tag_ + ".Update"); }
  void LateUpdate() override { g_calls.push_back(tag_ + ".LateUpdate"); }
  void OnDisable() override { g_calls.push_back(tag_ + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(tag_ + ".OnDestroy"); }
  void OnApplicationPause(bool p) override { g_calls.push_back(tag_ + (p ? ".Pause" : ".Resume")); }
  void OnApplicationQuit() override { g_calls.push_back(tag_ + ".Quit"); }
};

// Fixes the execution order at compile time, so a test can mix orders on one object; the inherited
// constructors still pass the tag through.
template <int Order>
struct Ordered : Recorder {
  using Recorder::Recorder;
  int executionOrder() const override { return Order; }
};

class CoreTest : public ::testing::Test {
 protected:
  // The log is a global and outlives each test, so entries left by an earlier one would break the
  // exact comparisons.
  void SetUp() override { g_calls.clear(); }
  // Advances n frames of 1/60 s each, so 60 steps are about one second of game time at time scale
  // 1.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.Tick(1.0f / 60.0f);
  }
  // Built anew for each test before SetUp runs, and current from then on, which is why the tests
  // can create objects without naming a world.
  World world{42};
};

// A handle never becomes a raw pointer by itself (one that could dangle unseen).
static_assert(!std::is_convertible_v<Ref<GameObject>, GameObject*>);
// Widening from a derived to a base handle stays implicit.
static_assert(std::is_convertible_v<Ref<Recorder>, Ref<Component>>);

TEST_F(CoreTest, HandlesReadEmptyOnceDestroyed) {
  GameObject* go = GameObject::Create("A");
  auto* r = go->AddComponent<Recorder>();
  Ref<GameObject> hgo(go);
  Ref<Recorder> hc(r);
  // The base handle must follow the same object, so it is expected to empty together with the
  // other two.
  Ref<Component> base = hc;  // converts to a base handle
  EXPECT_TRUE(hgo);
  EXPECT_TRUE(base);

  Destroy(go);
  EXPECT_TRUE(hgo) << "Destroy is deferred to the end of the frame";
  Step();
  EXPECT_FALSE(hgo);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(base);
  EXPECT_EQ(hc.get(), nullptr);
  // get() on an empty handle quietly gives null, while the arrow operator throws instead of
  // calling through a null pointer.
  EXPECT_THROW(hc->Update(), MissingReferenceError);
}

TEST_F(CoreTest, DestroyImmediateTakesEffectAtOnceAndTakesChildren) {
  GameObject* parent = GameObject::Create("P");
  GameObject* child = GameObject::Create("C");
  child->transform()->SetParent(parent->transform());
  child->AddComponent<Recorder>("C");
  Ref<GameObject> hc(child);
  DestroyImmediate(parent);
  EXPECT_FALSE(hc);
  // No frame is ticked here, so all four calls come from inside AddComponent and DestroyImmediate,
  // and no Start appears.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"C.Awake", "C.OnEnable", "C.OnDisable", "C.OnDestroy"}));
}

TEST_F(CoreTest, DestroyingAComponentRemovesOnlyIt) {
  GameObject* go = GameObject::Create("A");
  auto* a = go->AddComponent<Recorder>("A");
  go->AddComponent<Recorder>("B");
  // Given a component, Destroy removes just that one at the end of the frame; its object and the
  // sibling "B" must remain.
  Destroy(a);
  Step();
  ASSERT_TRUE(Ref<GameObject>(go));
  EXPECT_EQ(go->GetComponents<Recorder>().size(), 1u);
  EXPECT_EQ(go->GetComponent<Recorder>()->tag_, "B");
}

TEST_F(CoreTest, ExecutionOrderThenCreationOrder) {
  // Outside a build AddComponent wakes a component on the spot, so the wake order would simply be
  // the creation order. Holding all four back lets them be sorted together.
  world.BeginBuild();
  GameObject* go = GameObject::Create("A");
  go->AddComponent<Ordered<0>>("zero1");
  go->AddComponent<Ordered<-2>>("minus2");
  go->AddComponent<Ordered<0>>("zero2");
  go->AddComponent<Ordered<-20>>("minus20");
  EXPECT_TRUE(g_calls.empty()) << "nothing wakes while a build is open";
  world.EndBuild();
  std::vector<std::string> awakes;
  // OnEnable calls are in the log too; picking out the Awake entries leaves open how the two kinds
  // interleave.
  for (auto& c : g_calls)
    if (c.find(".Awake") != std::string::npos) awakes.push_back(c);
  // Orders -20, -2, 0, 0 sort ascending, and the tie at 0 is settled by creation, so zero1
  // precedes zero2 although both were added around the negative ones.
  EXPECT_EQ(awakes, (std::vector<std::string>{"minus20.Awake", "minus2.Awake", "zero1.Awake", "zero2.Awake"}));
  g_calls.clear();
  Step();
  std::vector<std::string> updates;
  for (auto& c : g_calls)
    if (c.find(".Update") != std::string::npos) updates.push_back(c);
  EXPECT_EQ(updates, (std::vector<std::string>{"minus20.Update", "minus2.Update", "zero1.Update", "zero2.Update"}));
}

TEST_F(CoreTest, AwakeWaitsForFirstActivation) {
  GameObject* go = GameObject::Create("A");
  // The object must be inactive before the component is added, because AddComponent on an active
  // one wakes it at once.
  go->SetActive(false);
  go->AddComponent<Recorder>();
  Step();
  EXPECT_TRUE(g_calls.empty());
  go->SetActive(true);
  // No Step lies between SetActive and this check: waking happens inside the SetActive call
  // itself.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
  go->SetActive(false);
  go->SetActive(true);
  // The second activation repeats OnEnable but not Awake, which runs once in a component's life.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Awake", "R.OnEnable", "R.OnDisable", "R.OnEnable"}));
}

TEST_F(CoreTest, AwakeRunsEvenWhenDisabledButOnEnableDoesNot) {
  world.BeginBuild();
  GameObject* go = GameObject::Create("A");
  auto* r = go->AddComponent<Recorder>();
  // Disabling inside the open build gets in before Awake; after a plain AddComponent, OnEnable
  // would already have run.
  r->SetEnabled(false);
  world.EndBuild();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Awake"}));
  Step();
  EXPECT_EQ(g_calls.size(), 1u) << "no Start or Update while disabled";
  r->SetEnabled(true);
  Step();
  // Awake is not repeated on enabling. Start was still owed and runs in the next frame, just ahead
  // of the first Update.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Awake", "R.OnEnable", "R.Start", "R.Update", "R.LateUpdate"}));
}

TEST_F(CoreTest, ChildOfInactiveParentWakesWithParent) {
  GameObject* parent = GameObject::Create("P");
  parent->SetActive(false);
  GameObject* child = GameObject::Create("C");
  // Activity is inherited through the hierarchy: the child keeps its own flag set, yet counts as
  // inactive while its parent is, so the component added below does not wake.
  child->transform()->SetParent(parent->transform());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  child->AddComponent<Recorder>("C");
  EXPECT_TRUE(g_calls.empty());
  parent->SetActive(true);
  EXPECT_TRUE(child->activeInHierarchy());
  EXPECT_EQ(g_calls, (std::vector<std::string>{"C.Awake", "C.OnEnable"}));
}

// One component that records every phase it can observe.
struct PhaseProbe : Component {
  // The task is started from the first Update, so it passes its first wait only in the second
  // frame.
  void Update() override {
    g_calls.push_back("Update");
    if (!started) {
      started = true;
      StartCoroutine(Run());
    }
  }
  void LateUpdate() override { g_calls.push_back("LateUpdate"); }
  // Alternates two waits for ever. From the second frame on, each frame resumes it twice: once
  // after the updates, then again at the end of the same frame, after which it waits for the next
  // one.
  Task Run() {
    for (;;) {
      co_await NextFrame{};
      g_calls.push_back("Task.NextFrame");
      co_await EndOfFrame{};
      g_calls.push_back("Task.EndOfFrame");
    }
  }
  bool started = false;
};

TEST_F(CoreTest, FrameOrder) {
  world.AddHook(FramePhase::Input, [] { g_calls.push_back("Input"); });
  world.AddHook(FramePhase::Physics, [] { g_calls.push_back("Physics"); });
  world.AddHook(FramePhase::Tweens, [] { g_calls.push_back("Tweens"); });
  world.AddHook(FramePhase::Render, [] { g_calls.push_back("Render"); });
  world.AddHook(FramePhase::Destroy, [] { g_calls.push_back("Destroy"); });
  GameObject::Create("probe")->AddComponent<PhaseProbe>();
  Step();  // starts the task
  // The first frame is not typical: the task has only just reached its first wait, so its
  // NextFrame entry is absent.
  g_calls.clear();
  Step();
  // Tasks waiting for the next frame resume between Update and the tweens; those waiting for the
  // end of the frame resume after rendering but before the destroy phase.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Input", "Physics", "Update", "Task.NextFrame", "Tweens", "LateUpdate",
                                               "Render", "Task.EndOfFrame", "Destroy"}));
}

// A phase walks the hooks it started with: changes made by a hook, its own
// removal included, count from the next frame, in order.
TEST_F(CoreTest, HooksAddedOrRemovedDuringAPhaseTakeEffectNextFrame) {
  // The hooks capture these ids by reference, since the first hook is registered before the others
  // have an id.
  World::HookId self = 0, later = 0, added = 0;
  self = world.AddHook(
      FramePhase::Update,
      [&] {
        g_calls.push_back("A");
        world.RemoveHook(self);
        world.RemoveHook(later);
        // Order 5 would place this one between A (0) and B (10) in the running phase, so its
        // absence from the first frame shows that the walk does not pick up additions.
        added = world.AddHook(
            FramePhase::Update, [] { g_calls.push_back("C"); }, 5);
      },
      0);
  later = world.AddHook(
      FramePhase::Update, [] { g_calls.push_back("B"); }, 10);
  // Registered last but with order -1, so it runs first: hooks go by their number, not by
  // registration.
  world.AddHook(
      FramePhase::Update, [] { g_calls.push_back("first"); }, -1);
  Step();
  // B still runs although A has just removed it, because the walk keeps the hooks it began with.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "A", "B"}));
  g_calls.clear();
  Step();
  // Both removals and the addition now count: A (0) and B (10) are gone, and C (5) follows the
  // hook at -1.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "C"}));
  g_calls.clear();
  world.RemoveHook(added);
  Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first"}));
}

TEST_F(CoreTest, StartRunsOnceBeforeFirstUpdateAtNextFrame) {
  // Creates a recorder from inside an Update, while the frame's dispatch is already under way; the
  // flag limits it to one.
  struct Spawner : Component {
    void Update() override {
      if (!done) {
        done = true;
        GameObject::Create("late")->AddComponent<Recorder>("L");
      }
    }
    bool done = false;
  };
  GameObject::Create("s")->AddComponent<Spawner>();
  Step();
  // Made during Update: Awake now, Start and the first Update only next frame.
  std::vector<std::string> expected{"L.Awake", "L.OnEnable"};
  EXPECT_EQ(std::vector<std::string>(g_calls.begin(), g_calls.begin() + 2), expected);
  // Checked apart from the first two entries, since a new component must not join the Update phase
  // already running.
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "L.Update"), 0);
  g_calls.clear();
  Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"L.Start", "L.Update", "L.LateUpdate"}));
  g_calls.clear();
  Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"L.Update", "L.LateUpdate"}));
}

// A component woken and then disabled or deactivated waits to start: after
// idle frames, whichever change lets it start, it starts on the next frame.
TEST_F(CoreTest, WaitingComponentsStartOnTheFrameAfterAnyChangeThatLetsThem) {
  struct Case {
    // hold keeps a woken component from starting and release lifts that hold; both get the parent,
    // the object and the component so that a case can act at any level.
    const char* name;
    std::function<void(GameObject*parent, GameObject*self, Recorder*r)> hold, release;
  };
  const Case cases[] = {
      {"enabled", [](GameObject*, GameObject*, Recorder* r) { r->SetEnabled(false); },
       [](GameObject*, GameObject*, Recorder* r) { r->SetEnabled(true); }},
      {"its object activated", [](GameObject*, GameObject* g, Recorder*) { g->SetActive(false); },
       [](GameObject*, GameObject* g, Recorder*) { g->SetActive(true); }},
      {"its parent activated", [](GameObject* p, GameObject*, Recorder*) { p->SetActive(false); },
       [](GameObject* p, GameObject*, Recorder*) { p->SetActive(true); }},
      {"moved out of an inactive parent", [](GameObject* p, GameObject*, Recorder*) { p->SetActive(false); },
       [](GameObject*, GameObject* g, Recorder*) { g->transform()->SetParent(nullptr); }},
  };
  for (const Case& c : cases) {
    // Each case gets its own world, current for the length of the loop body, so components of
    // earlier cases cannot add to the counts.
    World w(1);
    GameObject* parent = GameObject::Create("p");
    GameObject* self = GameObject::Create("s");
    self->transform()->SetParent(parent->transform());
    auto* r = self->AddComponent<Recorder>("R");
    // AddComponent has already woken the recorder, but no frame has passed, so its Start is still
    // owed when the hold is applied.
    c.hold(parent, self, r);
    // Several idle frames pass so that a component forgotten after its first missed start would be
    // caught.
    for (int i = 0; i < 5; ++i) w.Tick(1.0f / 60);
    g_calls.clear();
    c.release(parent, self, r);
    w.Tick(1.0f / 60);
    // Start and Update are both expected exactly once in the single frame after the release.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "R.Start"), 1) << c.name;
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "R.Update"), 1) << c.name;
  }
}

TEST_F(CoreTest, TemplatesInstantiateWithPoseAndWakeBeforeReturn) {
  // The function builds the template's object tree; none of its components may wake in the
  // template itself, which the call count further down confirms.
  auto prefab = MakePrefab("Thing", [](GameObject& root) {
    root.AddComponent<Recorder>("root");
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(root.transform(), false);
    child->transform()->SetLocalPosition({0, 1, 0});
    child->AddComponent<Ordered<-5>>("child");
  });
  GameObject* parent = GameObject::Create("Parent");
  parent->transform()->SetPosition({10, 0, 0});
  GameObject* a = Instantiate(*prefab, {1, 2, 3}, Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(a->name, "Thing");
  EXPECT_EQ(a->transform()->position(), (Vector3{1, 2, 3}));
  EXPECT_NEAR(a->transform()->eulerAngles().y, 90.0f, 1e-3f);
  // The child sits at local (0, 1, 0). Turning the root about the y axis leaves that offset alone,
  // so its world height is 2 + 1 = 3.
  Vector3 childPos = a->transform()->Find("Child")->position();
  EXPECT_NEAR(childPos.y, 3.0f, 1e-5f);
  // Execution order holds inside a template too.
  EXPECT_EQ(g_calls.front(), "child.Awake");
  // Awake and OnEnable for two components make four calls, all done before Instantiate returned
  // and none coming from the template. The child, at order -5, wakes before the root at 0.
  EXPECT_EQ(g_calls.size(), 4u);

  // With a parent and no pose the copy lands on its parent, here at (10, 0, 0).
  GameObject* b = Instantiate(*prefab, parent->transform());
  EXPECT_EQ(b->transform()->parent(), parent->transform());
  EXPECT_EQ(b->transform()->position(), (Vector3{10, 0, 0}));
  EXPECT_EQ(a->scene(), world.scenes().GetActiveScene());
}

// Finishes one wait and counts it, so steps stays 0 until the delay has passed on the chosen
// clock.
struct Waiter : Component {
  int steps = 0;
  float delay = 1.0f;
  bool realtime = false;
  Task Wait() {
    if (realtime)
      co_await WaitForSecondsRealtime{delay};
    else
      co_await WaitForSeconds{delay};
    steps++;
  }
};

TEST_F(CoreTest, TasksWaitGameOrRealTime) {
  auto* game = GameObject::Create("g")->AddComponent<Waiter>();
  auto* real = GameObject::Create("r")->AddComponent<Waiter>();
  real->realtime = true;
  game->StartCoroutine(game->Wait());
  real->StartCoroutine(real->Wait());
  Time::SetTimeScale(0);
  // 70 frames are about 1.17 s, past the 1 s delay. The real-time wait ends although these ticks
  // take almost no wall time, so its clock advances by the tick length and merely ignores the time
  // scale.
  Step(70);
  EXPECT_EQ(game->steps, 0) << "game time is frozen";
  EXPECT_EQ(real->steps, 1);
  Time::SetTimeScale(1);
  // 59/60 s is about 0.983 s, just short of the delay; the two steps after it bring the total to
  // 61 frames, leaving one frame of room for float rounding.
  Step(59);
  EXPECT_EQ(game->steps, 0);
  Step(2);
  EXPECT_EQ(game->steps, 1);
}

TEST_F(CoreTest, ZeroDelayTaskRunsOnALaterFrameNotInline) {
  auto* w = GameObject::Create("w")->AddComponent<Waiter>();
  w->delay = 0;
  // StartCoroutine runs the task up to its first wait at once. Even a zero delay suspends there,
  // so the count cannot change before a frame is ticked.
  w->StartCoroutine(w->Wait());
  EXPECT_EQ(w->steps, 0);
  Step();
  EXPECT_EQ(w->steps, 1);
}

TEST_F(CoreTest, TasksEndWhenOwnerDeactivatedOrDestroyedButNotWhenDisabled) {
  struct Cases {
    const char* name;
    void (*act)(Waiter*);
    int expected;
  };
  const Cases cases[] = {
      {"deactivated", [](Waiter* w) { w->gameObject()->SetActive(false); }, 0},
      {"destroyed", [](Waiter* w) { Destroy(w->gameObject()); }, 0},
      {"component destroyed", [](Waiter* w) { Destroy(w); }, 0},
      {"component disabled", [](Waiter* w) { w->SetEnabled(false); }, 1},
  };
  for (const auto& c : cases) {
    auto* w = GameObject::Create("w")->AddComponent<Waiter>();
    // Points into the component itself, so it may be read only while the handle taken next still
    // reports the component alive.
    int* counter = &w->steps;
    Ref<Waiter> ref(w);
    w->StartCoroutine(w->Wait());
    c.act(w);
    // 30 frames are half of the 1 s delay, so the action strikes a task in mid-wait, and deferred
    // destruction has time to happen.
    Step(30);
    // Turning the object back on must not revive a task that ended when it was turned off.
    if (ref) ref->gameObject()->SetActive(true);
    // Now 70 frames in all, about 1.17 s, so a task that had survived would have counted its step.
    Step(40);
    int got = ref ? *counter : 0;
    EXPECT_EQ(got, c.expected) << c.name;
    // Holds for the disabled case as well, where the task has run to its end. The cases share one
    // world, so a leftover would spoil the next count too.
    EXPECT_EQ(world.runningTaskCount(), 0u) << c.name;
  }
}

// Tasks started while the frame's tasks are being resumed (enough to move the
// list) run to their first wait at once and go on next frame; one stopped
// before its turn does not run; the rest of the walk goes on in order.
TEST_F(CoreTest, TasksStartedOrStoppedDuringTheWalkWaitForTheNextFrame) {
  // Its task logs name.0 on starting and then one entry per frame up to name.3. The callback, if
  // set, fires on the first resume, before that entry is logged.
  struct Ticker : Component {
    std::vector<std::string>* log = nullptr;
    std::function<void()> onSecond;
    Task Run(std::string name) {
      log->push_back(name + ".0");
      for (int i = 1; i <= 3; ++i) {
        co_await NextFrame{};
        if (i == 1 && onSecond) onSecond();
        log->push_back(name + "." + std::to_string(i));
      }
    }
  };
  std::vector<std::string> log;
  auto* host = GameObject::Create("host")->AddComponent<Ticker>();
  host->log = &log;
  std::vector<Coroutine> started;
  // Each of the four logs its ".0" inside StartCoroutine; the log is cleared before the frame
  // under test.
  for (int i = 0; i < 4; ++i) started.push_back(host->StartCoroutine(host->Run("t" + std::to_string(i))));
  host->onSecond = [&] {
    host->onSecond = nullptr;
    for (int i = 0; i < 40; ++i) host->StartCoroutine(host->Run("n" + std::to_string(i)));
    host->StopCoroutine(started[3]);
  };
  log.clear();
  Step();
  std::vector<std::string> want;
  // The new tasks log their ".0" from within t0's resume, before t0 reaches its own push, so all
  // 40 come ahead of "t0.1".
  for (int i = 0; i < 40; ++i) want.push_back("n" + std::to_string(i) + ".0");
  // No "t3.1": it was stopped while t0 was running, ahead of its turn in the same walk.
  want.insert(want.end(), {"t0.1", "t1.1", "t2.1"});
  EXPECT_EQ(log, want);
  log.clear();
  Step();
  // Three old tasks and 40 new ones each log once in this frame.
  ASSERT_EQ(log.size(), 3u + 40u);
  EXPECT_EQ(log[2], "t2.2");
  EXPECT_EQ(log[3], "n0.1") << "started ones come after those already there";
  // The new tasks began in the first frame and need three resumes, so they end in the fourth; five
  // frames in all leave one to spare.
  Step(3);
  EXPECT_EQ(world.runningTaskCount(), 0u) << "every ended task leaves the list";
}

// Pause and quit reach components by execution order, then creation, however
// the orders of the ones added each frame mix.
TEST_F(CoreTest, PauseFollowsExecutionOrderOfComponentsAddedOverFrames) {
  GameObject* g = GameObject::Create("g");
  g->AddComponent<Ordered<5>>("a");
  g->AddComponent<Ordered<0>>("b");
  Step();
  g->AddComponent<Ordered<5>>("c");  // after every listed one
  Step();
  g->AddComponent<Ordered<-3>>("d");
  g->AddComponent<Ordered<0>>("e");
  Step();
  g->AddComponent<Ordered<9>>("f");
  g->AddComponent<Ordered<-3>>("h");
  // The last two are added with no frame after them, so Pause must place components that have not
  // yet been through a tick.
  g_calls.clear();
  world.Pause(true);
  // Sorted by order: -3 (d, h), 0 (b, e), 5 (a, c), 9 (f). Within one order the older goes first,
  // so h comes second although it was made last.
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"d.Pause", "h.Pause", "b.Pause", "e.Pause", "a.Pause", "c.Pause", "f.Pause"}));
}

TEST_F(CoreTest, TaskOnInactiveObjectDoesNotStart) {
  auto* w = GameObject::Create("w")->AddComponent<Waiter>();
  w->gameObject()->SetActive(false);
  // Swallows what is logged during the next call; SetSink hands back the previous sink, which is
  // restored right after.
  Debug::Sink old = Debug::SetSink([](LogLevel, std::string_view) {});
  Coroutine c = w->StartCoroutine(w->Wait());
  Debug::SetSink(old);
  // The caller still gets a handle, but one that is already finished, and nothing joins the task
  // list.
  EXPECT_TRUE(c.finished());
  EXPECT_EQ(world.runningTaskCount(), 0u);
}

TEST_F(CoreTest, EventsSurviveListenersChangingDuringInvoke) {
  Event<int> ev;
  std::vector<int> seen;
  // Captured by reference, because the first listener needs the id of one that is registered after
  // it.
  ListenerId second = 0;
  ev.AddListener([&](int v) {
    seen.push_back(v);
    ev.RemoveListener(second);                         // not reached yet: skipped
    ev.AddListener([&](int) { seen.push_back(-1); });  // runs from the next Invoke
  });
  second = ev.AddListener([&](int v) { seen.push_back(v * 10); });
  ev.Invoke(1);
  // A 10 here would mean the removed listener still ran, and a -1 that the new one joined the
  // current round.
  EXPECT_EQ(seen, (std::vector<int>{1}));
  ev.Invoke(2);
  // The second round removes an id that is already gone, which changes nothing, and adds another
  // listener that has to wait for a third round; hence a single -1.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, -1}));
  ev.RemoveAllListeners();
  ev.Invoke(3);
  EXPECT_EQ(seen.size(), 3u);
}

TEST(RandomTest, SeededAndRangesAsPromised) {
  Rng a(7), b(7), c(8);
  // Gathered over all 100 draws, since two different seeds often agree on a single draw from three
  // values.
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    int x = a.Range(0, 3);
    EXPECT_EQ(x, b.Range(0, 3));
    differs |= x != c.Range(0, 3);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 3) << "integer maximum is excluded";
  }
  EXPECT_TRUE(differs);
  // An empty range gives its lower bound, although the maximum is otherwise excluded.
  EXPECT_EQ(a.Range(5, 5), 5);
  // Start at the opposite ends, so that the first draws pull both into place.
  float lo = 1, hi = 0;
  Rng d(1);
  for (int i = 0; i < 200000; ++i) {
    float f = d.Range(0.0f, 1.0f);
    lo = std::min(lo, f);
    hi = std::max(hi, f);
  }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  // Of 200000 even draws about 20 should lie above 0.9999, so missing that band entirely would
  // point to a range cut short.
  EXPECT_GT(hi, 0.9999f) << "float maximum is reachable";
}

TEST_F(CoreTest, PauseAndQuitReachEveryAwakeComponent) {
  GameObject::Create("a")->AddComponent<Recorder>("A");
  GameObject* b = GameObject::Create("b");
  b->AddComponent<Recorder>("B");
  GameObject* never = GameObject::Create("n");
  // Switched off before the component is added, so N never wakes and must be absent from the
  // pause, quit and teardown calls below.
  never->SetActive(false);
  never->AddComponent<Recorder>("N");
  Step();
  g_calls.clear();
  world.Pause(true);
  world.Pause(false);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Pause", "B.Pause", "A.Resume", "B.Resume"}));
  g_calls.clear();
  // Only raises the request flag; the teardown itself happens in world.Quit().
  Application::Quit();
  EXPECT_TRUE(world.quitRequested());
  world.Quit();
  // The quit call reaches every awake component before any teardown begins; after that the objects
  // go one at a time, each disabled and then destroyed.
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"A.Quit", "B.Quit", "A.OnDisable", "A.OnDestroy", "B.OnDisable", "B.OnDestroy"}));
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(CoreTest, ExceptionInCallbackIsLoggedAndFrameGoesOn) {
  struct Thrower : Component {
    void Update() override {
      // An empty handle, so the arrow on the next line throws from inside the component's Update.
      Ref<GameObject> gone;
      gone->SetActive(false);
    }
  };
  GameObject::Create("t")->AddComponent<Thrower>();
  // Created after the thrower, so its Update comes later in the same phase and shows that dispatch
  // went on.
  GameObject::Create("r")->AddComponent<Recorder>("R");
  // The count is a running total, so the test compares the difference; replacing the sink hides
  // the text but does not stop the counting.
  long before = Debug::Count(LogLevel::Error);
  Debug::Sink old = Debug::SetSink([](LogLevel, std::string_view) {});
  Step();
  Debug::SetSink(old);
  EXPECT_EQ(Debug::Count(LogLevel::Error), before + 1);
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "R.Update"), g_calls.end());
}

// Only steps a class defines are listed for dispatch; inherited ones count.
TEST(DispatchTest, DefinedPhasesFollowTheClassTree) {
  struct None : Component {};
  struct LateOnly : Component {
    void LateUpdate() override {}
  };
  struct Inherits : LateOnly {};
  // A private override is still a virtual override, so it has to be found like a public one.
  struct Private : Component {
   private:
    void Update() override {}
  };
  // There is no fixture here, and creating an object needs a current world.
  World w;
  GameObject* go = GameObject::Create("p");
  EXPECT_EQ(go->AddComponent<None>()->definedPhases(), 0);
  EXPECT_EQ(go->AddComponent<LateOnly>()->definedPhases(), Component::kLateUpdatePhase);
  EXPECT_EQ(go->AddComponent<Inherits>()->definedPhases(), Component::kLateUpdatePhase);
  EXPECT_EQ(go->AddComponent<Recorder>()->definedPhases(), Component::kAllPhases);
  // definedPhases is a set of bits, so a single phase is tested with a mask.
  EXPECT_NE(go->AddComponent<Private>()->definedPhases() & Component::kUpdatePhase, 0);
}

// Changes made by one component's Update reach the others as if each were
// checked when its turn comes: a later one enabled now runs this frame, an
// earlier one only from the next; disabled, deactivated and destroyed ones are
// skipped; execution order holds throughout.
TEST_F(CoreTest, DispatchFollowsChangesMadeDuringTheFrame) {
  // Early is a component at order -5 and Late one at order 5; the actor making the change updates
  // between them.
  enum class Act { EnableEarly, EnableLate, DisableLate, DeactivateLate, DestroyLate, ReactivateLate };
  struct Actor : Component {
    std::function<void()> act;
    void Update() override {
      g_calls.push_back("A.Update");
      // Takes the function out of the member before calling it, so the change is made once and
      // later frames run without it.
      if (act) std::exchange(act, nullptr)();
    }
  };
  struct Case {
    Act act;
    std::vector<std::string> thisFrame, nextFrame;
  };
  // With EnableEarly, E's Update turn has already passed when A enables it, but the LateUpdate
  // phase is still to come, so E gets its LateUpdate in this frame and its Update only in the
  // next.
  const Case cases[] = {
      {Act::EnableEarly,
       {"A.Update", "E.OnEnable", "L.Update", "E.LateUpdate", "L.LateUpdate"},
       {"E.Update", "A.Update", "L.Update", "E.LateUpdate", "L.LateUpdate"}},
      {Act::EnableLate,
       {"A.Update", "L.OnEnable", "L.Update", "L.LateUpdate"},
       {"A.Update", "L.Update", "L.LateUpdate"}},
      {Act::DisableLate, {"A.Update", "L.OnDisable"}, {"A.Update"}},
      {Act::DeactivateLate, {"A.Update", "L.OnDisable"}, {"A.Update"}},
      {Act::DestroyLate, {"A.Update", "L.OnDisable", "L.OnDestroy"}, {"A.Update"}},
      {Act::ReactivateLate,
       {"A.Update", "L.OnDisable", "L.OnEnable", "L.Update", "L.LateUpdate"},
       {"A.Update", "L.Update", "L.LateUpdate"}},
  };
  for (const Case& c : cases) {
    World w(1);
    GameObject* early = GameObject::Create("e");
    auto* e = early->AddComponent<Ordered<-5>>("E");
    auto* a = GameObject::Create("a")->AddComponent<Actor>();
    GameObject* late = GameObject::Create("l");
    auto* l = late->AddComponent<Ordered<5>>("L");
    // Gets every Start out of the way, so that none shows up in the compared frames.
    w.Tick(1.0f / 60);
    // E is off in all cases and only EnableEarly turns it on again, which is why the other rows
    // never mention it.
    e->SetEnabled(false);
    w.Tick(1.0f / 60);
    switch (c.act) {
      case Act::EnableEarly: a->act = [e] { e->SetEnabled(true); }; break;
      case Act::EnableLate:
        // Here L has to be off beforehand; the extra frame lets that settle before the action is
        // armed.
        l->SetEnabled(false);
        w.Tick(1.0f / 60);
        a->act = [l] { l->SetEnabled(true); };
        break;
      case Act::DisableLate: a->act = [l] { l->SetEnabled(false); }; break;
      case Act::DeactivateLate: a->act = [late] { late->SetActive(false); }; break;
      // Immediate, because a plain Destroy would wait for the end of the frame and L would still
      // get its Update.
      case Act::DestroyLate: a->act = [late] { DestroyImmediate(late); }; break;
      case Act::ReactivateLate:
        // Off and on again within one Update: L has lost nothing by its turn, so it updates in
        // this frame, with no second Awake or Start.
        a->act = [late] {
          late->SetActive(false);
          late->SetActive(true);
        };
        break;
    }
    g_calls.clear();
    w.Tick(1.0f / 60);
    EXPECT_EQ(g_calls, c.thisFrame) << static_cast<int>(c.act);
    g_calls.clear();
    w.Tick(1.0f / 60);
    EXPECT_EQ(g_calls, c.nextFrame) << static_cast<int>(c.act);
  }
}

}  // namespace

// ---- Who owns a run's state ------------------------------------------------

// Each world has its own screen and counts its object ids from 1, so two runs
// in one process, alive together or one after the other, never see each other's.
TEST(WorldOwnerTest, TwoWorldsKeepTheirOwnScreenAndObjectIds) {
  World* const outer = World::CurrentOrNull();
  // Held by pointer so that the test can end it while the world made later is still alive.
  auto a = std::make_unique<World>(1);
  // An object and its transform take one id each.
  constexpr int kIdsPerObject = 2;
  const int firstA = GameObject::Create("a0")->GetInstanceID();
  GameObject::Create("a1");
  Screen::SetSize(320, 640);
  Screen::SetDpi(96);
  Screen::SetSafeInsets({0, 10, 0, 20});

  auto owned = std::make_unique<World>(2);  // current from now on
  World& b = *owned;
  EXPECT_EQ(Screen::width(), 1248) << "a new world starts on the portrait reference";
  EXPECT_EQ(Screen::height(), 2688);
  EXPECT_EQ(Screen::dpi(), 460);
  EXPECT_EQ(Screen::safeInsets(), Screen::Insets{});
  // Equal first ids show that b started a count of its own instead of going on from a's.
  EXPECT_EQ(GameObject::Create("b0")->GetInstanceID(), firstA) << "ids count per world";
  Screen::SetSize(900, 1950);

  a->MakeCurrent();
  EXPECT_EQ(Screen::width(), 320);
  EXPECT_EQ(Screen::dpi(), 96);
  const int nextA = GameObject::Create("a2")->GetInstanceID();
  // a0 and a1 took two ids each, so a2 is four further on: 1, 3, 5. Had b0 drawn on the same
  // count, it would be 7.
  EXPECT_EQ(nextA, firstA + 2 * kIdsPerObject) << "b's object took nothing from a's count";
  b.MakeCurrent();
  EXPECT_EQ(Screen::width(), 900);
  EXPECT_EQ(GameObject::Create("b1")->GetInstanceID(), firstA + kIdsPerObject);

  // The world made first dies first: the live one stays current, and when it
  // goes too, the way back leads past the dead one.
  a.reset();
  EXPECT_EQ(World::CurrentOrNull(), &b);
  owned.reset();
  EXPECT_EQ(World::CurrentOrNull(), outer);
}

// The screen of the last world asked is kept: a world made where a dead one
// lived (same address) must still start on the reference screen, and switching
// between live worlds must read each one's own.
TEST(WorldOwnerTest, AWorldMadeWhereADeadOneLivedReadsItsOwnScreen) {
  World* const outer = World::CurrentOrNull();
  // Raw storage of the right size and alignment puts each run's world at the very same address,
  // which the heap would not promise.
  alignas(World) unsigned char place[sizeof(World)];
  for (int run = 0; run < 3; ++run) {
    World* w = new (place) World(1);
    EXPECT_EQ(Screen::width(), 1248) << "run " << run;
    EXPECT_EQ(Screen::height(), 2688) << "run " << run;
    EXPECT_EQ(Screen::dpi(), 460) << "run " << run;
    EXPECT_EQ(Screen::safeInsets(), Screen::Insets{}) << "run " << run;
    // The values change with the run (300, 301, 302), so anything left over from the previous
    // world can be told apart from this one's.
    Screen::SetSize(300 + run, 600 + run);
    Screen::SetDpi(100.0f + static_cast<float>(run));
    Screen::SetSafeInsets({1, 2, 3, 4});
    {
      // Becomes current on construction and dies at the end of the block, while w lives on.
      World other(2);
      EXPECT_EQ(Screen::width(), 1248);
      Screen::SetSize(10, 20);
      w->MakeCurrent();
      EXPECT_EQ(Screen::width(), 300 + run);
      other.MakeCurrent();
      EXPECT_EQ(Screen::height(), 20);
      w->MakeCurrent();
      EXPECT_EQ(Screen::height(), 600 + run);
      EXPECT_EQ(Screen::dpi(), 100.0f + static_cast<float>(run));
    }
    // Made current explicitly, so the next check is about whose screen is read and not about which
    // world is current.
    w->MakeCurrent();
    EXPECT_EQ(Screen::width(), 300 + run) << "a dead world's screen is not the live one's";
    // Placement new has no matching delete: the destructor must be called by hand before the
    // storage is used for the next run.
    w->~World();
  }
  EXPECT_EQ(World::CurrentOrNull(), outer);
}

// What a run plugs into the host (a URL opener, a keyboard, its resources)
// ends with its world: a second run starts without them, and the first keeps
// its own.
TEST(WorldOwnerTest, HooksAndResourcesOfARunStayInItsWorld) {
  auto a = std::make_unique<World>(1);
  std::vector<std::string> opened;
  // Stored with the world current at this moment, which is a; the provider and the prefab below go
  // there too.
  Application::SetOpenURLHandler([&](const std::string& url) { opened.push_back(url); });
  TouchScreenKeyboard::SetProvider(
      [](const TouchScreenKeyboard::Options&) { return std::make_shared<TouchScreenKeyboard>(); });
  Resources::Register("Test/Thing", MakePrefab("Thing", {}));

  {
    World b(2);
    Application::OpenURL("https://b.example/");
    EXPECT_TRUE(opened.empty()) << "b has no opener of its own: only a log line";
    EXPECT_EQ(TouchScreenKeyboard::Open({}), nullptr);
    EXPECT_FALSE(Resources::Exists("Test/Thing"));
    Resources::Register("Test/Other", MakePrefab("Other", {}));
  }
  a->MakeCurrent();
  Application::OpenURL("https://a.example/");
  // Exactly one entry: the call made while b was current never reached a's handler.
  EXPECT_EQ(opened, std::vector<std::string>{"https://a.example/"});
  EXPECT_NE(TouchScreenKeyboard::Open({}), nullptr);
  EXPECT_TRUE(Resources::Load<Prefab>("Test/Thing"));
  EXPECT_FALSE(Resources::Exists("Test/Other")) << "b's registration went with b";
}

// The quality level and a pretend device belong to the run that set them: a
// run on a small phone at Low leaves the next one on the real machine at High.
TEST(WorldOwnerTest, TwoWorldsKeepTheirOwnQualityLevelAndDevice) {
  // The true figure is read in a short-lived world before any override is set, to have something
  // to compare the later worlds with.
  const int machineMb = [] {
    World probe;
    return SystemInfo::systemMemorySize();
  }();
  auto a = std::make_unique<World>(1);
  QualitySettings::SetQualityLevel(0);
  SystemInfo::SetMemoryOverride(1024, 512);
  {
    World b(2);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2) << "a new world starts at High";
    EXPECT_TRUE(QualitySettings::current().shadows);
    EXPECT_EQ(SystemInfo::systemMemorySize(), machineMb);
    // With no override, graphics memory reports the same figure as system memory.
    EXPECT_EQ(SystemInfo::graphicsMemorySize(), machineMb);
    // Set to values that differ from a's, so that any leak out of b would show in the checks after
    // the block.
    QualitySettings::SetQualityLevel(1);
    SystemInfo::SetMemoryOverride(8192, 8192);
  }
  // Nobody called MakeCurrent: ending b has to lead back to a by itself, and the reads below mean
  // nothing if it does not.
  ASSERT_EQ(World::CurrentOrNull(), a.get());
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0) << "b's level stayed in b";
  EXPECT_FALSE(QualitySettings::current().shadows);
  EXPECT_EQ(SystemInfo::systemMemorySize(), 1024);
  EXPECT_EQ(SystemInfo::graphicsMemorySize(), 512);

  a.reset();
  World c(3);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2) << "a torn-down world's level went with it";
  EXPECT_EQ(SystemInfo::systemMemorySize(), machineMb);
}

TEST(WorldOwnerTest, WithoutAWorldThereIsNoStateToReach) {
  {
    World w;
    EXPECT_EQ(World::CurrentOrNull(), &w);
  }
  // An assertion that ends the test, since with some other world current the throws below could
  // not be expected.
  ASSERT_EQ(World::CurrentOrNull(), nullptr);
  EXPECT_THROW(Screen::width(), std::logic_error) << "no hidden world of last resort";
  EXPECT_THROW(QualitySettings::GetQualityLevel(), std::logic_error);
  // Objects made outside every world (assets of a tool) are numbered apart.
  auto a = std::make_shared<Asset>(), b = std::make_shared<Asset>();
  EXPECT_LT(a->GetInstanceID(), 0);
  // Ids outside a world run downwards from below zero, so they cannot meet a world's, which count
  // up from 1.
  EXPECT_LT(b->GetInstanceID(), a->GetInstanceID());
}

// Work handed to a thread never reaches the main thread's world through the
// current-world pointer: the thread sees none, and what it makes takes no id
// from the world's count.
TEST(WorldOwnerTest, AnotherThreadSeesNoCurrentWorld) {
  World w;
  const int before = GameObject::Create("x")->GetInstanceID();
  // Starts as a non-null pointer, so a null afterwards proves that the thread wrote it. The id
  // below starts at 0 for the same reason, as 0 would fail the check for a negative one.
  World* seen = &w;
  int madeId = 0;
  // Joined at once, so both results are complete before the main thread reads them.
  std::thread([&] {
    seen = World::CurrentOrNull();
    madeId = std::make_shared<Asset>()->GetInstanceID();
  }).join();
  EXPECT_EQ(seen, nullptr);
  EXPECT_LT(madeId, 0);
  EXPECT_EQ(GameObject::Create("y")->GetInstanceID(), before + 2) << "the next after x and its transform";
}
