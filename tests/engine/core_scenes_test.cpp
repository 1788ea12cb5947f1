// Scenes, searches, transforms and resources of the host.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/resources/resources.h"

using namespace cf;

namespace {

// A component that does nothing but carry a label. Searches return pointers, so the label is what
// lets a test state the expected order as a list of plain strings.
struct Tagged : Component {
  std::string label;
  explicit Tagged(std::string l = "") : label(std::move(l)) {}
};

// The counts are static because the component is made inside a scene builder, where the test never
// gets a pointer to it. They outlive each World, so SetUp has to clear them or one test would see
// the awakes of another.
struct AwakeCounter : Component {
  static inline int awakes = 0;
  static inline std::vector<std::string> scenesSeenInAwake;
  void Awake() override {
    awakes++;
    // The scene being activated already counts as loaded.
    for (int i = 0; i < gameObject()->world().scenes().sceneCount(); ++i)
      scenesSeenInAwake.push_back(gameObject()->world().scenes().GetSceneAt(i)->name());
  }
};

class ScenesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AwakeCounter::awakes = 0;
    AwakeCounter::scenesSeenInAwake.clear();
    // The place in this list is the build index, so Main has index 0. The builders ignore their
    // Scene argument: an object created while a builder runs lands in the scene being built, even
    // when another scene stays active during an additive load.
    world.scenes().SetBuildList({
        {"Main", [](Scene&) { GameObject::Create("MainRoot")->AddComponent<Tagged>("main"); }},
        {"Map0", [](Scene&) { GameObject::Create("Map0Root")->AddComponent<AwakeCounter>(); }},
        {"Map1", [](Scene&) { GameObject::Create("Map1Root")->AddComponent<Tagged>("map1"); }},
    });
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.Tick(1.0f / 60.0f);
  }
  World world{5};
};

TEST_F(ScenesTest, AsyncAdditiveLoadWithHeldActivation) {
  Scene* main = world.scenes().LoadSceneNow("Main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->buildIndex(), 0);
  auto op = world.scenes().LoadSceneAsync("Map0", LoadSceneMode::Additive);
  // Has to be set before the first tick, since a load that is free to activate could finish during
  // it.
  op->allowSceneActivation = false;
  int completions = 0;
  // The listener counts its calls through a reference to a local, so firing twice would show as 2
  // in the later check.
  op->completed.AddListener([&](AsyncOperation& o) {
    completions++;
    EXPECT_TRUE(o.isDone());
  });
  Step(10);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f) << "held at 0.9";
  EXPECT_FALSE(op->isDone());
  // The builder itself waits for activation: no Map0 object exists yet and the scene is not
  // counted.
  EXPECT_EQ(AwakeCounter::awakes, 0);
  EXPECT_EQ(world.scenes().sceneCount(), 1);
  op->allowSceneActivation = true;
  // One tick is enough to go from held to done, with the build, the Awake and the completion call
  // all inside it.
  Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(AwakeCounter::awakes, 1);
  // Awake ran once and listed every loaded scene, so the two names also show the load order.
  EXPECT_EQ(AwakeCounter::scenesSeenInAwake, (std::vector<std::string>{"Main", "Map0"}));
  EXPECT_EQ(world.scenes().GetActiveScene(), main) << "an additive load leaves the active scene";
  EXPECT_TRUE(world.scenes().SetActiveScene(op->scene()));
  EXPECT_EQ(world.scenes().GetActiveScene()->name(), "Map0");
  // New roots go to the active scene.
  EXPECT_EQ(GameObject::Create("x")->scene(), op->scene());
}

// Three operations are queued in the order held load, unload, later load. The unload gets past the
// held load, while the later load waits until the held one may activate.
TEST_F(ScenesTest, HeldLoadBlocksLaterLoadsButNotUnloads) {
  world.scenes().LoadSceneNow("Main");
  Scene* map1 = world.scenes().LoadSceneNow("Map1", LoadSceneMode::Additive);
  auto held = world.scenes().LoadSceneAsync("Map0", LoadSceneMode::Additive);
  held->allowSceneActivation = false;
  auto unload = world.scenes().UnloadSceneAsync(map1);
  // Map1 is asked for again while its first copy is being unloaded. The name does not clash,
  // because each load makes a scene of its own.
  auto later = world.scenes().LoadSceneAsync("Map1", LoadSceneMode::Additive);
  Step(5);
  EXPECT_TRUE(unload->isDone());
  EXPECT_FALSE(later->isDone());
  held->allowSceneActivation = true;
  Step(5);
  EXPECT_TRUE(held->isDone());
  EXPECT_TRUE(later->isDone());
}

TEST_F(ScenesTest, UnloadDestroysItsObjectsAndKeptObjectsSurviveSingleLoads) {
  world.scenes().LoadSceneNow("Main");
  GameObject* keeper = GameObject::Create("Keeper");
  // Keeper was created in Main, the active scene, and would go down with it without this call.
  DontDestroyOnLoad(keeper);
  // A Ref tests false once its object is destroyed. A raw pointer would still look valid after the
  // load and could not be checked.
  Ref<GameObject> mainRoot(GameObject::Find("MainRoot"));
  ASSERT_TRUE(mainRoot);
  auto op = world.scenes().LoadSceneAsync("Map1", LoadSceneMode::Single);
  while (!op->isDone()) Step();
  EXPECT_FALSE(mainRoot) << "a single load unloads the other scenes";
  EXPECT_TRUE(Ref<GameObject>(keeper));
  // The place that holds the kept objects is not counted as a scene.
  EXPECT_EQ(world.scenes().sceneCount(), 1);
  EXPECT_EQ(world.scenes().GetActiveScene()->name(), "Map1");
  EXPECT_EQ(GameObject::Find("Keeper"), keeper) << "searches include the kept objects";
  // An unknown scene name gives a null operation, so a caller must test the result before touching
  // it.
  EXPECT_EQ(world.scenes().LoadSceneAsync("Nowhere"), nullptr);
}

TEST_F(ScenesTest, SearchesFollowSceneRootDepthOrderAndIncludeInactiveOnRequest) {
  world.scenes().LoadSceneNow("Main");
  world.scenes().LoadSceneNow("Map1", LoadSceneMode::Additive);
  // A is created after Map1Root yet must be found before it, which tells scene order apart from
  // creation order.
  GameObject* a = GameObject::Create("A");  // into Main (the active scene)
  a->AddComponent<Tagged>("a");
  GameObject* child = GameObject::Create("A.child");
  child->transform()->SetParent(a->transform());
  child->AddComponent<Tagged>("a.child");
  child->SetActive(false);
  auto labels = [](const std::vector<Tagged*>& v) {
    std::vector<std::string> out;
    for (auto* t : v) out.push_back(t->label);
    return out;
  };
  // Main comes first with its roots MainRoot and A, then Map1. The inactive child is left out here
  // and appears right after its parent in the next check.
  EXPECT_EQ(labels(FindObjectsOfType<Tagged>()), (std::vector<std::string>{"main", "a", "map1"}));
  EXPECT_EQ(labels(FindObjectsOfType<Tagged>(true)), (std::vector<std::string>{"main", "a", "a.child", "map1"}));
  EXPECT_EQ(a->GetComponentInChildren<Tagged>()->label, "a") << "the object itself first";
  EXPECT_EQ(a->GetComponentsInChildren<Tagged>(true).size(), 2u);
  EXPECT_EQ(a->GetComponentsInChildren<Tagged>(false).size(), 1u);
  // The child is inactive itself, so its own component is only found because inactive objects are
  // asked for.
  EXPECT_EQ(child->GetComponentInParent<Tagged>(true)->label, "a.child");
  GameObject* grandchild = GameObject::Create("g");
  grandchild->transform()->SetParent(a->transform());
  // This object has no Tagged of its own and hangs directly under A, so the search has to climb
  // one step.
  EXPECT_EQ(grandchild->GetComponentInParent<Tagged>()->label, "a");
}

// A builder's deferred pieces run after the build, one call a frame in the
// order given; one not done yet is called again and holds back the rest.
TEST_F(ScenesTest, DeferredBuildWorkRunsAPieceAFrameAfterTheBuild) {
  std::vector<std::string> log;
  int slowCalls = 0;
  world.scenes().AddBuildScene({"Dressed", [&](Scene&) {
                                  GameObject::Create("DressedRoot");
                                  // The deferred pieces run after the builder has returned. They
                                  // hold references to the test's locals, which must therefore
                                  // outlive the work.
                                  world.scenes().DeferBuildWork([&] {
                                    log.push_back("slow" + std::to_string(++slowCalls));
                                    // False on the first call and true on the second, so this
                                    // piece takes two frames and keeps the quick one waiting.
                                    return slowCalls == 2;
                                  });
                                  world.scenes().DeferBuildWork([&] {
                                    log.push_back("quick");
                                    return true;
                                  });
                                }});
  auto op = world.scenes().LoadSceneAsync("Dressed", LoadSceneMode::Additive);
  while (!op->isDone()) Step();
  EXPECT_TRUE(log.empty()) << "nothing on the frame of the build";
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"slow1"}));
  // Three frames cover the second slow call, the quick piece and one idle frame, which shows that
  // finished work is not called again.
  Step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"slow1", "slow2", "quick"}));
  EXPECT_EQ(world.scenes().deferredWorkCount(), 0u);

  // Built at once, a scene is whole when the call returns.
  log.clear();
  // Without this reset the count would go on to 3, the slow piece would never return true, and the
  // immediate load would have no end to its deferred work.
  slowCalls = 0;
  world.scenes().LoadSceneNow("Dressed", LoadSceneMode::Additive);
  EXPECT_EQ(log, (std::vector<std::string>{"slow1", "slow2", "quick"}));
}

TEST(TransformTest, WorldAndLocalPosesAndReparenting) {
  // Creating an object takes no world argument, so a World is set up before the first one is made.
  World w;
  GameObject* parent = GameObject::Create("p");
  parent->transform()->SetPosition({10, 0, 0});
  parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  parent->transform()->SetLocalScale({2, 2, 2});
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform(), false);
  // The parent's scale turns (0, 0, 1) into (0, 0, 2), its quarter turn makes that (2, 0, 0), and
  // its position brings it to (12, 0, 0).
  child->transform()->SetLocalPosition({0, 0, 1});
  Vector3 p = child->transform()->position();
  EXPECT_NEAR(p.x, 12, 1e-4f) << "forward of a parent turned 90 degrees right is +x";
  EXPECT_NEAR(p.z, 0, 1e-4f);
  // Keeping the world pose moves the parent's share into the child's local values: x 12, scale 2
  // and a turn of 90 degrees.
  child->transform()->SetParent(nullptr, true);
  EXPECT_NEAR(child->transform()->position().x, 12, 1e-4f) << "world pose kept";
  EXPECT_NEAR(child->transform()->localScale().x, 2, 1e-4f);
  EXPECT_NEAR(child->transform()->eulerAngles().y, 90, 1e-3f);
  Vector3 local = child->transform()->localPosition();
  // With the local numbers kept, the object moves in the world: (12, 0, 0) is now scaled, turned
  // and shifted by the parent, ending near (10, 0, -24).
  child->transform()->SetParent(parent->transform(), false);
  EXPECT_EQ(child->transform()->localPosition(), local) << "local pose kept";
  EXPECT_EQ(parent->transform()->GetChild(0), child->transform());
}

TEST(TransformTest, EulerAnglesStayInRangeAndLookAtFacesTheTarget) {
  struct Case {
    Vector3 in, out;
  };
  const Case cases[] = {
      {{0, -90, 0}, {0, 270, 0}}, {{0, 450, 0}, {0, 90, 0}},    {{30, 0, 0}, {30, 0, 0}},
      {{-30, 0, 0}, {330, 0, 0}}, {{10, 20, 30}, {10, 20, 30}}, {{0, 0, -45}, {0, 0, 315}},
  };
  for (const auto& c : cases) {
    // Each angle set goes through a quaternion and back, which folds it into one turn: -90 reads
    // as 270 and 450 as 90.
    Vector3 e = Quaternion::Euler(c.in).eulerAngles();
    EXPECT_NEAR(e.x, c.out.x, 1e-2f);
    EXPECT_NEAR(e.y, c.out.y, 1e-2f);
    EXPECT_NEAR(e.z, c.out.z, 1e-2f);
    // The tolerance above would accept -0.005 where 0 is expected, so the range is checked on its
    // own.
    EXPECT_GE(e.y, 0.0f);
    EXPECT_LT(e.y, 360.0f);
  }
  World w;
  GameObject* go = GameObject::Create("g");
  go->transform()->LookAt(Vector3{-5, 0, 0});
  Vector3 f = go->transform()->forward();
  EXPECT_NEAR(f.x, -1, 1e-5f);
  EXPECT_NEAR(go->transform()->eulerAngles().y, 270, 1e-3f);
  EXPECT_NEAR(go->transform()->right().z, 1, 1e-5f) << "left-handed: facing -x, right is +z";
}

// World poses are kept between reads. Every kind of change is made to a tree
// of transforms, reads in between fill the kept values of some of them, and
// every transform must then read exactly (bit for bit) what a walk up its
// chain gives, done here from the local values.
TEST(TransformTest, KeptWorldPosesFollowEveryKindOfChange) {
  World w(3);
  // The fixed seed makes each run do the same changes, so a failure can be repeated.
  Rng rng(11);
  std::vector<Transform*> all;
  auto make = [&] {
    GameObject* g = GameObject::Create("t" + std::to_string(all.size()));
    Transform* t = g->transform();
    t->SetLocalPosition(rng.insideUnitSphere() * 4.0f);
    t->SetLocalRotation(Quaternion::Euler(rng.insideUnitSphere() * 180.0f));
    t->SetLocalScale(Vector3{rng.Range(0.5f, 2.0f), rng.Range(0.5f, 2.0f), rng.Range(0.5f, 2.0f)});
    // The parent is picked before the new transform joins the list, so it can never pick itself.
    // The upper bound of the integer Range is exclusive, which keeps the index valid.
    if (!all.empty() && rng.value() < 0.8f) t->SetParent(all[rng.Range(0, static_cast<int>(all.size()))], false);
    all.push_back(t);
  };
  for (int i = 0; i < 40; ++i) make();
  auto pick = [&] { return all[rng.Range(0, static_cast<int>(all.size()))]; };
  // Comparing bits is stricter than comparing floats, where 0 and -0 count as equal.
  auto bits = [](Vector3 v) { return std::vector<std::uint32_t>{FloatBits(v.x), FloatBits(v.y), FloatBits(v.z)}; };
  auto qbits = [](Quaternion q) {
    return std::vector<std::uint32_t>{FloatBits(q.x), FloatBits(q.y), FloatBits(q.z), FloatBits(q.w)};
  };
  // Starts from the local values and applies one ancestor at a time, nearest first. Float results
  // depend on the order of the operations, so regrouping these steps could break the exact match.
  // A failed ASSERT leaves only this lambda, which is why the loops below ask HasFatalFailure.
  auto checkOne = [&](Transform* t, const char* after) {
    Vector3 p = t->localPosition(), s = t->localScale();
    Quaternion q = t->localRotation();
    for (Transform* a = t->parent(); a; a = a->parent()) {
      // Scale first, then rotation, then offset: this takes a point from the ancestor's space into
      // that of its parent.
      p = a->localRotation() * Vector3::Scale(a->localScale(), p) + a->localPosition();
      q = a->localRotation() * q;
      s = Vector3::Scale(s, a->localScale());
    }
    ASSERT_EQ(bits(t->position()), bits(p)) << t->gameObject()->name << " after " << after;
    ASSERT_EQ(qbits(t->rotation()), qbits(q)) << t->gameObject()->name << " after " << after;
    ASSERT_EQ(bits(t->lossyScale()), bits(s)) << t->gameObject()->name << " after " << after;
    ASSERT_EQ(t->changeStamp(), t->WalkedChangeStamp()) << t->gameObject()->name << " after " << after;
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a local position", [&] { pick()->SetLocalPosition(rng.insideUnitSphere() * 3.0f); }},
      {"a local rotation", [&] { pick()->SetLocalRotation(Quaternion::Euler(rng.insideUnitSphere() * 90.0f)); }},
      {"a local scale", [&] { pick()->SetLocalScale(Vector3::one() * rng.Range(0.5f, 3.0f)); }},
      {"a world position", [&] { pick()->SetPosition(rng.insideUnitSphere() * 5.0f); }},
      {"a world rotation", [&] { pick()->SetRotation(Quaternion::Euler(0, rng.Range(0.0f, 360.0f), 0)); }},
      {"a look at", [&] { pick()->LookAt(rng.insideUnitSphere() * 9.0f); }},
      {"a turn around a point", [&] { pick()->RotateAround(rng.insideUnitSphere(), Vector3::up(), 30.0f); }},
      {"a move under another, world pose kept",
       [&] {
         Transform* t = pick();
         Transform* to = pick();
         // Moving a transform under its own descendant would close a loop, and the walk up the
         // parents would never end.
         if (!to->IsChildOf(t)) t->SetParent(to, true);
       }},
      {"a move under another, local pose kept",
       [&] {
         Transform* t = pick();
         Transform* to = pick();
         if (!to->IsChildOf(t)) t->SetParent(to, false);
       }},
      {"a move to the root", [&] { pick()->SetParent(nullptr, rng.value() < 0.5f); }},
      {"a new sibling order", [&] { pick()->SetAsFirstSibling(); }},
      {"a new object", [&] { make(); }},
      {"a destroyed subtree",
       [&] {
         Transform* t = pick();
         // Small trees and roots are spared. As the parent of the chosen transform always stays,
         // the list can never become empty and pick keeps a valid range.
         if (all.size() < 20 || !t->parent()) return;
         DestroyImmediate(t->gameObject());
         // Cut loose, the dying tree reads as a tree of its own until it goes.
         for (Transform* x : all)
           if (!x->gameObject()->IsAlive()) checkOne(x, "its destruction");
         // The dead transforms must leave the list before the tick, after which they may be gone
         // and a later pick would read freed memory.
         std::erase_if(all, [&](Transform* x) { return !x->gameObject()->IsAlive(); });
         w.Tick(0.016f);
       }},
  };
  for (int round = 0; round < 400; ++round)
    for (const auto& [what, change] : changes) {
      // Some transforms are read first, so changes meet kept and unkept values alike.
      for (int i = 0; i < 6; ++i) {
        Transform* t = pick();
        // Range gives 0 to 3 here, so the stamp is read by the default case.
        switch (rng.Range(0, 4)) {
          case 0: t->position(); break;
          case 1: t->rotation(); break;
          case 2: t->lossyScale(); break;
          default: t->changeStamp(); break;
        }
      }
      change();
      // A few are compared at once, the rest later: a value kept wrongly stays wrong.
      for (int i = 0; i < 4 && !HasFatalFailure(); ++i) checkOne(pick(), what);
      if (HasFatalFailure()) return;
    }
  // The rounds only sample a few transforms, so this last pass over all of them catches a stale
  // value that was never picked.
  for (Transform* t : all) checkOne(t, "the last change");
}

TEST(ResourcesTest, MissingPathOrWrongKindLoadsNothing) {
  World world;
  Resources::Register("Test/Thing", MakePrefab("Thing", {}));
  EXPECT_TRUE(Resources::Load<Prefab>("Test/Thing"));
  EXPECT_FALSE(Resources::Load<Prefab>("Test/Other"));
  // The path is registered, so only the type asked for can make this load fail.
  struct Clip : Asset {};
  EXPECT_FALSE(Resources::Load<Clip>("Test/Thing")) << "another kind of asset";
}

}  // namespace

// Searches keep their answer between changes: after each kind of change the
// kept answer must be the one a fresh walk of the scenes gives.
TEST_F(ScenesTest, KeptSearchAnswersFollowEveryKindOfChange) {
  world.scenes().LoadSceneNow("Main");
  // The reference answer, collected scene by scene and root by root without the kept results. It
  // must use the same order as the search, because the vectors are compared element by element.
  auto walked = [&](bool includeInactive) {
    std::vector<Tagged*> out;
    for (Scene* s : world.scenes().SearchOrder())
      for (GameObject* r : s->GetRootGameObjects())
        for (Tagged* t : r->GetComponentsInChildren<Tagged>(includeInactive)) out.push_back(t);
    return out;
  };
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  Tagged* onB = nullptr;
  Scene* map1 = nullptr;
  // The changes build on each other and must stay in this order: the first sets onB, which a later
  // one destroys, C has to exist before it is reordered or kept, and map1 is loaded before it is
  // unloaded.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"component added", [&] { onB = b->AddComponent<Tagged>("b"); }},
      {"object made", [&] { GameObject::Create("C")->AddComponent<Tagged>("c"); }},
      {"deactivated", [&] { b->SetActive(false); }},
      {"activated", [&] { b->SetActive(true); }},
      {"reparented", [&] { b->transform()->SetParent(a->transform()); }},
      {"sibling order", [&] { GameObject::Find("C")->transform()->SetAsFirstSibling(); }},
      {"component destroyed", [&] { DestroyImmediate(onB); }},
      {"scene loaded", [&] { map1 = world.scenes().LoadSceneNow("Map1", LoadSceneMode::Additive); }},
      {"kept across loads", [&] { DontDestroyOnLoad(GameObject::Find("C")); }},
      {"object destroyed at the frame's end",
       [&] {
         Destroy(GameObject::Find("MainRoot"));
         // Destroy only takes effect at the end of the frame, so a tick has to pass before the
         // answers are compared.
         Step();
       }},
      {"scene unloaded",
       [&] {
         world.scenes().UnloadSceneAsync(map1);
         Step(3);
       }},
  };
  for (const auto& [what, change] : changes) {
    // Both forms of the search are run just to fill their kept answers. Without that, the search
    // after the change would start fresh and could not reveal an outdated answer.
    FindObjectsOfType<Tagged>();  // the answer before, kept
    FindObjectsOfType<Tagged>(true);
    change();
    EXPECT_EQ(FindObjectsOfType<Tagged>(), walked(false)) << what;
    EXPECT_EQ(FindObjectsOfType<Tagged>(true), walked(true)) << what;
  }
}
