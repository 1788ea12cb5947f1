// Contacts (trigger enter / exit, collision enter), their rules and delivery,
// and the ray and sphere queries with layer masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"

using namespace cf;

namespace {

// Shared by every listener in the tests. Callbacks append to it in the order they are delivered,
// so comparing it with a list checks order as well as content. It outlives each fixture, which is
// why SetUp empties it, and Take() drains it between steps.
std::vector<std::string> g_log;

// Writes every contact it hears as "<id>.<event>:<other object>".
struct Probe : Component {
  std::string id;
  // Copy of the latest collision, kept so that a test can inspect it after the step has returned.
  // Trigger callbacks leave it untouched.
  Collision last;
  explicit Probe(std::string i) : id(std::move(i)) {}
  // The other collider's object is read inside the callback. An exit caused by destroying that
  // object must therefore arrive while its name can still be read.
  void OnTriggerEnter(Collider* o) override { g_log.push_back(id + ".enter:" + o->gameObject()->name); }
  void OnTriggerExit(Collider* o) override { g_log.push_back(id + ".exit:" + o->gameObject()->name); }
  void OnCollisionEnter(const Collision& c) override {
    g_log.push_back(id + ".hit:" + c.gameObject->name);
    last = c;
  }
};

// Destroys a target object at once when its own object enters something.
struct KillOnEnter : Component {
  // The check before the destroy lets a second enter pass harmlessly when no target is held.
  Ref<GameObject> target;
  void OnTriggerEnter(Collider*) override {
    if (target) DestroyImmediate(target.get());
  }
};

using Strings = std::vector<std::string>;

// Fixture for all tests here. gtest builds a new one for each test, so the world member is
// constructed before SetUp and destroyed after TearDown. The log, the layer names and the error
// count live outside it and have to be reset or compared by hand.
class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    LayerMask::ResetLayerNames();
    // Errors are compared against this starting count rather than zero, so those logged before the
    // test do not count against it. TearDown then fails a test that logged an error even if all
    // its own expectations held.
    errors_ = Debug::Count(LogLevel::Error);
  }
  void TearDown() override {
    // Layer names are static state that some tests change. Resetting them on the way out as well
    // as in keeps names such as "Monster" from reaching whatever runs next.
    LayerMask::ResetLayerNames();
    EXPECT_EQ(Debug::Count(LogLevel::Error), errors_) << "a callback threw or the layer logged an error";
  }
  // Each round is one whole world frame of 1/60 second, with component updates as well as physics.
  // Nothing in the loop drains the log, so after Step(3) a single Take() returns the contacts of
  // all three frames.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.Tick(1.0f / 60.0f);
  }
  // An object with a Probe named after it.
  GameObject* Make(const std::string& name, Vector3 pos = {}) {
    // Create takes no world. In tests that declare a World of their own, objects made after it
    // belong to that one and are stepped by its Tick, not by the fixture's. The Probe goes on
    // first, ahead of any collider, body or further listener a test adds.
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(pos);
    g->AddComponent<Probe>(name);
    return g;
  }
  // The trigger flag is set before any step can see the collider, so a trigger ball never starts
  // out as a solid one. A body added here is kinematic, and tests that need the other kind change
  // the flag afterwards.
  GameObject* Ball(const std::string& name, Vector3 pos, float r, bool trigger = false, bool body = false) {
    GameObject* g = Make(name, pos);
    g->AddComponent<SphereCollider>(r)->isTrigger = trigger;
    if (body) g->AddComponent<Rigidbody>()->isKinematic = true;
    return g;
  }
  // Swapping leaves the shared log empty, so each call returns only what was heard since the one
  // before. A bare Take() is used to throw away entries a test does not care about.
  Strings Take() {
    Strings s;
    s.swap(g_log);
    return s;
  }

  World world{7};
  long errors_ = 0;
};

// ---- Contacts --------------------------------------------------------------

TEST_F(PhysicsTest, TriggerEnterAndExitComeOncePerPassInCreationOrder) {
  GameObject* t = Make("T");
  t->AddComponent<BoxCollider>(Vector3{2, 2, 2})->isTrigger = true;
  // The ball moves along x in steps of 0.25 and touches the box while |x| is at most 1.5. It goes
  // from -1.6 to -1.35 at frame 15 and from 1.4 to 1.65 at frame 27. Starting at -5.1 keeps every
  // position clear of the exact boundary, where rounding could decide the frame.
  GameObject* b = Ball("B", {-5.1f, 0, 0}, 0.5f, false, true);

  std::vector<std::pair<int, std::string>> seen;
  int enterFrame = -1, exitFrame = -1;
  for (int f = 0; f < 40; ++f) {
    float x = -5.1f + 0.25f * f;
    b->transform()->SetPosition({x, 0, 0});
    // On the x axis the sphere against box test comes down to one dimension: centre distance less
    // the ball's radius 0.5 against the box's half size 1. That gives the expected frames without
    // asking the physics code.
    bool inside = std::fabs(x) - 0.5f <= 1.0f;
    if (inside && enterFrame < 0) enterFrame = f;
    if (!inside && enterFrame >= 0 && exitFrame < 0) exitFrame = f;
    Step();
    // Tagging each entry with its frame catches a late or repeated event, not just a wrong order.
    for (auto& s : Take()) seen.push_back({f, s});
  }
  ASSERT_GT(exitFrame, enterFrame);
  // T comes before B in both pairs because it was created first, and the exit keeps the order of
  // the enter.
  std::vector<std::pair<int, std::string>> want{
      {enterFrame, "T.enter:B"}, {enterFrame, "B.enter:T"}, {exitFrame, "T.exit:B"}, {exitFrame, "B.exit:T"}};
  EXPECT_EQ(seen, want);
}

TEST_F(PhysicsTest, ContactsArriveAfterInputAndBeforeUpdate) {
  struct Order : Component {
    void Update() override { g_log.push_back("Update"); }
    void OnTriggerEnter(Collider*) override { g_log.push_back("enter"); }
  };
  // T gets no Probe, so its entries are the plain words written by Order. B's Probe still logs
  // "B.enter:T", and the filter below drops every entry with a dot in it, leaving only the order
  // of contact and update.
  GameObject* t = GameObject::Create("T");
  t->AddComponent<SphereCollider>(1.0f)->isTrigger = true;
  t->AddComponent<Order>();
  Ball("B", {0.5f, 0, 0}, 0.5f, false, true);
  Step();
  Strings log = Take();
  log.erase(
      std::remove_if(log.begin(), log.end(), [](const std::string& s) { return s.find('.') != std::string::npos; }),
      log.end());
  EXPECT_EQ(log, (Strings{"enter", "Update"}));
}

// One pair of touching balls and what it must report. aKinematic matters only when A has a body; a
// body on B is always made non-kinematic by the loop.
struct RuleCase {
  const char* what;
  bool aTrigger, aBody, bTrigger, bBody;
  bool aKinematic;
  const char* expect;  // "trigger", "collision" or "none"
};

TEST_F(PhysicsTest, WhichPairsReportFollowsTriggerAndBodyRules) {
  const RuleCase cases[] = {
      {"static trigger, static collider", true, false, false, false, false, "none"},
      {"two static triggers", true, false, true, false, false, "none"},
      {"static trigger, body", true, false, false, true, false, "trigger"},
      {"trigger on a kinematic body, static collider", true, true, false, false, true, "trigger"},
      {"two triggers, one on a body", true, true, true, false, false, "trigger"},
      {"body, static collider", false, true, false, false, false, "collision"},
      {"kinematic body, body", false, true, false, true, true, "collision"},
      {"two static colliders", false, false, false, false, false, "none"},
  };
  int i = 0;
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Pairs are placed 100 apart, and within a pair two balls of radius 1 have centres 1.5 apart,
    // an overlap of 0.5. Every case therefore touches, and only the trigger and body flags decide
    // what is heard.
    Vector3 at{100.0f * static_cast<float>(i++), 0, 0};
    GameObject* a = Ball("A", at, 1.0f, c.aTrigger, c.aBody);
    if (c.aBody) a->GetComponent<Rigidbody>()->isKinematic = c.aKinematic;
    GameObject* b = Ball("B", at + Vector3{1.5f, 0, 0}, 1.0f, c.bTrigger, c.bBody);
    if (c.bBody) b->GetComponent<Rigidbody>()->isKinematic = false;
    Step();
    std::string e = c.expect;
    // Stays empty for "none", so those cases demand silence. In the other two, both sides must be
    // told, A first.
    Strings want;
    if (e == "trigger") want = {"A.enter:B", "B.enter:A"};
    if (e == "collision") want = {"A.hit:B", "B.hit:A"};
    EXPECT_EQ(Take(), want);
    Step(3);
    EXPECT_EQ(Take(), Strings{}) << "a lasting contact reports nothing more";
    DestroyImmediate(a);
    DestroyImmediate(b);
    // Destroying a touching trigger pair sends exits at once. They are dropped here so that the
    // next case starts with an empty log.
    Take();
  }
}

TEST_F(PhysicsTest, CollisionCarriesTheOtherSideAndAContact) {
  GameObject* a = Ball("A", {0, 0, 0}, 1.0f, false, true);
  GameObject* b = Ball("B", {1.5f, 0, 0}, 1.0f);
  Step();
  // An assert, because the checks below read the collision stored by each Probe, and that is
  // filled in only by a hit.
  ASSERT_EQ(Take(), (Strings{"A.hit:B", "B.hit:A"}));
  const Collision& ca = a->GetComponent<Probe>()->last;
  const Collision& cb = b->GetComponent<Probe>()->last;
  EXPECT_EQ(ca.collider, b->GetComponent<Collider>());
  EXPECT_EQ(ca.gameObject, b);
  EXPECT_EQ(ca.transform, b->transform());
  // The rigidbody field describes the other side. B has no body, so A is given null, while B is
  // given A's body.
  EXPECT_EQ(ca.rigidbody, nullptr);
  EXPECT_EQ(cb.rigidbody, a->GetComponent<Rigidbody>());
  ASSERT_EQ(ca.contactCount(), 1);
  ContactPoint pa = ca.GetContact(0), pb = cb.GetContact(0);
  // A reaches x = 1 and B begins at 1.5 - 1 = 0.5, so the contact point is the middle of the
  // overlap, 0.75. The separation is the centre distance less both radii, 1.5 - 2 = -0.5, and is
  // negative while the shapes overlap.
  EXPECT_NEAR(pa.point.x, 0.75f, 1e-4f);
  EXPECT_NEAR(pa.normal.x, -1.0f, 1e-4f) << "normal points from the other collider towards this one";
  EXPECT_NEAR(pb.normal.x, 1.0f, 1e-4f);
  EXPECT_NEAR(pa.separation, -0.5f, 1e-4f);
  EXPECT_EQ(pa.thisCollider, a->GetComponent<Collider>());
  EXPECT_EQ(pa.otherCollider, b->GetComponent<Collider>());
}

TEST_F(PhysicsTest, BodyOnParentHearsItsChildrensContacts) {
  GameObject* t = Ball("T", {0, 0, 0}, 1.2f, true);
  // P has the body but no collider. Its children have colliders but no bodies, so they count as
  // parts of P's body.
  GameObject* p = Make("P", {1.5f, 0, 0});
  auto* rb = p->AddComponent<Rigidbody>();
  GameObject* c = Make("C");
  // Passing false keeps the local position, so the child made at the origin lands on P at x = 1.5.
  // With radius 0.5 it reaches back to 1.0, inside T's radius of 1.2.
  c->transform()->SetParent(p->transform(), false);
  auto* childCol = c->AddComponent<SphereCollider>(0.5f);
  // A second collider of the same body, overlapping the first: never a contact with it.
  GameObject* c2 = Make("C2");
  c2->transform()->SetParent(p->transform(), false);
  // This box spans x from 1.9 to 2.3 in the world. It overlaps C, which ends at 2.0, but stays
  // clear of T, so any entry naming C2 would come from a contact within the body.
  c2->AddComponent<BoxCollider>(Vector3{0.4f, 0.4f, 0.4f}, Vector3{0.6f, 0, 0});
  EXPECT_EQ(childCol->attachedRigidbody(), rb);

  Step();
  // The two colliders' own objects hear the contact first, then the object that holds the body. P
  // is told although the shape that touched is on its child.
  EXPECT_EQ(Take(), (Strings{"T.enter:C", "C.enter:T", "P.enter:T"}));
  // Moving the parent moves the child's shape out of the trigger.
  p->transform()->SetPosition({5, 0, 0});
  Step();
  EXPECT_EQ(Take(), (Strings{"T.exit:C", "C.exit:T", "P.exit:T"}));
  (void)t;
}

TEST_F(PhysicsTest, ContactsFollowBodiesAddedRemovedOrReparented) {
  Ball("T", {0, 0, 0}, 1.0f, true);
  GameObject* b = Ball("B", {0.5f, 0, 0}, 0.5f);
  Step();
  EXPECT_EQ(Take(), Strings{}) << "no body yet";
  b->AddComponent<Rigidbody>();
  Step();
  EXPECT_EQ(Take(), (Strings{"T.enter:B", "B.enter:T"}));
  // Only the component is destroyed. B stays where it was, still overlapping T, but two colliders
  // without bodies make no contact, so the lasting one has to end.
  DestroyImmediate(b->GetComponent<Rigidbody>());
  Step();
  EXPECT_EQ(Take(), (Strings{"T.exit:B", "B.exit:T"}));
  // Put under an object that has a body, B belongs to it.
  GameObject* holder = Make("H", {0.5f, 0, 0});
  holder->AddComponent<Rigidbody>();
  Step();
  // Lets H settle in before the re-parent, so that the entries checked below can come only from B
  // joining H's body.
  Take();
  b->transform()->SetParent(holder->transform());
  Step();
  EXPECT_EQ(Take(), (Strings{"T.enter:B", "B.enter:T", "H.enter:T"}));
}

TEST_F(PhysicsTest, ObjectDestroyedByAnEarlierCallbackHearsNothingMore) {
  GameObject* t = Ball("T", {0, 0, 0}, 2.0f, true);
  GameObject* a = Ball("A", {1, 0, 0}, 0.5f, false, true);
  // A's Probe was added before this component and so hears the enter first. That is why
  // "A.enter:T" is in the log before T is destroyed.
  a->AddComponent<KillOnEnter>()->target = t;
  Ball("B", {-1, 0, 0}, 0.5f, false, true);
  Step();
  // (T, A) goes first; A's callback destroys T, so (T, B) never starts and
  // A, which did hear its enter, hears the exit at once.
  EXPECT_EQ(Take(), (Strings{"T.enter:A", "A.enter:T", "A.exit:T"}));
  // Further steps must not bring up the pair (T, B), which was already overlapping when T went
  // away.
  Step(2);
  EXPECT_EQ(Take(), Strings{});
}

TEST_F(PhysicsTest, DisablingOrDeactivatingEndsContactsAtTheNextStep) {
  GameObject* t = Ball("T", {0, 0, 0}, 1.0f, true);
  GameObject* b = Ball("B", {0.5f, 0, 0}, 0.5f, false, true);
  auto* trig = t->GetComponent<Collider>();
  Step();
  ASSERT_EQ(Take(), (Strings{"T.enter:B", "B.enter:T"}));
  Step(3);
  EXPECT_EQ(Take(), Strings{});

  // Only the collider is switched off, not its object. T's Probe is still active and hears the
  // exit, unlike B's further down, where the whole object is deactivated.
  trig->SetEnabled(false);
  EXPECT_EQ(Take(), Strings{}) << "the exit waits for the physics step";
  Step();
  EXPECT_EQ(Take(), (Strings{"T.exit:B", "B.exit:T"}));
  trig->SetEnabled(true);
  Step();
  EXPECT_EQ(Take(), (Strings{"T.enter:B", "B.enter:T"}));

  b->SetActive(false);
  Step();
  EXPECT_EQ(Take(), Strings{"T.exit:B"}) << "an inactive object hears nothing";
  b->SetActive(true);
  Step();
  EXPECT_EQ(Take(), (Strings{"T.enter:B", "B.enter:T"}));

  // A destroyed collider cannot be handed out later: its exit goes at once.
  DestroyImmediate(b);
  EXPECT_EQ(Take(), Strings{"T.exit:B"});
  Step(2);
  EXPECT_EQ(Take(), Strings{});
}

TEST_F(PhysicsTest, DeferredDestroyEndsContactsAtTheEndOfTheFrame) {
  Ball("T", {0, 0, 0}, 1.0f, true);
  GameObject* b = Ball("B", {0.5f, 0, 0}, 0.5f, false, true);
  Step();
  Take();
  // Destroy is deferred, so nothing is heard until the next tick. Within that tick B goes away and
  // only T hears the exit. The step after it must be silent, so the exit is not sent twice.
  Destroy(b);
  EXPECT_EQ(Take(), Strings{});
  Step();
  EXPECT_EQ(Take(), Strings{"T.exit:B"});
  Step();
  EXPECT_EQ(Take(), Strings{});
}

TEST_F(PhysicsTest, FlippingTheTriggerFlagTurnsATriggerContactIntoACollision) {
  GameObject* t = Ball("T", {0, 0, 0}, 1.0f, true);
  Ball("B", {0.5f, 0, 0}, 0.5f, false, true);
  Step();
  ASSERT_EQ(Take(), (Strings{"T.enter:B", "B.enter:T"}));
  // The balls never move apart. One step has to close the trigger contact on both sides before it
  // opens the collision, so all exits come before the first hit.
  t->GetComponent<Collider>()->isTrigger = false;
  Step();
  EXPECT_EQ(Take(), (Strings{"T.exit:B", "B.exit:T", "T.hit:B", "B.hit:T"}));
}

TEST_F(PhysicsTest, ShapeFieldChangesAreSeenWithoutAMove) {
  GameObject* t = Ball("T", {0, 0, 0}, 0.1f, true);
  Ball("B", {2.0f, 0, 0}, 0.5f, false, true);
  Step();
  EXPECT_EQ(Take(), Strings{});
  // A plain field write that no setter sees, so the step has to compare the shape's fields itself.
  // The centres are 2 apart: 0.1 + 0.5 falls short, while 1.6 + 0.5 = 2.1 reaches.
  t->GetComponent<SphereCollider>()->radius = 1.6f;  // a growing burst
  Step();
  EXPECT_EQ(Take(), (Strings{"T.enter:B", "B.enter:T"}));
}

// Colliders that did not change are not re-tested, and every kind of change is seen.
TEST_F(PhysicsTest, TheStepFollowsEveryKindOfChangeAndSkipsTheStill) {
  Ball("T", {0, 0, 0}, 1.0f, true);
  GameObject* p = Make("P");
  GameObject* b = Ball("B", {}, 0.5f, false, true);
  b->transform()->SetParent(p->transform(), false);
  b->transform()->SetLocalPosition({0.5f, 0, 0});
  GameObject* q = Make("Q", {20, 0, 0});
  auto* sphere = b->GetComponent<SphereCollider>();
  Step();
  ASSERT_EQ(Take(), (Strings{"T.enter:B", "B.enter:T"}));
  const Strings enter{"T.enter:B", "B.enter:T"}, exit{"T.exit:B", "B.exit:T"}, none;
  // Held by reference, so each read below shows the figures of the latest step.
  const auto& stats = world.Module<PhysicsWorld>().stats();
  std::uint32_t stampBefore = 0;
  // The rows run in order and each starts from what the previous one left behind, so they cannot
  // be reordered or removed singly. B sits at local x = 5 after the second row. With the parent at
  // -4.5 it is at 0.5 and touches T; with the parent turned by 180 degrees it is at -9.5, where
  // only the radius of 10 reaches back.
  const std::vector<std::tuple<const char*, std::function<void()>, Strings>> changes = {
      {"still", [] {}, none},
      {"moved away",
       [&] {
         b->transform()->SetLocalPosition({5, 0, 0});
       },
       exit},
      {"parent moved",
       [&] {
         p->transform()->SetPosition({-4.5f, 0, 0});
       },
       enter},
      {"parent turned",
       [&] {
         p->transform()->SetRotation(Quaternion::Euler({0, 180, 0}));
       },
       exit},
      {"radius grown", [&] { sphere->radius = 10; }, enter},
      {"radius back", [&] { sphere->radius = 0.5f; }, exit},
      {"parent turned back", [&] { p->transform()->SetRotation(Quaternion::identity()); }, enter},
      {"parent scaled down",
       [&] {
         // B's offset of 5 shrinks to 0.05, which puts it at x = -4.45, out of reach. At scale 3
         // it is at -4.5 + 15 = 10.5 with radius 1.5, still out of reach, so that row expects
         // nothing to be heard.
         p->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
       },
       exit},
      {"parent scaled up",
       [&] {
         p->transform()->SetLocalScale({3, 3, 3});
       },
       none},
      {"parent scale back",
       [&] {
         p->transform()->SetLocalScale({1, 1, 1});
       },
       enter},
      // A re-parent that leaves the stamp's sum along the chain as it was.
      {"re-parented far away, same stamp",
       [&] {
         // Writing the same local position back still changes the stamp, and the loop relies on
         // that to raise p until it is exactly 0x10000 above q. The difference makes up for what
         // the re-parent itself does to B's stamp, and the check below confirms that the sum came
         // out equal.
         while (p->transform()->changeStamp() != q->transform()->changeStamp() + 0x10000)
           p->transform()->SetLocalPosition(p->transform()->localPosition());
         // Lets the physics step record the raised stamps first. Otherwise the change of stamp
         // alone would give the re-parent away, and the row would not test what it is meant to.
         Step();
         stampBefore = b->transform()->changeStamp();
         b->transform()->SetParent(q->transform(), false);
         EXPECT_EQ(b->transform()->changeStamp(), stampBefore) << "the fixture must keep the sum";
       },
       exit},
      {"re-parented back", [&] { b->transform()->SetParent(p->transform(), false); }, enter},
  };
  for (const auto& [what, change, expected] : changes) {
    // This step and Take() absorb anything left from the previous row, so the entries compared
    // below come from this change alone.
    Step();
    Take();
    change();
    Step();
    EXPECT_EQ(Take(), expected) << what;
    // A second step with nothing touched. Its moved count must be zero, which shows that the
    // change was taken in once and the collider is then skipped again.
    Step();
    EXPECT_EQ(stats.moved, 0) << what << ": nothing moved since";
  }
}

// A collider of a kind the step knows nothing about: its shape comes only through shapeParams().
struct OddCollider : Collider {
  float r = 0.5f;
  ShapeParams shapeParams() const override {
    ShapeParams p;
    // The field r exists only in this type, so handing it over here is the one way a change to it
    // can be noticed.
    p.radius = r;
    return p;
  }
};

// The step passes over colliders whose stamp, fields, layer, body and chain
// all stood still. Each case changes one of those alone, and the contacts must
// then be what a fresh test of the current shapes gives, for every kind of shape.
TEST_F(PhysicsTest, StillCollidersAreSkippedButEveryInputTheyReadIsSeen) {
  // One collider X and one change to it. The setup runs before the first step and brings X to a
  // state where the change will matter; the change is then applied alone, after X has been still
  // for a step.
  struct Case {
    const char* what;
    char kind;  // 's', 'b', 'c', 'o' (OddCollider)
    std::function<void(Collider*, GameObject*x, GameObject*parent)> setup, change;
  };
  // These casts are unchecked, so a row's kind letter must match the helper its change uses.
  auto sphere = [](Collider* c) { return static_cast<SphereCollider*>(c); };
  auto box = [](Collider* c) { return static_cast<BoxCollider*>(c); };
  auto capsule = [](Collider* c) { return static_cast<CapsuleCollider*>(c); };
  auto none = [](Collider*, GameObject*, GameObject*) {};
  const Case cases[] = {
      {"sphere center x", 's', none,
       [&](Collider* c, auto, auto) {
         sphere(c)->center = {1, 0, 0};
       }},
      {"sphere center y", 's', none,
       [&](Collider* c, auto, auto) {
         sphere(c)->center = {0, -1, 0};
       }},
      {"sphere center z", 's', none,
       [&](Collider* c, auto, auto) {
         sphere(c)->center = {0, 0, 1};
       }},
      {"sphere radius", 's', none, [&](Collider* c, auto, auto) { sphere(c)->radius = 1.5f; }},
      {"box center x", 'b', none,
       [&](Collider* c, auto, auto) {
         box(c)->center = {-1, 0, 0};
       }},
      {"box center y", 'b', none,
       [&](Collider* c, auto, auto) {
         box(c)->center = {0, 1, 0};
       }},
      {"box center z", 'b', none,
       [&](Collider* c, auto, auto) {
         box(c)->center = {0, 0, 1};
       }},
      {"box size x", 'b', none,
       [&](Collider* c, auto, auto) {
         box(c)->size = {2.8f, 1, 1};
       }},
      {"box size y", 'b', none,
       [&](Collider* c, auto, auto) {
         box(c)->size = {1, 2.8f, 1};
       }},
      {"box size z", 'b', none,
       [&](Collider* c, auto, auto) {
         box(c)->size = {1, 1, 2.8f};
       }},
      {"capsule center x", 'c', none,
       [&](Collider* c, auto, auto) {
         capsule(c)->center = {1, 0, 0};
       }},
      {"capsule center z", 'c', none,
       [&](Collider* c, auto, auto) {
         capsule(c)->center = {0, 0, -1};
       }},
      {"capsule radius", 'c', none, [&](Collider* c, auto, auto) { capsule(c)->radius = 1.5f; }},
      {"capsule height", 'c', none, [&](Collider* c, auto, auto) { capsule(c)->height = 1; }},
      {"capsule direction x", 'c', none, [&](Collider* c, auto, auto) { capsule(c)->direction = 0; }},
      {"capsule direction z", 'c', none, [&](Collider* c, auto, auto) { capsule(c)->direction = 2; }},
      {"another kind's field", 'o', none, [](Collider* c, auto, auto) { static_cast<OddCollider*>(c)->r = 1.5f; }},
      {"layer", 's',
       [](Collider* c, auto, auto) {
         // The radius of 1.5 makes X touch all six witnesses, which are on layer 0. Moving X to
         // layer 9 then has to end every contact, although neither shape nor position changed.
         static_cast<SphereCollider*>(c)->radius = 1.5f;
         Physics::IgnoreLayerCollision(9, 0);
       },
       [](Collider*, GameObject* x, auto) { x->layer = 9; }},
      {"body removed", 'b',
       [](Collider* c, auto, auto) {
         // A box of size 3 reaches 1.5 and touches every witness. The witnesses have no bodies, so
         // removing X's own body leaves no pair entitled to report.
         static_cast<BoxCollider*>(c)->size = {3, 3, 3};
       },
       [](Collider*, GameObject* x, auto) { DestroyImmediate(x->GetComponent<Rigidbody>()); }},
      {"body added above", 's',
       [](Collider* c, GameObject* x, auto) {
         // The reverse case: X starts without a body and touches everything silently. A body added
         // to its parent then covers X, and all six contacts must begin.
         DestroyImmediate(x->GetComponent<Rigidbody>());
         static_cast<SphereCollider*>(c)->radius = 1.5f;
       },
       [](Collider*, auto, GameObject* parent) { parent->AddComponent<Rigidbody>(); }},
      {"parent moved", 'c', none,
       [](Collider*, auto, GameObject* parent) {
         parent->transform()->SetPosition({1, 0, 0});
       }},
      {"re-parented", 'o', none,
       [](Collider*, GameObject* x, auto) {
         GameObject* q = GameObject::Create("Q");
         q->transform()->SetPosition({0, 0, 1});
         x->transform()->SetParent(q->transform(), false);
       }},
  };
  const char* names[] = {"+x", "-x", "+y", "-y", "+z", "-z"};
  for (const Case& k : cases) {
    // A new world for each row, so nothing left by an earlier one can touch X.
    World w(5);
    g_log.clear();
    std::vector<Collider*> witnesses;
    for (int i = 0; i < 6; ++i) {
      Vector3 at;
      // Index i / 2 picks the axis and i % 2 the sign, matching the names above: i = 3 gives y =
      // -1.6, which is "-y". With radius 0.25 a witness begins 1.35 from the centre. A still
      // sphere of 0.5 falls short, but moved by 1 it reaches 1.5 and touches exactly one.
      at[i / 2] = i % 2 ? -1.6f : 1.6f;
      GameObject* g = Make(names[i], at);
      auto* c = g->AddComponent<SphereCollider>(0.25f);
      // Witnesses are triggers without bodies. Whether they report X therefore depends on X's
      // body, its layer and its shape, the inputs under test.
      c->isTrigger = true;
      witnesses.push_back(c);
    }
    GameObject* parent = GameObject::Create("P");
    GameObject* x = GameObject::Create("X");
    x->transform()->SetParent(parent->transform(), false);
    x->AddComponent<Rigidbody>()->isKinematic = true;
    Collider* c = nullptr;
    if (k.kind == 's') c = x->AddComponent<SphereCollider>(0.5f);
    if (k.kind == 'b') c = x->AddComponent<BoxCollider>(Vector3::one());
    // Upright, with height 3, so it reaches y = 1.5 and touches "+y" and "-y" from the start. Its
    // rows change that set by losing contacts, swapping them for another axis or gaining more.
    if (k.kind == 'c') c = x->AddComponent<CapsuleCollider>(0.3f, 3.0f, 1);
    if (k.kind == 'o') c = x->AddComponent<OddCollider>();
    k.setup(c, x, parent);

    std::vector<std::string> touching;  // witnesses in contact, from their enter / exit calls
    // Works out the right answer from the current state alone: a body somewhere above X, a layer
    // pair that is not ignored, and a direct overlap test. It keeps nothing between calls, so it
    // cannot go stale as a skipped collider could.
    auto expected = [&] {
      std::vector<std::string> out;
      const bool body = c->attachedRigidbody() != nullptr;
      const geom::Shape shape = c->worldShape();
      for (Collider* wc : witnesses)
        if (body && !Physics::GetIgnoreLayerCollision(x->layer, wc->gameObject()->layer) &&
            geom::Overlap(shape, wc->worldShape()))
          out.push_back(wc->gameObject()->name);
      std::sort(out.begin(), out.end());
      return out;
    };
    auto step = [&] {
      w.Tick(1.0f / 60.0f);
      // X has no Probe, so every entry comes from a witness and the text before the dot is that
      // witness's name. Enters and exits update a running set, which must stay equal to the direct
      // test; it is sorted because that one is.
      for (const std::string& e : Take()) {
        std::string who = e.substr(0, e.find('.'));
        if (e.find(".enter:") != std::string::npos) touching.push_back(who);
        if (e.find(".exit:") != std::string::npos) std::erase(touching, who);
      }
      std::sort(touching.begin(), touching.end());
      return touching;
    };
    // The first step brings in all the new colliders. Only the second can show that nothing counts
    // as moved while X stands still.
    step();
    const std::vector<std::string> before = expected();
    EXPECT_EQ(step(), before) << k.what << ": before";
    EXPECT_EQ(w.Module<PhysicsWorld>().stats().moved, 0) << k.what << ": nothing moved yet";
    k.change(c, x, parent);
    // Taken before the step, so the expectation comes from the changed fields and transforms
    // themselves and not from anything the step has updated.
    const std::vector<std::string> after = expected();
    EXPECT_NE(after, before) << k.what << ": the change must matter to the contacts";
    EXPECT_EQ(step(), after) << k.what;
    EXPECT_EQ(step(), after) << k.what << ": a step later";
  }
}

// Many colliders coming, going, moving and changing fields, layers and bodies
// at random: after every step the trigger contacts heard must be exactly the
// pairs a fresh test of every current shape finds.
TEST_F(PhysicsTest, ContactsUnderChurnMatchAFreshTestOfEveryPair) {
  World w(11);
  g_log.clear();
  // Objects are later put on layers 0, 8 and 9, so this one ignored pair makes layer changes start
  // and end contacts.
  Physics::IgnoreLayerCollision(8, 9);
  Rng& rng = w.random();
  std::vector<GameObject*> objs;
  int made = 0;
  auto spawn = [&] {
    // The running number gives every object a name of its own, even after others are destroyed.
    // Contacts are tracked by name, so a reused one would mix up two objects. The area of 12 by 12
    // is small enough for 40 shapes to overlap often.
    GameObject* g = Make("o" + std::to_string(made++), {rng.Range(0.0f, 12.0f), 0, rng.Range(0.0f, 12.0f)});
    Collider* c = nullptr;
    switch (rng.Range(0, 3)) {
      case 0: c = g->AddComponent<SphereCollider>(rng.Range(0.2f, 1.2f)); break;
      case 1: c = g->AddComponent<BoxCollider>(Vector3{rng.Range(0.3f, 2.0f), 1, rng.Range(0.3f, 2.0f)}); break;
      default: c = g->AddComponent<CapsuleCollider>(rng.Range(0.2f, 0.6f), rng.Range(0.5f, 3.0f), rng.Range(0, 3));
    }
    // With triggers only, every contact is heard as an enter and an exit on both sides, which lets
    // it be followed from the log. Probe records no end for a collision.
    c->isTrigger = true;
    if (rng.Range(0, 2) == 0) g->AddComponent<Rigidbody>()->isKinematic = true;
    objs.push_back(g);
  };
  for (int k = 0; k < 40; ++k) spawn();

  std::vector<std::pair<std::string, std::string>> heard;  // (hearer, other)
  // Lists ordered pairs, so a contact appears once from each side, as both hear it. The filters
  // repeat the contact rules: both colliders enabled, at least one body, and layers not ignored.
  auto fresh = [&] {
    std::vector<std::pair<std::string, std::string>> out;
    for (GameObject* a : objs)
      for (GameObject* b : objs) {
        Collider* ca = a->GetComponent<Collider>();
        Collider* cb = b->GetComponent<Collider>();
        if (a == b || !ca->enabled() || !cb->enabled()) continue;
        if (!ca->attachedRigidbody() && !cb->attachedRigidbody()) continue;
        if (Physics::GetIgnoreLayerCollision(a->layer, b->layer)) continue;
        if (geom::Overlap(ca->worldShape(), cb->worldShape())) out.emplace_back(a->name, b->name);
      }
    std::sort(out.begin(), out.end());
    return out;
  };
  int contacts = 0;
  for (int frame = 0; frame < 150; ++frame) {
    // Eight random changes fall between two steps and may hit the same object more than once. The
    // step sees only the net result, for example a collider switched off and on again.
    for (int n = 0; n < 8; ++n) {
      GameObject* g = objs[static_cast<std::size_t>(rng.Range(0, static_cast<int>(objs.size())))];
      Collider* c = g->GetComponent<Collider>();
      // The upper bound of an integer Range is excluded, as indexing by objs.size() also needs.
      // Values 6 and 7 fall to the default case, so shape fields change twice as often as any
      // other single thing.
      switch (rng.Range(0, 8)) {
        case 0: g->transform()->SetPosition(g->transform()->position() + Vector3{rng.Range(-1.0f, 1.0f), 0, 0}); break;
        case 1: g->transform()->SetRotation(Quaternion::Euler(0, rng.Range(0.0f, 360.0f), 0)); break;
        case 2: g->layer = rng.Range(0, 3) == 0 ? 0 : 8 + rng.Range(0, 2); break;
        case 3: c->SetEnabled(!c->enabled()); break;
        case 4:
          if (auto* rb = g->GetComponent<Rigidbody>())
            DestroyImmediate(rb);
          else
            g->AddComponent<Rigidbody>();
          break;
        case 5:
          // Its contacts end with it (an enabled other side hears the exit at once).
          std::erase_if(heard, [&](const auto& h) { return h.first == g->name || h.second == g->name; });
          std::erase(objs, g);
          // The name is used just above, so the bookkeeping has to come before this. Exits sent by
          // the destroy are read from the log later and then find nothing left to erase, which
          // does no harm. The spawn that follows keeps the number of objects at 40.
          DestroyImmediate(g);
          spawn();
          break;
        default:
          if (auto* s = dynamic_cast<SphereCollider*>(c)) s->radius = rng.Range(0.2f, 1.5f);
          if (auto* b = dynamic_cast<BoxCollider*>(c)) b->size.z = rng.Range(0.3f, 2.5f);
          if (auto* k = dynamic_cast<CapsuleCollider*>(c)) {
            k->direction = rng.Range(0, 3);
            k->center.y = rng.Range(-0.5f, 0.5f);
          }
      }
    }
    w.Tick(1.0f / 60.0f);
    for (const std::string& e : Take()) {
      // For "o3.enter:o7" the dot is at 2 and the colon at 8, giving the hearer "o3" and the other
      // "o7".
      const auto dot = e.find('.'), colon = e.find(':');
      std::pair<std::string, std::string> h{e.substr(0, dot), e.substr(colon + 1)};
      if (e.compare(dot, 7, ".enter:") == 0) heard.push_back(h);
      if (e.compare(dot, 6, ".exit:") == 0) std::erase(heard, h);
    }
    std::sort(heard.begin(), heard.end());
    // Both lists are sorted and keep duplicates, so an enter sent twice fails just like a missing
    // one. The assert stops at the first bad frame, because later ones would build on a wrong set.
    ASSERT_EQ(heard, fresh()) << "frame " << frame;
    contacts += static_cast<int>(heard.size());
  }
  EXPECT_GT(contacts, 500) << "the scene should make plenty of contacts";
}

TEST_F(PhysicsTest, IgnoredLayerPairsReportNothing) {
  GameObject* t = Ball("T", {0, 0, 0}, 1.0f, true);
  GameObject* b = Ball("B", {0.5f, 0, 0}, 0.5f, false, true);
  t->layer = 8;
  b->layer = 9;
  // Set as (9, 8) and read back as (8, 9): the order of the two layers must not matter. The balls
  // overlap from the start, so lifting the rule with false is enough to begin the contact.
  Physics::IgnoreLayerCollision(9, 8);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
  Step();
  EXPECT_EQ(Take(), Strings{});
  Physics::IgnoreLayerCollision(8, 9, false);
  Step();
  EXPECT_EQ(Take(), (Strings{"T.enter:B", "B.enter:T"}));
  b->layer = 10;
  Physics::IgnoreLayerCollision(8, 10);
  Step();
  EXPECT_EQ(Take(), (Strings{"T.exit:B", "B.exit:T"})) << "a layer change is seen without a move";
}

TEST_F(PhysicsTest, FrozenGameTimeHoldsContactsBack) {
  Ball("T", {0, 0, 0}, 1.0f, true);
  Ball("B", {0.5f, 0, 0}, 0.5f, false, true);
  Time::SetTimeScale(0);
  // The ticks still run at time scale 0 but bring no contacts. The overlap is only held back, and
  // it is reported on the first step after time resumes.
  Step(3);
  EXPECT_EQ(Take(), Strings{});
  Time::SetTimeScale(1);
  Step();
  EXPECT_EQ(Take(), (Strings{"T.enter:B", "B.enter:T"}));
}

// ---- Shapes ----------------------------------------------------------------

struct ShapeDesc {
  char kind;  // 's' sphere, 'b' box, 'c' capsule
  Vector3 pos;
  Quaternion rot;
  Vector3 size;  // sphere: x = radius; box: size; capsule: x = radius, y = height, z = direction
  // At 1 no parent is created. Any other value puts the shape under a parent with that uniform
  // scale.
  float parentScale = 1;
};

struct OverlapCase {
  const char* what;
  ShapeDesc a, b;
  bool overlap;
};

TEST_F(PhysicsTest, RotatedAndScaledShapesOverlapExactly) {
  const Quaternion none = Quaternion::identity();
  // The box's corner points along x at 1.414 and its faces lie 1 from the centre along the
  // diagonals. A sphere of 0.5 at (1.2, 0, 1.2) is 1.697 out and leaves a gap of 0.197; at (1, 0,
  // 1) it is 1.414 out and overlaps.
  const Quaternion y45 = Quaternion::Euler(0, 45, 0);
  // Edge against edge, the pair turned so the separating direction is no world axis.
  const Quaternion tilt = Quaternion::Euler(0, 0, 45);
  // Each box presents an edge 1.414 from its centre, and the two edges cross at right angles.
  // Together they reach 2.828, so centres 2.7 apart overlap and 2.9 apart do not.
  const Quaternion edgeA = tilt * Quaternion::Euler(45, 0, 0), edgeB = tilt * Quaternion::Euler(0, 0, 45);
  // The pairs sit just either side of touching, so a test by bounds alone would get some wrong.
  // The laid capsule's end is centred at x = 1. From there to (1.4, 0.9) is 0.985, within the two
  // radii of 0.5, while to (1.4, 1.0) it is 1.077.
  const OverlapCase cases[] = {
      // A box turned 45 degrees: its bounds reach 1.41 along x and z, its faces only 1 along the diagonal.
      {"sphere off a turned box's face", {'b', {}, y45, {2, 2, 2}}, {'s', {1.2f, 0, 1.2f}, none, {0.5f, 0, 0}}, false},
      {"sphere on a turned box's face", {'b', {}, y45, {2, 2, 2}}, {'s', {1.0f, 0, 1.0f}, none, {0.5f, 0, 0}}, true},
      {"sphere at a turned box's corner", {'b', {}, y45, {2, 2, 2}}, {'s', {1.85f, 0, 0}, none, {0.5f, 0, 0}}, true},
      {"sphere past a turned box's corner", {'b', {}, y45, {2, 2, 2}}, {'s', {1.95f, 0, 0}, none, {0.5f, 0, 0}}, false},
      {"turned boxes apart along their faces",
       {'b', {}, y45, {2, 2, 2}},
       {'b', {1.5f, 0, 1.5f}, y45, {2, 2, 2}},
       false},
      {"turned boxes touching along their faces",
       {'b', {}, y45, {2, 2, 2}},
       {'b', {1.35f, 0, 1.35f}, y45, {2, 2, 2}},
       true},
      {"turned box corner into a box", {'b', {}, none, {2, 2, 2}}, {'b', {2.2f, 0, 0}, y45, {2, 2, 2}}, true},
      {"turned box corner short of a box", {'b', {}, none, {2, 2, 2}}, {'b', {2.5f, 0, 0}, y45, {2, 2, 2}}, false},
      {"box edge across box edge",
       {'b', {}, edgeA, {2, 2, 2}},
       {'b', tilt * Vector3{0, 2.7f, 0}, edgeB, {2, 2, 2}},
       true},
      {"box edge just over box edge",
       {'b', {}, edgeA, {2, 2, 2}},
       {'b', tilt * Vector3{0, 2.9f, 0}, edgeB, {2, 2, 2}},
       false},
      // An upright capsule (radius 0.5, height 3) laid along x by a turn about z.
      {"sphere by a laid capsule's end",
       {'c', {}, Quaternion::Euler(0, 0, 90), {0.5f, 3, 1}},
       {'s', {1.4f, 0.9f, 0}, none, {0.5f, 0, 0}},
       true},
      {"sphere above a laid capsule's end",
       {'c', {}, Quaternion::Euler(0, 0, 90), {0.5f, 3, 1}},
       {'s', {1.4f, 1.0f, 0}, none, {0.5f, 0, 0}},
       false},
      {"same sphere by the upright capsule",
       {'c', {}, none, {0.5f, 3, 1}},
       {'s', {1.4f, 0.9f, 0}, none, {0.5f, 0, 0}},
       false},
      {"crossed capsules touching", {'c', {}, none, {0.5f, 4, 0}}, {'c', {0, 0.9f, 0}, none, {0.5f, 4, 2}}, true},
      {"crossed capsules apart", {'c', {}, none, {0.5f, 4, 0}}, {'c', {0, 1.1f, 0}, none, {0.5f, 4, 2}}, false},
      // A long capsule lying parallel to a turned box's face, 1.4 or 1.6 from its centre (face at 1, radius 0.5).
      {"capsule along a turned box's face",
       {'b', {}, y45, {2, 2, 2}},
       {'c', {0.99f, 0, 0.99f}, y45, {0.5f, 6, 0}},
       true},
      {"capsule clear of a turned box's face",
       {'b', {}, y45, {2, 2, 2}},
       {'c', {1.131f, 0, 1.131f}, y45, {0.5f, 6, 0}},
       false},
      // Upright capsules (radius 0.5, height 3) with an end 0.4 or 0.6 from a box's top or bottom face.
      {"capsule end over a box face", {'b', {}, none, {2, 2, 2}}, {'c', {0.3f, 2.4f, 0}, none, {0.5f, 3, 1}}, true},
      {"capsule end under a box face", {'b', {}, none, {2, 2, 2}}, {'c', {0.3f, -2.4f, 0}, none, {0.5f, 3, 1}}, true},
      {"capsule end clear of a box face",
       {'b', {}, none, {2, 2, 2}},
       {'c', {0.3f, -2.6f, 0}, none, {0.5f, 3, 1}},
       false},
      {"capsule through a box",
       {'b', {}, none, {1, 1, 1}},
       {'c', {}, Quaternion::Euler(30, 20, 10), {0.1f, 10, 1}},
       true},
      // Lossy scale: a sphere of radius 0.5 under a parent scaled 2 has radius 1.
      {"scaled sphere reaching a box", {'b', {}, none, {1, 1, 1}}, {'s', {1.4f, 0, 0}, none, {0.5f, 0, 0}, 2}, true},
      {"scaled sphere short of a box", {'b', {}, none, {1, 1, 1}}, {'s', {1.6f, 0, 0}, none, {0.5f, 0, 0}, 2}, false},
      {"scaled box reaching a sphere", {'s', {}, none, {0.5f, 0, 0}}, {'b', {1.9f, 0, 0}, none, {1, 1, 1}, 3}, true},
      // Zero sizes are points.
      {"point box inside a sphere", {'s', {}, none, {1, 0, 0}}, {'b', {0.5f, 0, 0}, y45, {0, 0, 0}}, true},
      {"point sphere inside a box", {'b', {}, y45, {1, 1, 1}}, {'s', {0.1f, 0.1f, 0}, none, {0, 0, 0}}, true},
      {"point sphere outside a box", {'b', {}, y45, {1, 1, 1}}, {'s', {0.7f, 0, 0.7f}, none, {0, 0, 0}}, false},
      {"two points together", {'s', {}, none, {0, 0, 0}}, {'b', {}, none, {0, 0, 0}}, true},
  };
  auto build = [&](const char* name, const ShapeDesc& d) {
    GameObject* g = Make(name);
    if (d.parentScale != 1) {
      GameObject* parent = GameObject::Create(std::string(name) + "-parent");
      parent->transform()->SetLocalScale(Vector3::one() * d.parentScale);
      g->transform()->SetParent(parent->transform(), false);
    }
    // Set in world space after the parent is attached, so the parent's scale changes the shape's
    // size but not its place. The scaled sphere at x = 1.4 has radius 1, reaches 0.4 and so meets
    // the box that ends at 0.5.
    g->transform()->SetPosition(d.pos);
    g->transform()->SetRotation(d.rot);
    if (d.kind == 's') g->AddComponent<SphereCollider>(d.size.x);
    if (d.kind == 'b') g->AddComponent<BoxCollider>(d.size);
    if (d.kind == 'c') g->AddComponent<CapsuleCollider>(d.size.x, d.size.y, static_cast<int>(d.size.z));
    return g;
  };
  for (const OverlapCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* a = build("A", c.a);
    // A is always a trigger with a body, so the contact rules let every pair report and the log
    // depends on the geometry alone.
    a->GetComponent<Collider>()->isTrigger = true;
    a->AddComponent<Rigidbody>();
    GameObject* b = build("B", c.b);
    Step();
    Strings log = Take();
    EXPECT_EQ(!log.empty(), c.overlap);
    if (c.overlap) {
      EXPECT_EQ(log, (Strings{"A.enter:B", "B.enter:A"}));
    }
    // Destroying from the root also takes the scaling parent, where there is one. The shapes of
    // every case sit around the origin, so leftovers would touch the next pair.
    DestroyImmediate(a->transform()->root()->gameObject());
    DestroyImmediate(b->transform()->root()->gameObject());
    Take();
  }
}

// The grid must find exactly what testing every pair finds, frame by frame,
// while things move, appear and vanish; so must the queries.
TEST_F(PhysicsTest, GridFindsTheSameContactsAsAllPairs) {
  // Plays the same scene with the given broad phase and returns everything heard and found. Both
  // runs give their world the same number and must draw random values in the same order, so no
  // draw may depend on a result of the physics.
  auto run = [](PhysicsWorld::BroadPhase mode) {
    g_log.clear();
    World w(3);
    w.Module<PhysicsWorld>().SetBroadPhase(mode);
    w.Module<PhysicsWorld>().SetCellSize(2.0f);
    Rng& rng = w.random();
    std::vector<GameObject*> objs;
    for (int i = 0; i < 300; ++i) {
      GameObject* g = GameObject::Create("o" + std::to_string(i));
      g->transform()->SetPosition({rng.Range(0.0f, 40.0f), rng.Range(0.0f, 2.0f), rng.Range(0.0f, 40.0f)});
      g->transform()->SetRotation(Quaternion::Euler(0, rng.Range(0.0f, 360.0f), 0));
      int kind = rng.Range(0, 3);
      Collider* c = nullptr;
      if (kind == 0) c = g->AddComponent<SphereCollider>(rng.Range(0.2f, 1.5f));
      if (kind == 1) c = g->AddComponent<BoxCollider>(Vector3{rng.Range(0.2f, 3.0f), 1, rng.Range(0.2f, 3.0f)});
      if (kind == 2)
        c = g->AddComponent<CapsuleCollider>(rng.Range(0.2f, 0.8f), rng.Range(0.5f, 4.0f), rng.Range(0, 3));
      // Object 7 has two colliders, and the flag set below goes only to the first. This long one
      // stays solid.
      if (i == 7) g->AddComponent<BoxCollider>(Vector3{60, 1, 1});  // spans too many cells for the grid
      c->isTrigger = rng.Range(0, 4) == 0;
      if (rng.Range(0, 3) == 0) g->AddComponent<Rigidbody>();
      g->AddComponent<Probe>(g->name);
      objs.push_back(g);
    }
    Strings log;
    for (int f = 0; f < 40; ++f) {
      for (std::size_t i = 0; i < objs.size(); ++i) {
        if (!objs[i]) continue;
        // A third of the objects move in each frame and the rest stay still, so pairs of moving
        // and resting colliders are covered too.
        if (i % 3 == static_cast<std::size_t>(f % 3)) {
          Vector3 p = objs[i]->transform()->position();
          objs[i]->transform()->SetPosition(p + Vector3{rng.Range(-0.6f, 0.6f), 0, rng.Range(-0.6f, 0.6f)});
        }
      }
      // Objects 5, 15, 25 and 35 are deactivated, and 9, 19, 29 and 39 destroyed. The destroyed
      // ones leave a null entry, which the move loop skips, so the other indices stay valid.
      if (f % 10 == 5) objs[static_cast<std::size_t>(f)]->SetActive(false);
      if (f % 10 == 9) {
        DestroyImmediate(objs[static_cast<std::size_t>(f)]);
        objs[static_cast<std::size_t>(f)] = nullptr;
      }
      w.Tick(1.0f / 60.0f);
      // Puts the number of contacts into the compared text, so the two modes must agree on it even
      // in frames where nothing begins or ends.
      g_log.push_back("frame " + std::to_string(f) + " contacts " +
                      std::to_string(w.Module<PhysicsWorld>().stats().contacts));
      // Queries walk the grid too; they must agree with a scan of everything.
      for (int k = 0; k < 6; ++k) {
        // Reaches 5 beyond the area where the objects were placed, so some queries start outside
        // it.
        Vector3 at{rng.Range(-5.0f, 45.0f), rng.Range(0.0f, 2.0f), rng.Range(-5.0f, 45.0f)};
        std::string line = "overlap";
        // Names are joined in the order they are returned, so both modes have to agree on the
        // order of results and not only on the set.
        for (Collider* c : Physics::OverlapSphere(at, rng.Range(0.2f, 3.0f))) line += " " + c->gameObject()->name;
        Vector3 dir{rng.Range(-1.0f, 1.0f), rng.Range(-0.1f, 0.1f), rng.Range(-1.0f, 1.0f)};
        // Every second query is unlimited, so walking the grid must also end for a ray with no far
        // limit.
        float reach = k % 2 ? Mathf::Infinity : rng.Range(1.0f, 30.0f);
        RaycastHit hit;
        line += " | ray";
        if (Physics::Raycast(at, dir, hit, reach)) line += " " + hit.collider->gameObject()->name;
        for (const RaycastHit& h : Physics::RaycastAll(at, dir, reach)) line += " " + h.collider->gameObject()->name;
        line += " | sweep";
        if (Physics::SphereCast(at, 0.3f, dir, hit, reach)) line += " " + hit.collider->gameObject()->name;
        g_log.push_back(line);
      }
      log.insert(log.end(), g_log.begin(), g_log.end());
      g_log.clear();
    }
    return log;
  };
  Strings grid = run(PhysicsWorld::BroadPhase::Grid);
  Strings all = run(PhysicsWorld::BroadPhase::AllPairs);
  EXPECT_GT(grid.size(), 200u) << "the scene should make plenty of contacts";
  ASSERT_EQ(grid.size(), all.size());
  for (std::size_t i = 0; i < grid.size(); ++i)
    if (grid[i] != all[i]) {
      ADD_FAILURE() << "line " << i << "\n grid: " << grid[i] << "\n  all: " << all[i];
      // Only the first difference is reported, since later lines often differ just because of it.
      break;
    }
}

// ---- Queries ---------------------------------------------------------------

struct RayCase {
  // One ray and the hit it must give. Distance and normal are not looked at when the expected name
  // is empty.
  const char* what;
  Vector3 origin, dir;
  float maxDistance;
  int mask;
  QueryTriggerInteraction q;
  const char* hit;  // "" for none
  float distance;
  Vector3 normal;
};

TEST_F(PhysicsTest, RaycastFindsNearestHitWithDistanceNormalAndMask) {
  const int water = LayerMask::NameToLayer("Water");
  const int ignore = LayerMask::NameToLayer("Ignore Raycast");
  ASSERT_EQ(water, 4);
  ASSERT_EQ(ignore, 2);

  // The groups stand 20 apart on x and the rays mostly run along z, so each ray meets its own
  // group only. Where two balls share an x, the nearer one must win unless the mask or the trigger
  // setting removes it.
  Ball("sphere", {0, 0, 10}, 1.0f);
  GameObject* box = Make("box", {20, 0, 10});
  box->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
  box->AddComponent<BoxCollider>(Vector3{2, 2, 2});
  GameObject* cap = Make("capsule", {40, 0, 10});
  cap->AddComponent<CapsuleCollider>(0.5f, 4.0f, 0);
  Ball("water", {60, 0, 5}, 1.0f)->layer = water;
  Ball("behind", {60, 0, 10}, 1.0f);
  Ball("hidden", {80, 0, 5}, 1.0f)->layer = ignore;
  Ball("trigger", {100, 0, 5}, 1.0f, true);
  Ball("solid", {100, 0, 10}, 1.0f);

  const Vector3 fwd{0, 0, 1};
  const Vector3 boxFace = -box->transform()->forward();
  // The ray aims at the box's centre. The turned face lies 1 from it along its normal, which is 1
  // / cos 30 = 1.155 along the ray, so the distance is 8.845.
  const float boxDist = 10.0f - 1.0f / std::cos(30.0f * Mathf::Deg2Rad);
  // The capsule's end is centred at x = 41.5, and the ray at 41.8 passes 0.3 to the side. The cap
  // surface there is sqrt(0.25 - 0.09) = 0.4 in front, giving 9.6. The normal is (0.3, 0, -0.4) /
  // 0.5 = (0.6, 0, -0.8).
  const float capEnd = 10.0f - std::sqrt(0.25f - 0.09f);
  const auto Def = Physics::DefaultRaycastLayers;
  const auto UG = QueryTriggerInteraction::UseGlobal;
  const RayCase cases[] = {
      {"sphere straight on", {0, 0, 0}, fwd, 100, Def, UG, "sphere", 9, {0, 0, -1}},
      {"sphere too far", {0, 0, 0}, fwd, 8.5f, Def, UG, "", 0, {}},
      {"unlimited ray just past the sphere", {1.2f, 0, 0}, fwd, Mathf::Infinity, Def, UG, "", 0, {}},
      {"from inside the sphere", {0, 0, 10}, {0, 0, -1}, 100, Def, UG, "", 0, {}},
      {"sphere from above, unnormalised direction", {0, 20, 10}, {0, -3, 0}, 100, Def, UG, "sphere", 19, {0, 1, 0}},
      {"turned box face", {20, 0, 0}, fwd, 100, Def, UG, "box", boxDist, boxFace},
      {"capsule side", {41.0f, 0, 0}, fwd, 100, Def, UG, "capsule", 9.5f, {0, 0, -1}},
      {"capsule end cap", {41.8f, 0, 0}, fwd, 100, Def, UG, "capsule", capEnd, {0.6f, 0, -0.8f}},
      {"past the capsule end", {42.1f, 0, 0}, fwd, 100, Def, UG, "", 0, {}},
      {"water in front", {60, 0, 0}, fwd, 100, Def, UG, "water", 4, {0, 0, -1}},
      {"water masked out", {60, 0, 0}, fwd, 100, ~LayerMask::GetMask("Water"), UG, "behind", 9, {0, 0, -1}},
      {"only water", {60, 0, 0}, fwd, 100, LayerMask::GetMask("Water"), UG, "water", 4, {0, 0, -1}},
      {"ignore raycast layer skipped by default", {80, 0, 0}, fwd, 100, Def, UG, "", 0, {}},
      {"ignore raycast layer asked for", {80, 0, 0}, fwd, 100, Physics::AllLayers, UG, "hidden", 4, {0, 0, -1}},
      {"trigger hit by default", {100, 0, 0}, fwd, 100, Def, UG, "trigger", 4, {0, 0, -1}},
      {"trigger ignored", {100, 0, 0}, fwd, 100, Def, QueryTriggerInteraction::Ignore, "solid", 9, {0, 0, -1}},
      {"zero direction", {0, 0, 0}, {0, 0, 0}, 100, Def, UG, "", 0, {}},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    bool got = Physics::Raycast(c.origin, c.dir, hit, c.maxDistance, c.mask, c.q);
    EXPECT_EQ(got, std::string(c.hit) != "");
    // The form that returns no hit details must agree with the full one in every case, including
    // the misses.
    EXPECT_EQ(Physics::Raycast(c.origin, c.dir, c.maxDistance, c.mask, c.q), got);
    if (!got) continue;
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->gameObject()->name, c.hit);
    EXPECT_EQ(hit.transform(), hit.collider->transform());
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR((hit.normal - c.normal).magnitude(), 0.0f, 1e-4f);
    // The direction is normalised first, so distances are in world units whatever its length. The
    // ray (0, -3, 0) from y = 20 meets the top of the ball at y = 1 after 19, not after 19 / 3.
    Vector3 expectPoint = c.origin + c.dir.normalized() * c.distance;
    EXPECT_NEAR((hit.point - expectPoint).magnitude(), 0.0f, 1e-3f);
  }

  std::vector<std::string> names;
  for (const RaycastHit& h : Physics::RaycastAll(Ray({100, 0, 0}, fwd), 100))
    names.push_back(h.collider->gameObject()->name);
  // Both hits on the line are returned, the one at distance 4 before the one at 9.
  EXPECT_EQ(names, (Strings{"trigger", "solid"}));
  EXPECT_TRUE(Physics::RaycastAll({1.2f, 0, 0}, fwd).empty()) << "a miss is no hit at infinity";
}

TEST_F(PhysicsTest, QueriesSeeMovesMadeThisFrame) {
  GameObject* s = Ball("s", {0, 0, 10}, 1.0f);
  Step();
  // No step follows the move. The query itself has to pick up the new position, which puts the
  // near surface at 19.
  s->transform()->SetPosition({0, 0, 20});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3{}, Vector3::forward(), hit));
  EXPECT_NEAR(hit.distance, 19.0f, 1e-4f);
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 20}, 0.1f).size() == 1);

  Physics::SetAutoSyncTransforms(false);
  s->transform()->SetPosition({0, 0, 30});
  ASSERT_TRUE(Physics::Raycast(Vector3{}, Vector3::forward(), hit));
  EXPECT_NEAR(hit.distance, 19.0f, 1e-4f) << "without auto sync the query sees the last sync";
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast(Vector3{}, Vector3::forward(), hit));
  EXPECT_NEAR(hit.distance, 29.0f, 1e-4f);
}

TEST_F(PhysicsTest, SphereCastMeetsTheFirstSurface) {
  Ball("ball", {0, 0, 10}, 1.0f);
  RaycastHit hit;
  // Starting beside everything there is: only the sphere's girth reaches the ball.
  ASSERT_TRUE(Physics::SphereCast({1.2f, 0, 0}, 0.5f, Vector3::forward(), hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "ball") << "the swept sphere meets the ball the ray misses";
  // The sphere touches when the centres are 1.5 apart, the sum of the radii. With 1.2 of that
  // sideways, 0.9 remains along z, so it stops after 9.1.
  EXPECT_NEAR(hit.distance, 10.0f - std::sqrt(1.5f * 1.5f - 1.2f * 1.2f), 1e-4f);
  EXPECT_FALSE(Physics::Raycast({1.2f, 0, 0}, Vector3::forward()));
  Make("wall", {0, 0, 20})->AddComponent<BoxCollider>(Vector3{10, 10, 1});
  ASSERT_TRUE(Physics::SphereCast({3, 0, 0}, 0.5f, Vector3::forward(), hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "wall");
  // The distance is how far the sphere's centre travels, 0.5 short of the wall's face at 19.5,
  // while the hit point lies on the face itself. At x = 3 the sphere passes the ball, which it
  // could reach only within 1.5.
  EXPECT_NEAR(hit.distance, 19.5f - 0.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 19.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
}

TEST_F(PhysicsTest, OverlapSphereFiltersAndFillsABoundedBuffer) {
  LayerMask::SetLayerName(8, "Player");
  const int player = LayerMask::NameToLayer("Player");
  ASSERT_EQ(player, 8);
  std::vector<GameObject*> near;
  for (int i = 0; i < 5; ++i) {
    GameObject* g = Ball("p" + std::to_string(i), {static_cast<float>(i) * 0.5f, 0, 0}, 0.25f);
    g->layer = player;
    near.push_back(g);
  }
  Ball("far", {9, 0, 0}, 0.25f)->layer = player;
  Ball("default", {1, 0, 0}, 0.25f);
  Ball("sensor", {0, 1, 0}, 0.25f, true)->layer = player;
  const int mask = LayerMask::GetMask("Player");

  auto names = [](const std::vector<Collider*>& v) {
    Strings s;
    for (Collider* c : v) s.push_back(c->gameObject()->name);
    return s;
  };
  // The query reaches 3.25 to the centre of a ball of 0.25, so "far", 8 away, is out, and
  // "default" is removed by the mask. Results come in creation order, which puts the sensor last.
  EXPECT_EQ(names(Physics::OverlapSphere({1, 0, 0}, 3.0f, mask)), (Strings{"p0", "p1", "p2", "p3", "p4", "sensor"}));
  EXPECT_EQ(names(Physics::OverlapSphere({1, 0, 0}, 3.0f, mask, QueryTriggerInteraction::Ignore)),
            (Strings{"p0", "p1", "p2", "p3", "p4"}));
  EXPECT_EQ(names(Physics::OverlapSphere({1, 0, 0}, 3.0f)).size(), 7u) << "all layers by default";

  Collider* sentinel = GameObject::Find("far")->GetComponent<Collider>();
  std::vector<Collider*> buffer(4, sentinel);
  // The buffer has four slots but a size of three is passed, and six colliders match. The result
  // is the number written, not the number found, and the fourth slot must keep its sentinel.
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({1, 0, 0}, 3.0f, buffer.data(), 3, mask), 3);
  EXPECT_EQ(names(std::vector<Collider*>(buffer.begin(), buffer.begin() + 3)), (Strings{"p0", "p1", "p2"}));
  EXPECT_EQ(buffer[3], sentinel) << "nothing written past the size given";

  std::vector<Collider*> one(1);
  // This form takes its limit from the vector's size, here one. Only p4, at x = 2, is within 0.3 +
  // 0.25 of the point.
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({2.4f, 0, 0}, 0.3f, one, mask), 1);
  EXPECT_EQ(one[0]->gameObject()->name, "p4");
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({5, 0, 0}, 0.5f, one, mask), 0);

  // Changes what a query does when it does not say how to treat triggers. The explicit Collide
  // below still finds the sensor, so the argument wins over this setting.
  Physics::SetQueriesHitTriggers(false);
  EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 0}, 0.3f, mask)), Strings{});
  EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 0}, 0.3f, mask, QueryTriggerInteraction::Collide)), Strings{"sensor"});
  EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 0.1f));
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 5}, 0.1f));

  // Seen by the very next query without a step. The neighbour p1 is 0.5 away and out of the 0.35
  // reach, so the result must be empty.
  near[0]->GetComponent<Collider>()->SetEnabled(false);
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 0.1f, mask)), Strings{}) << "a disabled collider is gone";
}

TEST_F(PhysicsTest, LayerNamesHaveDefaultsAndTakeContentNames) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("TransparentFX"), 1);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  // An unknown name gives -1. This relies on the reset in SetUp, as another test gives layer 8
  // this very name.
  EXPECT_EQ(LayerMask::NameToLayer("Player"), -1);
  EXPECT_EQ(LayerMask::LayerToName(4), "Water");
  EXPECT_EQ(LayerMask::LayerToName(3), "");
  LayerMask::SetLayerName(9, "Monster");
  // A name that no layer has adds no bit and is not an error, so the mask is 16 + 512 = 528.
  EXPECT_EQ(LayerMask::GetMask("Water", "Monster", "Nope"), (1 << 4) | (1 << 9));
  EXPECT_EQ(LayerMask::GetMask({"UI"}), 1 << 5);
  LayerMask m = LayerMask::GetMask("Monster");
  EXPECT_EQ(static_cast<int>(m), 1 << 9);
}

}  // namespace
