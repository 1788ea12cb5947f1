// Canvas geometry, hit testing, pointer and drag events, controls and layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/gesture_recognizers.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

using namespace cf;

namespace {

// Shared log that the handlers below append to and the tests compare as a whole, so both the names
// and the order of the strings matter. It is a global and outlives the fixture, which is why SetUp
// empties it and table-driven tests clear it again between cases.
std::vector<std::string> g_events;

// Logs every pointer event it receives as "<object>.<event>".
struct Recorder : Component,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler,
                  IDropHandler {
  void Log(const char* what) { g_events.push_back(gameObject()->name + "." + what); }
  void OnPointerDown(PointerEventData&) override { Log("Down"); }
  void OnPointerUp(PointerEventData&) override { Log("Up"); }
  void OnPointerClick(PointerEventData&) override { Log("Click"); }
  void OnBeginDrag(PointerEventData&) override { Log("BeginDrag"); }
  void OnDrag(PointerEventData&) override { Log("Drag"); }
  void OnEndDrag(PointerEventData&) override { Log("EndDrag"); }
  // Besides logging, this keeps what the event says was being dragged. A test can then check that
  // the receiver of a drop is told about the source object and not about itself.
  void OnDrop(PointerEventData& e) override {
    Log("Drop");
    dropSource = e.pointerDrag;
  }
  Ref<GameObject> dropSource;
};

// Receives only drops (a slot that accepts candies).
struct DropOnly : Component, IDropHandler {
  void OnDrop(PointerEventData&) override { g_events.push_back(gameObject()->name + ".Drop"); }
};

// Only drags, no press handler (a candy button).
struct DragOnly : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
  void OnBeginDrag(PointerEventData&) override { g_events.push_back(gameObject()->name + ".BeginDrag"); }
  // The delta is overwritten on each drag event, so after a gesture it holds the last movement.
  // For a path that goes 30 right and then back, it ends as {-30, 0}, which shows that it measures
  // from the previous event and not from the press.
  void OnDrag(PointerEventData& e) override {
    g_events.push_back(gameObject()->name + ".Drag");
    lastDelta = e.delta;
  }
  void OnEndDrag(PointerEventData&) override { g_events.push_back(gameObject()->name + ".EndDrag"); }
  Vector2 lastDelta;
};

// It handles neither press nor drag, so a log made with it alone contains just the enter and exit
// order.
struct Hover : Component, IPointerEnterHandler, IPointerExitHandler {
  void OnPointerEnter(PointerEventData&) override { g_events.push_back(gameObject()->name + ".Enter"); }
  void OnPointerExit(PointerEventData&) override { g_events.push_back(gameObject()->name + ".Exit"); }
};

class UITest : public ::testing::Test {
 protected:
  // Runs before each test, after the fixture's members are built, so the world already exists when
  // the canvas is created. Nothing is ticked here: a test that reads positions, sizes or hit
  // results that depend on a layout pass has to call Step first.
  void SetUp() override {
    g_events.clear();
    canvas = ui::CreateCanvas("Canvas");
    root = canvas->transform();
  }
  // Advances the world by frames of 1/60 s. Time-based checks count on that length: a 0.1 s fade
  // is 6 frames, so 3 frames land in the middle of it and 10 are well past its end.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.Tick(1.0f / 60.0f);
  }
  // Hands a touch to the input module without ticking. The tests call Step afterwards to have it
  // handled, and two fingers can be injected before a single Step to land in the same frame.
  void Finger(int id, TouchPhase phase, Vector2 p) { input.InjectTouch(id, phase, p); }
  // A finger down at a, moved through the points (one frame each), released at the last one.
  void Gesture(std::vector<Vector2> path, int id = 0) {
    // The path needs at least one point, since front and back are read without a check. One point
    // gives a tap: Began, one frame, Ended at the same place.
    Finger(id, TouchPhase::Began, path.front());
    Step();
    for (std::size_t i = 1; i < path.size(); ++i) {
      Finger(id, TouchPhase::Moved, path[i]);
      Step();
    }
    // The last point is used twice, first as a move and then as the release. A path of three
    // points therefore takes four frames, and the release itself brings no further movement.
    Finger(id, TouchPhase::Ended, path.back());
    Step();
  }
  // An image of this size centred at a canvas point (canvas units, origin at the canvas centre).
  Image* Box(const std::string& name, Vector2 size, Vector2 at, Transform* parent = nullptr) {
    // Without a parent the image goes straight under the default canvas. Siblings made later are
    // drawn above earlier ones, so the order of Box calls in a test decides what covers what.
    return ui::CreateImage(name, parent ? parent : root, size, at);
  }
  static Vector2 Center(const Component* c) { return ui::ScreenCenter(c->gameObject()); }
  // A scroll view's content hanging from the view's top-left anchor (to anchorMax).
  static RectTransform* ScrollContent(ScrollRect* scroll, Vector2 anchorMax, Vector2 pivot, Vector2 size) {
    auto* crt = ui::CreateUIObject("content", scroll->transform())->GetComponent<RectTransform>();
    // The minimum anchor is fixed at the top left. With anchorMax {1, 1} the content spans the
    // view's width and size.x is added to that, so 0 means as wide as the view. With {0, 1} both
    // anchors meet in the corner and size is the plain width and height.
    crt->SetAnchors({0, 1}, anchorMax);
    crt->SetPivot(pivot);
    crt->SetSizeDelta(size);
    scroll->content = crt;
    return crt;
  }
  // A scroll bar on a track of this size, its handle on a slide area filling the track.
  Scrollbar* ScrollBar(const std::string& name, Vector2 size, Vector2 at, Scrollbar::Direction direction) {
    Image* track = Box(name, size, at);
    auto* bar = track->gameObject()->AddComponent<Scrollbar>();
    bar->direction = direction;
    // The handle hangs from this stretched area and not from the track itself. The bar is returned
    // unlinked: the caller still has to assign it to a scroll view's horizontal or vertical scroll
    // bar.
    GameObject* slide = ui::CreateUIObject("slide", track->transform());
    slide->GetComponent<RectTransform>()->Stretch();
    bar->handleRect = Box("handle", {0, 0}, {}, slide->transform())->rectTransform();
    return bar;
  }

  // Must stay declared before the input reference. Members are initialised in declaration order,
  // and InputModule::Of needs a constructed world.
  World world{5};
  InputModule& input = InputModule::Of(world);
  Canvas* canvas = nullptr;
  Transform* root = nullptr;
};

// Compares both axes with a tolerance of 0.001, enough to absorb float rounding in the anchor and
// scale arithmetic. The optional text is added to the failure message of either axis.
void ExpectNear(Vector2 a, Vector2 b, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

// ---- Canvas and rectangles -------------------------------------------------------

TEST_F(UITest, CanvasScalesToTheScreenAndUIPositionsAreScreenPixels) {
  // The expected scale blends the width and height ratios to the reference size on a log scale.
  // For 2496 x 1344 the ratios are 2 and 0.5, with logarithms 1 and -1. A match of 0.69 gives 1 -
  // 2 * 0.69 = -0.38, and 2 to that power is about 0.77.
  struct Case {
    int w, h;
    float match;
    float scale;
  };
  const std::vector<Case> cases = {
      {1248, 2688, 0, 1.0f},                                          // the reference phone
      {624, 1344, 0, 0.5f},                                           // half size
      {624, 2688, 0, 0.5f},                                           // narrower: matching width shrinks
      {624, 2688, 1, 1.0f},                                           // ... matching height does not
      {624, 2688, 0.5f, std::sqrt(0.5f)},                             // halfway on a log scale
      {2496, 1344, 0.69f, std::exp2(1.0f + (-1.0f - 1.0f) * 0.69f)},  // landscape
  };
  auto* scaler = canvas->gameObject()->GetComponent<CanvasScaler>();
  Image* corner = Box("corner", {100, 50}, {});
  auto* rt = corner->rectTransform();
  // Anchor and pivot are both the top-right corner, so the anchored position is the distance from
  // the canvas corner to the image corner. At 624 x 1344 with scale 0.5, {-10, -20} puts the pivot
  // at pixel (619, 1334).
  rt->SetAnchors({1, 1}, {1, 1});  // top-right corner of the canvas
  rt->SetPivot({1, 1});
  rt->SetAnchoredPosition({-10, -20});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
    // The screen size and the match value are both set before the Step, because the new scale
    // factor and canvas size are read after a frame has run.
    Screen::SetSize(c.w, c.h);
    scaler->matchWidthOrHeight = c.match;
    Step();
    EXPECT_NEAR(canvas->scaleFactor, c.scale, 1e-4f);
    // The canvas is measured in its own units, so its size times the scale must give back the
    // pixels. A 624 pixel wide screen at scale 0.5 is a canvas 1248 units wide.
    Vector2 size = canvas->rectTransform()->size();
    EXPECT_NEAR(size.x * c.scale, static_cast<float>(c.w), 1e-2f);
    EXPECT_NEAR(size.y * c.scale, static_cast<float>(c.h), 1e-2f);
    // The pivot sits 10 x 20 canvas units in from the top-right corner, in screen pixels.
    Vector3 p = corner->transform()->position();
    EXPECT_NEAR(p.x, c.w - 10 * c.scale, 1e-2f);
    EXPECT_NEAR(p.y, c.h - 20 * c.scale, 1e-2f);
    Rect r = rt->screenRect();
    EXPECT_NEAR(r.width, 100 * c.scale, 1e-2f);
    // With the pivot on the right edge, the rectangle's right side and the transform's x are the
    // same number.
    EXPECT_NEAR(r.xMax(), p.x, 1e-2f);
  }
}

TEST_F(UITest, MovingTheTransformMovesTheRectangleAndAnchoredPositionFollows) {
  // At this size the screen centre is pixel (312, 672), and each canvas unit is half a pixel. The
  // reads further down follow the writes with no Step between them, so both directions of the
  // conversion have to work at once.
  Screen::SetSize(624, 1344);  // scale 0.5
  Step();
  Image* panel = Box("panel", {200, 200}, {0, 0});
  auto* rt = panel->rectTransform();
  // A tween moving transform.position.y to half the screen height centres it in screen pixels.
  panel->transform()->SetPosition({312, 1344 / 2, 0});
  ExpectNear(rt->anchoredPosition(), {0, 0});
  panel->transform()->SetPosition({312 + 50, 672, 0});  // 50 screen px = 100 canvas units
  ExpectNear(rt->anchoredPosition(), {100, 0});
  ExpectNear(rt->screenCenter(), {362, 672});
  // The opposite direction: writing the anchored position moves the transform. -200 canvas units
  // at scale 0.5 are -100 pixels, so x goes from 312 to 212.
  rt->SetAnchoredPosition({-200, 0});
  EXPECT_NEAR(panel->transform()->position().x, 312 - 100, 1e-3f);
}

TEST_F(UITest, AnchorsFollowTheParentWhenTheScreenChanges) {
  Image* bar = Box("bar", {0, 100}, {});
  auto* rt = bar->rectTransform();
  rt->SetAnchors({0, 1}, {1, 1});  // stretched along the top
  rt->SetPivot({0.5f, 1});
  // With the anchors apart, the size delta is added to the distance between them: 1248 - 40 = 1208
  // wide. The pivot is centred horizontally, which splits the missing 40 units into 20 on each
  // side. Vertically the anchors coincide, so 100 is the full height.
  rt->SetSizeDelta({-40, 100});  // 20 units in from each side
  rt->SetAnchoredPosition({0, -30});
  Step();
  ExpectNear(rt->size(), {1248 - 40, 100});
  // The width is the reference width, so the scale stays 1 and just the top edge moves down. The
  // bar's pivot must follow from 2688 - 30 to 2000 - 30 while its anchored position stays the
  // same.
  Screen::SetSize(1248, 2000);  // shorter screen, same width: same scale
  Step();
  ExpectNear(rt->anchoredPosition(), {0, -30}, "anchored position is kept");
  EXPECT_NEAR(bar->transform()->position().y, 2000 - 30, 1e-3f) << "still hanging from the top";
  Rect r = rt->screenRect();
  EXPECT_NEAR(r.x, 20, 1e-3f);
  EXPECT_NEAR(r.width, 1208, 1e-3f);

  // Stretch takes insets from the lower-left and upper-right corners. On a canvas of 1248 x 2000
  // that leaves 1228 x 1980. The upper offsets read back as negative because an inset on that side
  // points left and down.
  rt->Stretch({10, 10}, {10, 10});
  ExpectNear(rt->size(), {1228, 1980});
  ExpectNear(rt->offsetMin(), {10, 10});
  ExpectNear(rt->offsetMax(), {-10, -10});
}

// The frame's layout pass walks the rectangles again only after the hierarchy
// changed; an object moved under another parent (keeping its local pose) must
// still end up on its anchors there, whether it was active then or woke later.
TEST_F(UITest, LayoutPassFollowsHierarchyChangesAndLateActivation) {
  Image* a = Box("a", {400, 300}, {-300, 500});
  Image* b = Box("b", {200, 600}, {250, -400});
  auto at = [](Image* i) {
    Vector3 p = i->transform()->position();
    return Vector2{p.x, p.y};
  };
  // Pins a box to its parent's bottom-right corner. The parents differ in size, 400 x 300 and 200
  // x 600, so a local pose computed under one is wrong under the other and a stale placement shows
  // up.
  auto place = [](RectTransform* rt) {
    rt->SetAnchors({1, 0}, {1, 0});
    rt->SetPivot({1, 0});
    rt->SetAnchoredPosition({-15, 25});
  };
  Image* moving = Box("moving", {40, 40}, {}, a->transform());
  place(moving->rectTransform());
  // The twins are placed directly under each parent and stay there. They serve as the reference
  // for the moved box, so the test needs no worked-out coordinates.
  Image* twinInB = Box("twinB", {40, 40}, {}, b->transform());
  place(twinInB->rectTransform());
  Image* twinInA = Box("twinA", {40, 40}, {}, a->transform());
  place(twinInA->rectTransform());
  Step(2);
  ExpectNear(at(moving), at(twinInA), "before");

  // Passing false keeps the local pose that was right under a. Without a new layout pass the box
  // would sit at that offset from b's centre instead of in b's corner.
  moving->transform()->SetParent(b->transform(), false);
  Step();
  ExpectNear(at(moving), at(twinInB), "moved while active");

  // Here the parent changes while the box is inactive, and two frames go by before it wakes. The
  // hierarchy change is old news by then, so waking up must itself lead to a new placement.
  moving->gameObject()->SetActive(false);
  moving->transform()->SetParent(a->transform(), false);
  Step(2);
  moving->gameObject()->SetActive(true);
  Step();
  ExpectNear(at(moving), at(twinInA), "woke after the move");

  // A screen change reaches hidden panels too, once shown.
  a->gameObject()->SetActive(false);
  Screen::SetSize(1248, 2000);
  Step();
  a->gameObject()->SetActive(true);
  Step();
  // Made after the resize, so it cannot carry a position from the old screen size. The box that
  // was hidden during the resize has to match it.
  Image* fresh = Box("fresh", {40, 40}, {}, a->transform());
  place(fresh->rectTransform());
  Step();
  ExpectNear(at(moving), at(fresh), "after a resize");
}

// The placement of a root canvas is kept while nothing it depends on moves.
TEST_F(UITest, CanvasPlacementFollowsEveryKindOfChange) {
  auto* scaler = canvas->gameObject()->GetComponent<CanvasScaler>();
  Image* corner = Box("corner", {100, 50}, {});
  auto* crt = corner->rectTransform();
  crt->SetAnchors({1, 1}, {1, 1});
  crt->SetPivot({1, 1});
  crt->SetAnchoredPosition({-10, -20});
  GameObject* holder = GameObject::Create("holder");
  // The changes add up: each runs on the state the earlier ones left behind. The order matters,
  // for example the dpi entry relies on the physical-size mode set just before it, and the holder
  // entries rely on the canvas having been put under the holder.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"screen resized", [] { Screen::SetSize(1000, 2100); }},
      {"scaler setting", [&] { scaler->matchWidthOrHeight = 1; }},
      {"scaler mode and dpi",
       [&] {
         scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPhysicalSize;
         Screen::SetDpi(192);
       }},
      {"dpi", [] { Screen::SetDpi(144); }},
      {"scaler off, scale set by hand",
       [&] {
         // The scaler is switched off before the scale is set by hand. While it is enabled it
         // decides the scale factor, which the loop below checks against ComputeScaleFactor.
         scaler->SetEnabled(false);
         canvas->scaleFactor = 0.75f;
       }},
      {"scale set by hand", [&] { canvas->scaleFactor = 0.6f; }},
      {"scaler back", [&] { scaler->SetEnabled(true); }},
      {"canvas moved",
       [&] {
         root->SetPosition({5, 7, 0});
       }},
      {"canvas turned",
       [&] {
         root->SetRotation(Quaternion::Euler({0, 0, 30}));
       }},
      {"canvas scaled",
       [&] {
         root->SetLocalScale({2, 2, 2});
       }},
      {"canvas rectangle resized",
       [&] {
         canvas->rectTransform()->SetSizeDelta({10, 10});
       }},
      {"canvas anchors",
       [&] {
         canvas->rectTransform()->SetAnchors({0.2f, 0.2f}, {0.8f, 0.8f});
       }},
      {"put under a scaled holder",
       [&] {
         // The holder scales its axes differently, so the canvas's own local scale has to make up
         // for it. Its overall scale must still equal the scale factor on both axes, which here
         // means dividing by 2 in x and by 3 in y.
         holder->transform()->SetLocalScale({2, 3, 1});
         root->SetParent(holder->transform(), false);
       }},
      {"holder moved",
       [&] {
         holder->transform()->SetPosition({40, -30, 0});
       }},
      {"holder scaled",
       [&] {
         holder->transform()->SetLocalScale({0.5f, 0.5f, 1});
       }},
  };
  for (const auto& [what, change] : changes) {
    // This frame lets the placement settle before the change, so that the following Step has
    // something kept to go stale. Changing first would test just a fresh placement.
    Step();
    change();
    Step();
    SCOPED_TRACE(what);
    const float scale = canvas->scaleFactor;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // With the scaler off there is no computed value to compare with: the scale is whatever was
    // set by hand, and the checks below take it as given.
    if (scaler->enabled()) {
      EXPECT_NEAR(scale, scaler->ComputeScaleFactor({w, h}, Screen::dpi()), 1e-5f);
    }
    // The same result is required after each change, including those that move, turn, scale or
    // resize the canvas itself. A root canvas is put back to cover the screen: centred, unrotated,
    // with its size times the scale equal to the pixels.
    const Vector3 at = root->position(), lossy = root->lossyScale();
    EXPECT_NEAR(at.x, w / 2, 1e-2f);
    EXPECT_NEAR(at.y, h / 2, 1e-2f);
    EXPECT_NEAR(lossy.x, scale, 1e-4f);
    EXPECT_NEAR(lossy.y, scale, 1e-4f);
    EXPECT_EQ(root->rotation(), Quaternion::identity());
    const Vector2 size = canvas->rectTransform()->size();
    EXPECT_NEAR(size.x * scale, w, 1e-2f);
    EXPECT_NEAR(size.y * scale, h, 1e-2f);
    const Vector3 p = corner->transform()->position();
    EXPECT_NEAR(p.x, w - 10 * scale, 1e-2f);
    EXPECT_NEAR(p.y, h - 20 * scale, 1e-2f);
  }
}

// ---- Hit testing -------------------------------------------------------------------

TEST_F(UITest, HitTestingPicksTheTopmostEligibleGraphic) {
  // Canvas units equal screen pixels here; the canvas centre is (624, 1344).
  Image* panel = Box("panel", {600, 600}, {0, 0});
  Box("child", {200, 200}, {-100, 0}, panel->transform());
  Box("laterSibling", {200, 200}, {250, 0});  // over the panel's right edge
  // The image lies inside the panel and is drawn over it, but takes no hits. The finger must reach
  // the panel behind it and not stop at the drawn picture.
  Image* ghost = Box("ghost", {100, 100}, {-100, 200}, panel->transform());
  ghost->raycastTarget = false;
  Image* hidden = Box("hidden", {100, 100}, {100, 200}, panel->transform());
  hidden->gameObject()->SetActive(false);
  GameObject* passGroup = ui::CreateUIObject("passGroup", panel->transform());
  // The flag sits on the group's object while the graphic is its child, so this covers the setting
  // being taken from an ancestor.
  passGroup->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Box("underPassGroup", {100, 100}, {200, -200}, passGroup->transform());
  Image* window = Box("window", {100, 100}, {-200, -200}, panel->transform());
  // The window spans x from -250 to -150, while its child spans -250 to 50. Offset -200 is inside
  // both and hits the child. Offset -100 is inside the child but outside the window, so the panel
  // is found there.
  window->gameObject()->AddComponent<RectMask2D>();
  Box("clipped", {300, 100}, {100, 0}, window->transform());  // sticks out of its mask to the right

  Canvas* top = ui::CreateCanvas("TopCanvas", 5);
  Box("popup", {100, 100}, {-250, 250}, top->transform());
  Canvas* deaf = ui::CreateCanvas("NoRaycaster", 10);
  // This canvas has the highest sorting order and its image covers the whole screen. Were it
  // considered at all, it would win every case, so removing the raycaster must take the whole
  // canvas out of hit testing.
  DestroyImmediate(deaf->gameObject()->GetComponent<GraphicRaycaster>());
  Box("unhittable", {2000, 3000}, {}, deaf->transform());
  Step();

  const Vector2 c{624, 1344};
  struct Case {
    Vector2 offset;
    const char* expected;  // nullptr: nothing
  };
  const std::vector<Case> cases = {
      {{0, 250}, "panel"},        {{-100, 0}, "child"},
      {{280, 0}, "laterSibling"},  // later sibling drawn over the panel
      {{-100, 200}, "panel"},      // ghost lets hits through
      {{100, 200}, "panel"},       // inactive objects are not hit
      {{200, -200}, "panel"},      // group with blocksRaycasts off
      {{-200, -200}, "clipped"},   // inside the mask the child is on top
      {{-100, -200}, "panel"},     // the child's part outside the mask is not hit
      {{-250, 250}, "popup"},      // higher sort order wins
      {{500, 1000}, nullptr},      // empty screen (the canvas without raycaster is ignored)
  };
  EventSystem& es = EventSystem::Of(world);
  for (const Case& k : cases) {
    RaycastResult hit = es.Raycast(c + k.offset);
    std::string got = hit.gameObject ? hit.gameObject->name : "nothing";
    EXPECT_EQ(got, k.expected ? k.expected : "nothing") << "at offset " << k.offset.x << "," << k.offset.y;
  }
  // The list runs from front to back and leaves out what was not hit. At this point just the child
  // and its parent overlap, and the child has the greater depth because it is drawn after the
  // panel.
  std::vector<RaycastResult> all;
  es.RaycastAll(c + Vector2{-100, 0}, all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].gameObject->name, "child");
  EXPECT_EQ(all[1].gameObject->name, "panel");
  EXPECT_GT(all[0].depth, all[1].depth);
}

// Hit tests keep what they visit under each canvas between frames: every
// change to the tree or its components must show in the very next test.
TEST_F(UITest, HitTestingSeesTreeAndComponentChangesAtOnce) {
  EventSystem& es = EventSystem::Of(world);
  Image* panel = Box("panel", {600, 600}, {0, 0});
  Image* box = nullptr;
  Step();
  const Vector2 centre = Center(panel);  // each case's box sits in the middle
  auto found = [&] {
    RaycastResult hit = es.Raycast(centre);
    return std::string(hit.gameObject ? hit.gameObject->name : "nothing");
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* expected;
  };
  // The lambdas capture the box pointer by reference, so each acts on the box the loop made for
  // its own case and not on the null it held when the table was built.
  const std::vector<Case> cases = {
      {"the box's graphic disabled", [&] { box->SetEnabled(false); }, "panel"},
      {"the box deactivated", [&] { box->gameObject()->SetActive(false); }, "panel"},
      {"a group that lets hits through added",
       [&] { box->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, "panel"},
      {"a mask elsewhere put above the box",
       [&] {
         GameObject* window = ui::CreateUIObject("window", panel->transform());
         // The mask is 10 x 10 at offset (250, 250), far from the centre. Reparenting with true
         // keeps the box where it is on screen, so it is still under the finger but now fully
         // outside its mask, and the panel must be found.
         RectTransform::Of(window)->SetSizeDelta({10, 10});
         RectTransform::Of(window)->SetAnchoredPosition({250, 250});
         window->AddComponent<RectMask2D>();
         box->transform()->SetParent(window->transform(), true);
       },
       "panel"},
      {"a disabled canvas put above the box",
       [&] {
         // The canvas above the box is disabled, not missing. The box keeps its place on screen
         // but must drop out of the hit test together with that canvas.
         GameObject* nested = ui::CreateUIObject("nested", panel->transform());
         nested->AddComponent<Canvas>()->SetEnabled(false);
         box->transform()->SetParent(nested->transform(), true);
       },
       "panel"},
      {"a graphic added over the box",
       [&] {
         Box("cover", {100, 100}, {0, 0}, panel->transform());
       },
       "cover"},
      {"the box destroyed", [&] { DestroyImmediate(box->gameObject()); }, "panel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box = Box("box", {100, 100}, {0, 0}, panel->transform());
    // One case destroys the box, which leaves the raw pointer dangling. The Ref tests as false
    // once its object is gone, so the clean-up below goes through it.
    Ref<Image> made(box);
    Step();
    // This test of the unchanged tree has a second use: it fills whatever is kept between hit
    // tests. The check after the change follows without a Step, so a stale entry would give the
    // old answer.
    ASSERT_EQ(found(), "box");
    c.change();
    EXPECT_EQ(found(), c.expected);
    // Each case leaves its own box behind: put it out of the way.
    if (made) made->gameObject()->SetActive(false);
    // The cover lies inside the panel at the same centre. Left in place, it would be found instead
    // of the panel in later cases.
    if (GameObject* cover = GameObject::Find("cover")) DestroyImmediate(cover);
  }
}

// ---- Buttons --------------------------------------------------------------------------

// Hit tests keep a screen box per graphic between frames; moving, turning,
// resizing or reparenting it (or a parent) must move what the finger finds.
TEST_F(UITest, HitTestingFollowsAGraphicThatMovesTurnsOrResizes) {
  EventSystem& es = EventSystem::Of(world);
  Image* holder = Box("holder", {400, 400}, {0, 0});
  // With the holder out of hit testing, the centre is covered just by the box, and moving or
  // scaling the holder shows through the box alone.
  holder->raycastTarget = false;
  Image* box = Box("box", {100, 100}, {0, 0}, holder->transform());
  Step();
  const Vector2 centre = Center(box);
  // 300 units to the right of a box that is 100 wide, so it is a miss at the start. A width of 800
  // reaches 400 to each side and covers it, whether that comes from the size or from a parent
  // scaled by 8.
  const Vector2 aside = centre + Vector2{300, 0};
  auto hits = [&](Vector2 p) { return es.Raycast(p).gameObject.get() == box->gameObject(); };
  ASSERT_TRUE(hits(centre));
  ASSERT_FALSE(hits(aside));
  struct Case {
    const char* name;
    // Plain function pointers, so the lambdas cannot capture and get the objects as arguments. The
    // two flags say whether the box must be hit at the centre and at the side point after the
    // change.
    void (*change)(Image* box, Image* holder, Transform* root);
    bool atCentre, aside;
  };
  const std::vector<Case> cases = {
      {"the box moved",
       [](Image* b, Image*, Transform*) {
         b->transform()->Translate({300, 0, 0}, true);
       },
       false, true},
      {"its parent moved",
       [](Image*, Image* h, Transform*) {
         h->transform()->Translate({300, 0, 0}, true);
       },
       false, true},
      {"the box widened",
       [](Image* b, Image*, Transform*) {
         b->rectTransform()->SetSizeDelta({800, 100});
       },
       true, true},
      {"the parent scaled up",
       [](Image*, Image* h, Transform*) {
         h->transform()->SetLocalScale({8, 1, 1});
       },
       true, true},
      {"the box turned a quarter in the screen's plane",
       [](Image* b, Image*, Transform*) {
         b->rectTransform()->SetSizeDelta({800, 100});
         // The box is widened first so that the turn matters. Lying down, 800 x 100 would cover
         // the side point; after a quarter turn the long side is vertical and the side point is
         // missed.
         b->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
       },
       true, false},
      // Seen edge on, the box's hit area stretches across the screen (the finger maps into its plane).
      {"the box tilted away",
       [](Image* b, Image*, Transform*) { b->transform()->SetLocalRotation(Quaternion::Euler(0, 89.9f, 0)); }, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the box at the centre, tested once so the kept box is warm.
    holder->transform()->SetLocalScale({1, 1, 1});
    holder->rectTransform()->SetAnchoredPosition({0, 0});
    box->transform()->SetLocalRotation(Quaternion::identity());
    box->rectTransform()->SetSizeDelta({100, 100});
    box->rectTransform()->SetAnchoredPosition({0, 0});
    Step();
    ASSERT_TRUE(hits(centre));
    ASSERT_FALSE(hits(aside));
    // No frame runs between the change and the two hit tests, so the kept screen box has to be
    // noticed as outdated by the hit test itself.
    c.change(box, holder, root);
    EXPECT_EQ(hits(centre), c.atCentre);
    EXPECT_EQ(hits(aside), c.aside);
  }
}

TEST_F(UITest, ButtonClicksOnceWhenReleasedOverItself) {
  // The button reaches 100 units sideways and 50 up and down from its centre. The wiggle moves 30
  // units, which is past the drag threshold, and still counts as a click because nothing here
  // handles drags. A click needs both the press and the release on the button.
  struct Case {
    const char* name;
    std::vector<Vector2> path;  // relative to the button centre
    int clicks;
  };
  const std::vector<Case> cases = {
      {"tap", {{0, 0}}, 1},
      {"press, wiggle, release inside", {{0, 0}, {30, 10}, {-20, 5}}, 1},
      {"press, slide off, release outside", {{0, 0}, {200, 0}, {400, 0}}, 0},
      {"press outside, release on it", {{400, 0}, {0, 0}}, 0},
  };
  Button* b = ui::CreateButton("b", root, {200, 100});
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks = 0;
    std::vector<Vector2> path;
    // The points are relative in the table and are turned into screen positions here, after a Step
    // has placed the button.
    for (Vector2 p : c.path) path.push_back(Center(b) + p);
    Gesture(path);
    Step(2);
    EXPECT_EQ(clicks, c.clicks);
  }
}

TEST_F(UITest, ButtonTintFollowsThePress) {
  Button* b = ui::CreateButton("b", root, {200, 100});
  // Without a fade the tint jumps to its target, so one frame after each touch is enough to
  // compare exact colours.
  b->colors.fadeDuration = 0;
  Graphic* g = b->targetGraphic.get();
  Step();
  EXPECT_EQ(g->tintColor(), b->colors.normalColor);
  Finger(0, TouchPhase::Began, Center(b));
  Step();
  EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Pressed);
  EXPECT_EQ(g->tintColor(), b->colors.pressedColor);
  EXPECT_EQ(g->color, Color::white()) << "the tint never touches the graphic's own colour";
  Finger(0, TouchPhase::Ended, Center(b));
  Step();
  EXPECT_EQ(g->tintColor(), b->colors.normalColor) << "a lifted finger no longer hovers";
}

TEST_F(UITest, NonInteractableButtonsDoNotFireAndShowDisabled) {
  // Each case has a way to lock the button and the matching way to undo it. A disabled component
  // differs from the other two: it stops firing but keeps the normal tint, which is what
  // showsDisabled = false stands for.
  struct Case {
    const char* name;
    void (*lock)(Button*);
    void (*unlock)(Button*);
    bool showsDisabled;
  };
  const std::vector<Case> cases = {
      {"interactable off", [](Button* b) { b->interactable = false; }, [](Button* b) { b->interactable = true; }, true},
      {"canvas group above not interactable",
       [](Button* b) { b->transform()->parent()->gameObject()->GetComponent<CanvasGroup>()->interactable = false; },
       [](Button* b) { b->transform()->parent()->gameObject()->GetComponent<CanvasGroup>()->interactable = true; },
       true},
      {"component disabled", [](Button* b) { b->SetEnabled(false); }, [](Button* b) { b->SetEnabled(true); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* holder = ui::CreateUIObject(std::string("holder ") + c.name, root);
    holder->GetComponent<RectTransform>()->Stretch();
    holder->AddComponent<CanvasGroup>();
    Button* b = ui::CreateButton("b", holder->transform(), {200, 100});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    Step();
    c.lock(b);
    Step(10);  // past the tint fade (0.1 s)
    Graphic* g = b->targetGraphic.get();
    if (c.showsDisabled) {
      EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Disabled);
      EXPECT_EQ(g->tintColor(), b->colors.disabledColor);
    } else {
      EXPECT_EQ(g->tintColor(), b->colors.normalColor);
    }
    // The part after || skips this check for the disabled component. For the other two locks the
    // button must still count as interactive, so that a touch on it does not go on to the game
    // behind.
    EXPECT_TRUE(EventSystem::Of(world).IsPointerOverInteractive(Center(b)) || !c.showsDisabled)
        << "a locked button still owns the touch";
    // Two routes are tried while locked, a click at the button's screen position and a direct
    // Press call. Neither may reach the listener. After unlocking, the pointer route alone has to
    // give exactly one click.
    ui::ClickScreenPoint(world, Center(b));
    Step(3);
    b->Press();
    EXPECT_EQ(clicks, 0);

    c.unlock(b);
    Step(10);
    EXPECT_EQ(g->tintColor(), b->colors.normalColor);
    ui::ClickScreenPoint(world, Center(b));
    Step(3);
    EXPECT_EQ(clicks, 1);
    // Hidden so that the next case has just its own button at the centre.
    holder->SetActive(false);
  }
}

// Controls remember the groups above them between frames; every change to
// which groups are there must still show at the next look.
void LockInner(GameObject*, GameObject* inner, Button*) { inner->AddComponent<CanvasGroup>()->interactable = false; }

TEST_F(UITest, ChangesToTheGroupsAboveAControlShowAtOnce) {
  using Change = void (*)(GameObject * outer, GameObject * inner, Button * b);
  // The table fields are function pointers, so the common set-ups are kept as named values that
  // several rows can share.
  const Change lockInner = LockInner;
  const Change none = [](GameObject*, GameObject*, Button*) {};
  struct Case {
    const char* name;
    Change setup;
    Change change;
    bool lockedBefore, lockedAfter;
  };
  const std::vector<Case> cases = {
      {"a locking group added above", none,
       [](GameObject* outer, GameObject*, Button*) { outer->AddComponent<CanvasGroup>()->interactable = false; }, false,
       true},
      {"the locking group disabled", lockInner,
       [](GameObject*, GameObject* inner, Button*) { inner->GetComponent<CanvasGroup>()->SetEnabled(false); }, true,
       false},
      {"the locking group destroyed now", lockInner,
       [](GameObject*, GameObject* inner, Button*) { DestroyImmediate(inner->GetComponent<CanvasGroup>()); }, true,
       false},
      {"the locking group destroyed at the frame's end", lockInner,
       [](GameObject*, GameObject* inner, Button*) { Destroy(inner->GetComponent<CanvasGroup>()); }, true, false},
      {"the control moved out from under it", lockInner,
       [](GameObject* outer, GameObject*, Button* b) { b->transform()->SetParent(outer->transform()); }, true, false},
      {"a group on the control that ignores its parents", lockInner,
       [](GameObject*, GameObject*, Button* b) {
         // The new group sits on the control itself and is interactable. With parents ignored, the
         // lock on the inner object no longer counts, so the button becomes usable although the
         // locking group is still there.
         b->gameObject()->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
       },
       true, false},
      {"that group's flag turned off",
       [](GameObject* o, GameObject* inner, Button* b) {
         // Starts out unlocked even though the inner object is locked, because the control's own
         // group ignores its parents. Clearing the flag lets the lock through, so a change of a
         // plain field must be noticed as well.
         LockInner(o, inner, b);
         b->gameObject()->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
       },
       [](GameObject*, GameObject*, Button* b) { b->GetComponent<CanvasGroup>()->ignoreParentGroups = false; }, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* outer = ui::CreateUIObject(std::string("outer ") + c.name, root);
    GameObject* inner = ui::CreateUIObject("inner", outer->transform());
    Button* b = ui::CreateButton("b", inner->transform(), {200, 100});
    c.setup(outer, inner, b);
    Step();
    // Confirms the starting state and asks the question once before the change, so that an answer
    // remembered from here would show up as wrong below.
    ASSERT_EQ(b->IsInteractable(), !c.lockedBefore);
    c.change(outer, inner, b);
    Step(2);  // a destruction at the frame's end shows at the next frame's pass
    EXPECT_EQ(b->IsInteractable(), !c.lockedAfter);
    // Being interactable and looking disabled are checked separately. The selection state is
    // brought up to date by the frames stepped above, so the two could disagree if just one of
    // them followed the change.
    EXPECT_EQ(b->currentSelectionState() == Selectable::SelectionState::Disabled, c.lockedAfter);
    outer->SetActive(false);
  }
}

// The kept list of root canvases answers as a fresh search would after every kind of change.
TEST_F(UITest, RootCanvasesFollowEveryKindOfChange) {
  EventSystem& es = EventSystem::Of(world);
  Canvas* b = ui::CreateCanvas("B", 5);
  Canvas* c = ui::CreateCanvas("C", -1);
  GameObject* holder = GameObject::Create("holder");
  // The reference answer, worked out from scratch with nothing remembered. A canvas counts as a
  // root if it is active and enabled and has no Canvas on an ancestor. A disabled Canvas above
  // still makes it nested, because the walk looks for the component and not for its state.
  auto fresh = [&](bool withWorld) {
    std::vector<Canvas*> out;
    for (Canvas* x : world.FindObjectsOfType<Canvas>(false)) {
      if (!x->isActiveAndEnabled()) continue;
      bool nested = false;
      for (Transform* t = x->transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) nested = true;
      if (!nested && (withWorld || x->isScreenSpace())) out.push_back(x);
    }
    // Lower sorting orders come first, and equal orders go by creation, so the later canvas ends
    // up later in the list. The two keys leave no order to chance, which lets the lists be
    // compared element by element.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* l, const Canvas* r) {
      if (l->sortingOrder != r->sortingOrder) return l->sortingOrder < r->sortingOrder;
      return l->creationIndex() < r->creationIndex();
    });
    return out;
  };
  // The entries work on the same canvases one after another. For instance, c is moved under the
  // plain holder first, and then stops being a root when the holder gets a Canvas of its own. The
  // entry that destroys b has to stay last, since others use it.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"sorting order", [&] { c->sortingOrder = 9; }},
      {"world space", [&] { b->renderMode = RenderMode::WorldSpace; }},
      {"screen space again", [&] { b->renderMode = RenderMode::ScreenSpaceOverlay; }},
      {"disabled", [&] { b->SetEnabled(false); }},
      {"enabled", [&] { b->SetEnabled(true); }},
      {"object deactivated", [&] { c->gameObject()->SetActive(false); }},
      {"object activated", [&] { c->gameObject()->SetActive(true); }},
      {"nested under another", [&] { c->transform()->SetParent(b->transform(), false); }},
      {"under a plain object", [&] { c->transform()->SetParent(holder->transform(), false); }},
      {"a canvas appears above", [&] { holder->AddComponent<Canvas>(); }},
      {"created", [&] { ui::CreateCanvas("D", 2); }},
      {"orders swapped", [&] { std::swap(b->sortingOrder, c->sortingOrder); }},
      {"a tie goes to the later canvas", [&] { b->sortingOrder = canvas->sortingOrder; }},
      {"all tied", [&] { c->sortingOrder = canvas->sortingOrder; }},
      {"the first made moved last", [&] { canvas->sortingOrder = 100; }},
      {"orders below zero",
       [&] {
         b->sortingOrder = -7;
         c->sortingOrder = -3;
       }},
      {"destroyed", [&] { DestroyImmediate(b->gameObject()); }},
  };
  for (const auto& [what, change] : changes) {
    (void)es.RootCanvases(true);  // the answer before, kept
    change();
    // Both forms are asked for after the change, with and without world-space canvases, and no
    // frame is stepped in between. A kept list has to notice the change when it is asked.
    EXPECT_EQ(es.RootCanvases(true), fresh(true)) << what;
    EXPECT_EQ(es.RootCanvases(false), fresh(false)) << what;
  }
}

// Hit tests keep each root canvas's raycaster and the canvases' draw order:
// the finger must find what a fresh look at the canvases would.
TEST_F(UITest, HitTestingFollowsTheRaycastersAndTheCanvasOrder) {
  EventSystem& es = EventSystem::Of(world);
  Canvas* upper = ui::CreateCanvas("Upper", 1);
  Box("a", {400, 400}, {});
  Box("a.top", {200, 200}, {});
  Box("b", {400, 400}, {}, upper->transform());
  const Vector2 centre = Center(upper);
  // Joins the hit names from front to back. It also checks on each call that the single Raycast
  // gives the first entry of RaycastAll, or nothing when the list is empty, so the two ways of
  // asking cannot drift apart.
  auto hits = [&] {
    std::vector<RaycastResult> all;
    es.RaycastAll(centre, all);
    std::string names;
    for (auto& h : all) names += (names.empty() ? "" : " ") + h.gameObject->name;
    EXPECT_EQ(es.Raycast(centre).gameObject.get(), all.empty() ? nullptr : all.front().gameObject.get());
    return names;
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* expected;
  };
  // The state carries over from row to row. Within one canvas a.top precedes a, being drawn later.
  // The sorting orders just decide whether the whole group from one canvas comes before or after
  // the other, as in "a.top a b" once upper is at -1.
  const std::vector<Case> cases = {
      {"nothing", [] {}, "b a.top a"},
      {"upper's raycaster disabled", [&] { upper->GetComponent<GraphicRaycaster>()->SetEnabled(false); }, "a.top a"},
      {"enabled again", [&] { upper->GetComponent<GraphicRaycaster>()->SetEnabled(true); }, "b a.top a"},
      {"upper sorted below", [&] { upper->sortingOrder = -1; }, "a.top a b"},
      {"a tie: the later canvas on top", [&] { upper->sortingOrder = canvas->sortingOrder; }, "b a.top a"},
      {"the first canvas sorted above", [&] { canvas->sortingOrder = 2; }, "a.top a b"},
      {"its raycaster destroyed", [&] { DestroyImmediate(canvas->GetComponent<GraphicRaycaster>()); }, "b"},
      {"a raycaster added back", [&] { canvas->gameObject()->AddComponent<GraphicRaycaster>(); }, "a.top a b"},
      {"upper deactivated", [&] { upper->gameObject()->SetActive(false); }, "a.top a"},
      {"upper active, the first canvas off",
       [&] {
         upper->gameObject()->SetActive(true);
         canvas->SetEnabled(false);
       },
       "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)hits();  // the answer before, kept
    c.change();
    EXPECT_EQ(hits(), c.expected);
  }
}

// Placement keeps the canvas's scaler and rectangle: replacing either must be seen.
TEST_F(UITest, CanvasPlacementFollowsAReplacedScalerOrRectangle) {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // Steps a frame and compares exactly, without a tolerance. That works because the scales used
  // are 0.5 and 2: dividing by a power of two leaves no rounding, so a 1248 pixel width gives
  // exactly 2496 or 624 units.
  auto placed = [&](float scale, const char* what) {
    Step();
    SCOPED_TRACE(what);
    EXPECT_EQ(canvas->scaleFactor, scale);
    EXPECT_EQ(root->lossyScale().x, scale);
    const Vector2 size = canvas->rectTransform()->size();
    EXPECT_EQ(size.x, w / scale);
    EXPECT_EQ(size.y, h / scale);
  };
  Step();
  // With the scaler gone, the scale set by hand must survive the next frame. A reference kept to
  // the old scaler would be to a destroyed component.
  DestroyImmediate(canvas->GetComponent<CanvasScaler>());
  canvas->scaleFactor = 0.5f;
  placed(0.5f, "scaler destroyed");
  auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  scaler->scaleFactor = 2;
  placed(2, "a new scaler");
  // The rectangle is removed from a live canvas. After the next frame the canvas must have one
  // again, of the right size, and the last step shows that the replacement is followed too:
  // setting it to 10 x 10 must be undone.
  DestroyImmediate(canvas->rectTransform());
  placed(2, "rectangle destroyed");
  ASSERT_NE(canvas->rectTransform(), nullptr);
  canvas->rectTransform()->SetSizeDelta({10, 10});
  placed(2, "the new rectangle resized");
}

// Layout elements that stay registered when they go (a subclass that skips the
// base class's OnDisable): only the pass's own pruning drops them.
struct ForgetfulFitter : ContentSizeFitter {
  void OnDisable() override {}
};
struct ForgetfulGrid : GridLayoutGroup {
  void OnDisable() override {}
};

// The layout pass prunes what died only when the structure moved: layout
// elements and canvases destroyed in every way must leave it working.
TEST_F(UITest, LayoutPassOutlivesDestroyedCanvasesFittersAndGroups) {
  // Builds a box whose height depends on its grid through the fitter. Comparing the final size
  // with that of the first such box therefore shows in one check that both the group and the
  // fitter still ran.
  auto grid = [&](const std::string& name) {
    Image* box = Box(name, {300, 300}, {});
    auto* g = box->gameObject()->AddComponent<GridLayoutGroup>();
    g->cellSize = {50, 50};
    auto* fit = box->gameObject()->AddComponent<ContentSizeFitter>();
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 4; ++i) Box(name + std::to_string(i), {10, 10}, {}, box->transform());
    return box;
  };
  Image* kept = grid("kept");
  Step();
  const Vector2 keptSize = kept->rectTransform()->size();
  // An object given a layout element that is laid out once.
  auto registered = [&](const char* name, auto add) {
    GameObject* go = Box(name, {300, 300}, {})->gameObject();
    add(go);
    Step();
    return go;
  };
  const std::vector<std::pair<const char*, std::function<void()>>> ends = {
      {"object destroyed now", [&] { DestroyImmediate(grid("a")->gameObject()); }},
      {"object destroyed at the frame's end", [&] { Destroy(grid("b")->gameObject()); }},
      {"group destroyed", [&] { DestroyImmediate(grid("c")->GetComponent<GridLayoutGroup>()); }},
      {"fitter destroyed", [&] { DestroyImmediate(grid("d")->GetComponent<ContentSizeFitter>()); }},
      {"canvas destroyed", [&] { DestroyImmediate(ui::CreateCanvas("gone", 3)->gameObject()); }},
      {"a fitter that stays registered destroyed",
       [&] { DestroyImmediate(registered("f", [](GameObject* g) { g->AddComponent<ForgetfulFitter>(); })); }},
      {"a group that stays registered destroyed",
       [&] { Destroy(registered("g", [](GameObject* g) { g->AddComponent<ForgetfulGrid>(); })); }},
      {"a canvas with a grid destroyed",
       [&] {
         Canvas* other = ui::CreateCanvas("other", 4);
         // The grid is moved under a canvas that is about to go, so the canvas, the group, the
         // fitter and the cells all disappear in the same clean-up at the end of the frame.
         grid("e")->transform()->SetParent(other->transform(), false);
         Destroy(other->gameObject());
       }},
  };
  for (const auto& [what, end] : ends) {
    SCOPED_TRACE(what);
    end();
    // Two frames, because some entries destroy at the end of a frame and their absence is first
    // seen by the pass after it. The forced update then runs the layout once more outside the
    // normal frame.
    Step(2);
    Canvas::ForceUpdateCanvases();
    // Survivors must keep their size, and a grid made after the destruction must still be picked
    // up and laid out. A pass that dropped too much would fail on one of these even without
    // crashing.
    EXPECT_EQ(kept->rectTransform()->size(), keptSize);
    // A grid made afterwards is laid out like the first.
    Image* later = grid("later");
    Step();
    EXPECT_EQ(later->rectTransform()->size(), keptSize);
    DestroyImmediate(later->gameObject());
  }
}

// The corners walk the chain once for all four; they must be what TransformPoint gives, to the bit.
TEST_F(UITest, WorldCornersAreExactlyTheTransformedLocalCorners) {
  GameObject* a = GameObject::Create("a");
  // Uneven positions, angles and scales, so that rounding differs with the order of the
  // arithmetic. With round numbers two different computations could agree by luck.
  a->transform()->SetPosition({3.1f, -2.7f, 11.3f});
  a->transform()->SetRotation(Quaternion::Euler({17, 38, -71}));
  a->transform()->SetLocalScale({0.013f, 0.021f, 0.7f});
  Image* card = Box("card", {123.4f, 56.7f}, {8.9f, -4.3f});
  // Parented with its local values kept, the card takes on the tilted and unevenly scaled parent.
  // The text under it then has a chain of three transforms to pass through.
  card->transform()->SetParent(a->transform(), false);
  card->transform()->SetLocalRotation(Quaternion::Euler({0, 180, 12.5f}));
  Image* text = Box("text", {33.3f, 12.1f}, {-5.5f, 2.25f}, card->transform());
  text->rectTransform()->SetPivot({0.2f, 0.9f});
  // This array hides the fixture's world inside the test. Exact comparison is used further down,
  // because a tolerance would accept a shortcut that multiplies in a different order.
  Vector3 world[4], local[4];
  text->rectTransform()->GetWorldCorners(world);
  text->rectTransform()->GetLocalCorners(local);
  for (int i = 0; i < 4; ++i) {
    const Vector3 expected = text->transform()->TransformPoint(local[i]);
    EXPECT_EQ(world[i].x, expected.x) << i;
    EXPECT_EQ(world[i].y, expected.y) << i;
    EXPECT_EQ(world[i].z, expected.z) << i;
  }
}

TEST_F(UITest, ACanvasMovedUnderAnotherIsNoLongerARoot) {
  Canvas* other = ui::CreateCanvas("Other");
  Step();
  EXPECT_TRUE(other->isRootCanvas());
  auto roots = EventSystem::Of(world).RootCanvases();
  // Counting and not just searching also catches a canvas that is listed twice.
  EXPECT_EQ(std::count(roots.begin(), roots.end(), other), 1);
  // The questions that follow are asked without a Step, so the change of parent has to count at
  // once for isRootCanvas and for the event system's list.
  other->transform()->SetParent(root, false);
  EXPECT_FALSE(other->isRootCanvas());
  roots = EventSystem::Of(world).RootCanvases();
  EXPECT_EQ(std::count(roots.begin(), roots.end(), other), 0);
  // A canvas appearing on a plain parent makes the one below nested too.
  GameObject* holder = GameObject::Create("holder");
  Canvas* lower = ui::CreateCanvas("Lower");
  // A parent without a Canvas leaves the lower one a root. It loses that when the component
  // appears on the parent, although nothing about the lower canvas itself has changed.
  lower->transform()->SetParent(holder->transform(), false);
  EXPECT_TRUE(lower->isRootCanvas());
  holder->AddComponent<Canvas>();
  EXPECT_FALSE(lower->isRootCanvas());
}

TEST_F(UITest, TintFadesOverTheFadeDurationInRealTime) {
  Button* b = ui::CreateButton("b", root, {200, 100});
  Step();
  Time::SetTimeScale(0);  // a paused game still shows button feedback
  b->interactable = false;
  // Three frames are 0.05 s, so the alpha must lie strictly between the normal and the disabled
  // one. A fade driven by scaled time would still be at its start, and a jump would already be at
  // its end.
  Step(3);  // half of the 0.1 s fade
  Color mid = b->targetGraphic->tintColor();
  EXPECT_LT(mid.a, 1.0f);
  EXPECT_GT(mid.a, b->colors.disabledColor.a);
  // Seven frames in total make about 0.117 s, past the end of the fade, so the exact target colour
  // is expected.
  Step(4);
  EXPECT_EQ(b->targetGraphic->tintColor(), b->colors.disabledColor);
  // The scale was set through a static call, not on this test's world, so it is put back to keep
  // it from affecting other tests.
  Time::SetTimeScale(1);
}

TEST_F(UITest, EachFingerIsItsOwnPointer) {
  Button* left = ui::CreateButton("left", root, {200, 200}, {-300, 0});
  Button* right = ui::CreateButton("right", root, {200, 200}, {300, 0});
  int l = 0, r = 0;
  left->onClick.AddListener([&] { ++l; });
  right->onClick.AddListener([&] { ++r; });
  Step();
  // Both presses are injected before one Step, so they arrive in the same frame and have to be
  // kept apart by their finger ids.
  Finger(1, TouchPhase::Began, Center(left));
  Finger(2, TouchPhase::Began, Center(right));
  Step();
  Finger(2, TouchPhase::Ended, Center(right));
  Step();
  EXPECT_EQ(r, 1);
  EXPECT_EQ(l, 0) << "the other finger is still down";
  EXPECT_EQ(left->currentSelectionState(), Selectable::SelectionState::Pressed);
  // The second button was not pressed by this finger, and the first one is not under it any more,
  // so neither may count a click. This would fail if the press were stored per screen and not per
  // finger.
  Finger(1, TouchPhase::Ended, Center(right));  // released over the other button
  Step();
  EXPECT_EQ(l, 0);
  EXPECT_EQ(r, 1);
}

TEST_F(UITest, HandlerDestroyingItsObjectMidPressIsSafe) {
  struct Suicidal : Component, IPointerDownHandler, IPointerClickHandler {
    // Destroys the object while the press event is still being delivered to it. The event system
    // then holds a press whose target is gone, and has to get through the moves and the release
    // without using it.
    void OnPointerDown(PointerEventData&) override { DestroyImmediate(gameObject()); }
    void OnPointerClick(PointerEventData&) override { g_events.push_back("click"); }
  };
  Image* img = Box("victim", {100, 100}, {});
  img->gameObject()->AddComponent<Suicidal>();
  Image* below = Box("below", {300, 300}, {});
  // It is created after the victim and would otherwise be drawn on top and take the press. Placed
  // behind, it is what the finger meets once the victim has gone, and its Recorder would log any
  // event passed on to it.
  below->transform()->SetAsFirstSibling();
  below->gameObject()->AddComponent<Recorder>();
  Step();
  Vector2 at = Center(img);
  Gesture({at, at + Vector2{50, 0}, at});
  EXPECT_EQ(g_events, (std::vector<std::string>{})) << "no click, no stray events to what lies beneath";
}

// ---- Drag and drop -----------------------------------------------------------------------

TEST_F(UITest, DragEventsArriveInOrder) {
  // Two Drag entries are expected although three moves are sent. The first move is 4 pixels and
  // stays under the threshold. The second starts the drag and is also reported as a Drag, and the
  // third gives the other one. On release, Up comes before Drop, and EndDrag closes the sequence.
  struct Case {
    const char* name;
    const char* source;
    const char* releaseOver;  // nullptr: empty screen
    std::vector<std::string> expected;
  };
  // Slots A and B take every event; C only drags (no press handler), D only drops.
  const std::vector<Case> cases = {
      {"slot onto slot", "A", "B", {"A.Down", "A.BeginDrag", "A.Drag", "A.Drag", "A.Up", "B.Drop", "A.EndDrag"}},
      {"slot onto nothing", "A", nullptr, {"A.Down", "A.BeginDrag", "A.Drag", "A.Drag", "A.Up", "A.EndDrag"}},
      {"slot back onto itself",
       "A",
       "A",
       {"A.Down", "A.BeginDrag", "A.Drag", "A.Drag", "A.Up", "A.Click", "A.Drop", "A.EndDrag"}},
      {"drag-only onto drop-only", "C", "D", {"C.BeginDrag", "C.Drag", "C.Drag", "D.Drop", "C.EndDrag"}},
  };
  Image* a = Box("A", {150, 150}, {-300, 0});
  Image* b = Box("B", {150, 150}, {300, 0});
  Image* c = Box("C", {150, 150}, {-300, -400});
  Image* d = Box("D", {150, 150}, {300, -400});
  a->gameObject()->AddComponent<Recorder>();
  b->gameObject()->AddComponent<Recorder>();
  c->gameObject()->AddComponent<DragOnly>();
  d->gameObject()->AddComponent<DropOnly>();
  Step();
  auto byName = [&](const char* n) -> Image* {
    std::string s = n;
    return s == "A" ? a : s == "B" ? b : s == "C" ? c : d;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    g_events.clear();
    Vector2 from = Center(byName(k.source));
    // The fallback point lies far above both rows of boxes, so nothing is there to receive a drop.
    Vector2 to = k.releaseOver ? Center(byName(k.releaseOver)) : Vector2{600, 2400};
    Vector2 away = from + Vector2{0, 120};  // leave and come back, so every case really drags
    Gesture({from, from + Vector2{4, 0}, away, to});
    // Releasing a slot over itself still gives a Click after a real drag, because the pressed
    // object and the dragged one are the same. The drag-only source logs neither Down nor Up,
    // since it has no handlers for them.
    EXPECT_EQ(g_events, k.expected);
  }
}

TEST_F(UITest, DragBeginsOnlyPastTheThresholdAndDropGoesThroughAGhost) {
  Image* a = Box("A", {150, 150}, {-300, 0});
  Image* b = Box("B", {150, 150}, {300, 0});
  a->gameObject()->AddComponent<Recorder>();
  auto* rb = b->gameObject()->AddComponent<Recorder>();
  // A drag ghost that follows the finger and must not swallow the drop.
  Image* ghost = Box("ghost", {150, 150}, {});
  // Created last, the ghost is drawn over both slots. If it took hits, the release would find it
  // and not B, and the drop would be lost.
  ghost->raycastTarget = false;
  Step();
  Vector2 from = Center(a);
  Finger(0, TouchPhase::Began, from);
  Step();
  Finger(0, TouchPhase::Moved, from + Vector2{6, 0});  // under 10 px: still a press
  Step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"A.Down"}));
  Vector2 to = Center(b);
  // One large move is enough to pass the threshold, so BeginDrag and the first Drag come in the
  // same frame. The small move before it leaves no trace in the log.
  Finger(0, TouchPhase::Moved, to);
  Step();
  // Brings the ghost right under the finger before the release, which is the moment when it could
  // block the drop.
  ghost->transform()->SetPosition({to.x, to.y, 0});
  Finger(0, TouchPhase::Ended, to);
  Step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"A.Down", "A.BeginDrag", "A.Drag", "A.Up", "B.Drop", "A.EndDrag"}));
  EXPECT_EQ(rb->dropSource.get(), a->gameObject()) << "the drop names what was dragged";
}

TEST_F(UITest, DraggingAwayFromAPressedButtonCancelsItsClick) {
  // A button inside a draggable panel: dragging moves the panel, not a click.
  Image* panel = Box("panel", {600, 600}, {});
  auto* drag = panel->gameObject()->AddComponent<DragOnly>();
  // The press belongs to the button, while the drag handler is found on the panel above it.
  // Because they are different objects, the start of the drag ends the press. A slot that is both
  // pressed and dragged keeps its click.
  Button* b = ui::CreateButton("b", panel->transform(), {200, 100});
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  Step();
  Vector2 at = Center(b);
  // The finger returns to the button before it lifts, so a plain check of where press and release
  // happened would count a click. It has to be the drag that cancels it.
  Gesture({at, at + Vector2{30, 0}, at});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(g_events, (std::vector<std::string>{"panel.BeginDrag", "panel.Drag", "panel.Drag", "panel.EndDrag"}));
  EXPECT_EQ(drag->lastDelta, (Vector2{-30, 0}));
  EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Normal) << "the button got its pointer up";
}

TEST_F(UITest, EnterAndExitFollowTheFinger) {
  Image* outer = Box("outer", {600, 600}, {});
  outer->gameObject()->AddComponent<Hover>();
  // The inner box lies within the outer one, so moving onto it must not log an exit from the
  // outer. It covers offsets 150 to 250, and the second point of the path is 200.
  Image* inner = Box("inner", {100, 100}, {200, 0}, outer->transform());
  inner->gameObject()->AddComponent<Hover>();
  Step();
  Vector2 c = Center(outer);
  Gesture({c, c + Vector2{200, 0}, c + Vector2{1000, 0}});
  // Entering goes from parent to child and leaving from child to parent. The last point is past
  // the right edge of the screen and leaves both in one frame, and the release there adds nothing.
  EXPECT_EQ(g_events, (std::vector<std::string>{"outer.Enter", "inner.Enter", "inner.Exit", "outer.Exit"}));
}

// ---- UI and gestures ------------------------------------------------------------------------

TEST_F(UITest, TouchesOnInteractiveUIDoNotStartPans) {
  auto pan = std::make_shared<PanGestureRecognizer>();
  // With no threshold the first movement is enough to begin a pan, so a count of 0 in a case means
  // that the touch was held back and not that it moved too little.
  pan->ThresholdUnits = 0;
  int began = 0;
  // The state comparison is added as 0 or 1, so just the updates that report Began are counted,
  // and later updates of the same pan do not raise the number.
  pan->StateUpdated.AddListener([&](GestureRecognizer& g) { began += g.State() == GestureRecognizerState::Began; });
  GestureRecognizers::Of(world).AddGesture(pan);
  Button* b = ui::CreateButton("b", root, {200, 100}, {0, 500});
  Image* decor = Box("decor", {300, 300}, {0, -500});  // a picture: no handlers, not interactive
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  Step();
  struct Case {
    const char* name;
    Vector2 at;
    int pans, clicks;
  };
  const std::vector<Case> cases = {
      {"on the button", Center(b), 0, 1},
      {"on empty screen", {100, 100}, 1, 0},
      {"on a plain picture", Center(decor), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    began = clicks = 0;
    // The path leaves the starting point by 300 and comes back. On the button this still ends as a
    // click, because the button has no drag handler, and the touch must not turn into a pan even
    // while the finger is outside.
    Gesture({c.at, c.at + Vector2{300, 0}, c.at});
    EXPECT_EQ(began, c.pans);
    EXPECT_EQ(clicks, c.clicks);
  }
}

// ---- Controls --------------------------------------------------------------------------------

TEST_F(UITest, SliderClampsItsValueAndFollowsTheFinger) {
  Image* bg = Box("slider", {1000, 40}, {});
  auto* slider = bg->gameObject()->AddComponent<Slider>();
  GameObject* area = ui::CreateUIObject("fillArea", bg->transform());
  area->GetComponent<RectTransform>()->Stretch();
  // The fill has no size of its own. Its width comes from its anchors within the stretched area,
  // so a value of 0.25 sets the right anchor to 0.25 and the fill covers a quarter of the bar.
  Image* fill = Box("fill", {0, 0}, {}, area->transform());
  slider->fillRect = fill->rectTransform();
  GameObject* handleArea = ui::CreateUIObject("handleArea", bg->transform());
  handleArea->GetComponent<RectTransform>()->Stretch();
  Image* handle = Box("handle", {40, 0}, {}, handleArea->transform());
  slider->handleRect = handle->rectTransform();
  std::vector<float> changes;
  slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });

  struct Case {
    float set, expected;
  };
  // The range is still 0 to 1 here. Values outside it are pulled to the nearest end, and the
  // listener must be told the clamped value and not the requested one, as the list of changes
  // shows.
  for (Case c : {Case{0.25f, 0.25f}, Case{1.5f, 1.0f}, Case{-2.0f, 0.0f}}) {
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.expected);
    EXPECT_FLOAT_EQ(fill->rectTransform()->anchorMax().x, c.expected);
    EXPECT_FLOAT_EQ(handle->rectTransform()->anchorMin().x, c.expected);
  }
  EXPECT_EQ(changes, (std::vector<float>{0.25f, 1.0f, 0.0f}));
  // The value is already 0 from the clamped -2, so setting it again counts as no change.
  slider->SetValue(0);  // unchanged: no event
  EXPECT_EQ(changes.size(), 3u);
  Step();
  Rect bar = bg->rectTransform()->screenRect();
  EXPECT_NEAR(fill->rectTransform()->screenRect().width, 0, 1e-3f);

  // Press at 3/4 of the bar, drag to 1/10.
  Vector2 p{bar.x + bar.width * 0.75f, bar.center().y};
  // A press on the bar away from the handle already moves the value, before any drag has begun.
  Finger(0, TouchPhase::Began, p);
  Step();
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
  Finger(0, TouchPhase::Moved, {bar.x + bar.width * 0.1f, p.y});
  Step();
  EXPECT_NEAR(slider->value(), 0.1f, 1e-4f);
  // The release is 500 pixels to the left of the bar. If it were treated as one more drag step,
  // the value would fall to 0 instead of staying at 0.1.
  Finger(0, TouchPhase::Ended, {bar.x - 500, p.y});
  Step();
  EXPECT_NEAR(slider->value(), 0.1f, 1e-4f) << "the release itself does not drag";
  Step();
  EXPECT_NEAR(fill->rectTransform()->screenRect().width, bar.width * 0.1f, 1e-2f);

  // The range is widened before whole numbers are switched on, so 3.4 is inside it and is rounded
  // to 3. The normalised value is then the place of the rounded value in the range, 3 / 10, and
  // not that of 3.4.
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);
  slider->SetValue(3.4f);
  EXPECT_FLOAT_EQ(slider->value(), 3.0f);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.3f);
}

TEST_F(UITest, ScrollbarValueScrollsTheListAndDraggingMovesTheBar) {
  // A 400-unit viewport over 1000 units of content, with a vertical scroll bar.
  Image* view = Box("viewport", {400, 400}, {});
  view->gameObject()->AddComponent<RectMask2D>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  // Without inertia the content stops where the finger leaves it, so the position after a drag can
  // be computed exactly.
  scroll->inertia = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  RectTransform* crt = ScrollContent(scroll, {1, 1}, {0.5f, 1}, {0, 1000});
  Scrollbar* bar = ScrollBar("track", {20, 400}, {220, 0}, Scrollbar::Direction::BottomToTop);
  scroll->verticalScrollbar = bar;
  Step(2);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f) << "starts at the top";
  // The handle shows the visible share of the content: 400 of 1000 units.
  EXPECT_NEAR(bar->size(), 0.4f, 1e-4f);

  // The bar runs from bottom to top, so 0 is the end of the list and 1 its start. The list must
  // follow the bar, just as the bar follows the list when the content is dragged further down.
  bar->SetValue(0);  // scroll to the bottom
  Step();
  Rect v = view->rectTransform()->screenRect(), c = crt->screenRect();
  EXPECT_NEAR(c.y, v.y, 1e-3f) << "content's bottom edge at the viewport's bottom";
  bar->SetValue(1);
  Step();
  c = crt->screenRect();
  EXPECT_NEAR(c.yMax(), v.yMax(), 1e-3f);

  // Dragging the content up by 300 scrolls half way (600 hidden units); the
  // drag counts from where it began, past the threshold.
  Vector2 at = v.center();
  // The second point passes the threshold and starts the drag, and the 20 units up to it do not
  // scroll. The remaining 300 of the 600 hidden units take the position from 1 to 0.5.
  Gesture({at, at + Vector2{0, 20}, at + Vector2{0, 320}});
  Step();
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-3f);
  EXPECT_NEAR(bar->value(), 0.5f, 1e-3f);
  // ... and cannot go past the end.
  Gesture({at, at + Vector2{0, 20}, at + Vector2{0, 2000}});
  Step();
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-3f);
}

// A scroll view reuses the boxes it saw while nothing moved since: after every
// kind of change both bars must show what a fresh look at the list gives, to the bit.
TEST_F(UITest, ScrollBarsMatchAFreshLookAfterEveryKindOfChange) {
  Image* view = Box("viewport", {400, 300}, {});
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->movementType = ScrollRect::MovementType::Clamped;
  // The anchors meet in the corner, so the size is absolute. At 900 x 1000 the content is larger
  // than the 400 x 300 view both ways, and both bars have something to show.
  RectTransform* crt = ScrollContent(scroll, {0, 1}, {0, 1}, {900, 1000});
  Scrollbar* across = ScrollBar("across", {400, 20}, {0, -170}, Scrollbar::Direction::LeftToRight);
  Scrollbar* down = ScrollBar("down", {20, 300}, {220, 0}, Scrollbar::Direction::BottomToTop);
  scroll->horizontalScrollbar = across;
  scroll->verticalScrollbar = down;
  // Off until the entry that turns it on. From then the listener changes the content while the
  // scroll view is reporting a change, so boxes measured before the callback are out of date after
  // it.
  bool growOnChange = false;
  scroll->onValueChanged.AddListener([&](Vector2) {
    if (growOnChange) crt->SetSizeDelta(crt->sizeDelta() + Vector2{0, 37});
  });
  const Vector2 at = view->rectTransform()->screenRect().center();
  // The changes build on each other, and later ones depend on the state before them. Content
  // smaller than the view is grown again before the bars are set by hand, for example, and inertia
  // stays on once the fling has switched it on.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"content grown",
       [&] {
         crt->SetSizeDelta({1300, 2100});
       }},
      {"content moved inside",
       [&] {
         crt->SetAnchoredPosition({-120, 250});
       }},
      {"content moved past the end",
       [&] {
         crt->SetAnchoredPosition({-5000, 9000});
       }},
      {"content smaller than the view",
       [&] {
         crt->SetSizeDelta({150, 90});
       }},
      {"content grown again",
       [&] {
         crt->SetSizeDelta({1000, 1500});
       }},
      {"view resized",
       [&] {
         view->rectTransform()->SetSizeDelta({330, 410});
       }},
      {"view moved",
       [&] {
         view->transform()->SetPosition(view->transform()->position() + Vector3{13, -7, 0});
       }},
      {"screen resized", [] { Screen::SetSize(1000, 2000); }},
      {"bar value set", [&] { down->SetValue(0.25f); }},
      {"other bar value set", [&] { across->SetValue(0.8f); }},
      {"dragged",
       [&] {
         Gesture({at, at + Vector2{0, 30}, at + Vector2{-40, 160}});
       }},
      {"flung",
       [&] {
         // The velocity is set directly and needs inertia to carry on. The content then keeps
         // moving by itself over the three checked frames.
         scroll->inertia = true;
         scroll->velocity = {-900, 1400};
       }},
      {"a listener grows the content",
       [&] {
         growOnChange = true;
         crt->SetAnchoredPosition(crt->anchoredPosition() + Vector2{0, 40});
       }},
      {"elastic, moved past the end",
       [&] {
         growOnChange = false;
         scroll->movementType = ScrollRect::MovementType::Elastic;
         crt->SetAnchoredPosition({300, -300});
       }},
      {"unrestricted, moved past the end",
       [&] {
         scroll->movementType = ScrollRect::MovementType::Unrestricted;
         crt->SetAnchoredPosition({-7000, 7000});
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    // Several frames are checked, not just the first, since a fling or an elastic return goes on
    // moving the content and a listener may change it once more after the bars were updated.
    for (int frame = 0; frame < 3; ++frame) {
      Step();
      // The elastic and unrestricted modes let the content lie beyond its ends, which gives
      // positions outside 0 to 1. A bar cannot show those, so the position is clamped before the
      // exact comparison.
      EXPECT_EQ(across->value(), Mathf::Clamp01(scroll->horizontalNormalizedPosition())) << frame;
      EXPECT_EQ(down->value(), Mathf::Clamp01(scroll->verticalNormalizedPosition())) << frame;
    }
  }
}

// Logs every look it shows; a hook lets one change other selectables meanwhile.
struct LoggedSelectable : Selectable {
  std::function<void(SelectionState)> onShow;

 protected:
  // The names are looked up by the numeric value of the state, so their order must match the enum.
  // The hook runs last, after the base class has applied the look and the log entry is written, so
  // entries caused by the hook follow the one that set it off.
  void DoStateTransition(SelectionState s, bool instant) override {
    static const char* const kNames[] = {"Normal", "Highlighted", "Pressed", "Selected", "Disabled"};
    g_events.push_back(gameObject()->name + "." + kNames[static_cast<int>(s)]);
    Selectable::DoStateTransition(s, instant);
    if (onShow) onShow(s);
  }
};

// The per-frame refresh walks the selectables registered when it began: one
// turned off meanwhile is still refreshed that once, one made meanwhile waits
// for the next pass, and the list after it is what the changes made it.
TEST_F(UITest, SelectablesAddedOrRemovedDuringARefreshTakeEffectAfterIt) {
  auto make = [&](const std::string& name) { return ui::CreateUIObject(name, root)->AddComponent<LoggedSelectable>(); };
  std::vector<LoggedSelectable*> s;
  for (int i = 0; i < 5; ++i) s.push_back(make("s" + std::to_string(i)));
  LoggedSelectable* later = nullptr;
  // Runs its changes once: it waits for the Disabled look, and the test of later keeps it from
  // running again. Switching s0 off and on moves it to the end of the list, which the second
  // expected log shows.
  s[1]->onShow = [&](Selectable::SelectionState state) {
    if (state != Selectable::SelectionState::Disabled || later) return;
    s[3]->SetEnabled(false);
    s[0]->SetEnabled(false);
    s[0]->SetEnabled(true);
    later = make("later");
    later->interactable = false;
  };
  Step();
  // Drops the looks logged during creation and the first frame, so that the log starts with the
  // refresh under test.
  g_events.clear();
  for (auto* x : s) x->interactable = false;
  Step();
  // The five entries from s3.Normal to later.Normal are written by the hook, in the middle of the
  // walk. The walk then goes on with s2, still reaches s3 although it has been turned off, and
  // finishes s4. The new object's own refresh comes after that.
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"s0.Disabled", "s1.Disabled", "s3.Normal", "s0.Normal", "s0.Disabled",
                                      "later.Normal", "s2.Disabled", "s3.Disabled", "s4.Disabled", "later.Disabled"}));
  // The next frames see the list the changes left: s3 gone, s0 and the new one there once.
  g_events.clear();
  for (auto* x : s) x->interactable = true;
  later->interactable = true;
  Step();
  // s1, s2 and s4 kept their places, s0 now stands behind them, and the new one is last. s3 is
  // absent, though its interactable flag was set back, because the component is still disabled.
  EXPECT_EQ(g_events, (std::vector<std::string>{"s1.Normal", "s2.Normal", "s4.Normal", "s0.Normal", "later.Normal"}));
}

TEST_F(UITest, ToggleFlipsOnClickAndGroupsStayExclusive) {
  auto* group = ui::CreateUIObject("group", root)->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  for (int i = 0; i < 3; ++i) {
    Image* img = Box("t" + std::to_string(i), {100, 100}, {-200.0f + 200.0f * i, 0});
    auto* t = img->gameObject()->AddComponent<Toggle>();
    // The state is set without a notification and before the toggle joins the group, so the group
    // starts with exactly one toggle on.
    t->SetIsOnWithoutNotify(i == 0);
    t->SetGroup(group);
    toggles.push_back(t);
  }
  Step();
  ui::TapObject(world, toggles[2]->gameObject());
  Step(3);
  EXPECT_FALSE(toggles[0]->isOn());
  EXPECT_TRUE(toggles[2]->isOn());
  // The same toggle is tapped again while the group does not allow switching off. The tap must
  // leave it on; after allowSwitchOff is set, an identical tap turns it off.
  ui::TapObject(world, toggles[2]->gameObject());
  Step(3);
  EXPECT_TRUE(toggles[2]->isOn()) << "the last one on stays on";
  group->allowSwitchOff = true;
  ui::TapObject(world, toggles[2]->gameObject());
  Step(3);
  EXPECT_FALSE(group->AnyTogglesOn());
}

// ---- Layout ---------------------------------------------------------------------------------

// Top-left corner of a child in its parent's rectangle, measured from the parent's top-left, y down.
Vector2 FromTopLeft(RectTransform* parent, RectTransform* child) {
  Rect p = parent->screenRect(), c = child->screenRect();
  // Screen rectangles have y pointing up. Subtracting the child's top edge from the parent's
  // therefore gives the distance downwards.
  return {c.x - p.x, p.yMax() - c.yMax()};
}

TEST_F(UITest, LayoutGroupsPlaceTheirActiveChildren) {
  struct Child {
    Vector2 size;
    bool active;
  };
  struct Case {
    const char* name;
    int kind;  // 0 horizontal, 1 vertical, 2 grid
    // In the centred row the children and the gap take 100 + 5 + 60 = 165 of the 480 units inside
    // the padding. Half of the remaining 315 plus the padding gives 167.5 for the first, and 105
    // more for the second. Vertically each child is centred by its own height: (280 - 50) / 2 + 10
    // = 125.
    TextAnchor align;
    std::vector<Child> children;
    // Inactive children take up no place. In the first case the 80 wide child is skipped, so the
    // last one starts at 10 + 100 + 5 = 115. In the grid, four cells of 100 with gaps fit into
    // 480, and the fifth active child starts a second row at 10 + 50 + 5 = 65.
    std::vector<Vector2> expected;  // top-left of each active child, from the group's top-left
  };
  // Group: 500 x 300, padding 10 all round, spacing 5 (grid: cells 100 x 50, spacing 5 x 5).
  const std::vector<Case> cases = {
      {"horizontal, upper left",
       0,
       TextAnchor::UpperLeft,
       {{{100, 50}, true}, {{80, 40}, false}, {{60, 30}, true}},
       {{10, 10}, {115, 10}}},
      {"horizontal, middle centre",
       0,
       TextAnchor::MiddleCenter,
       {{{100, 50}, true}, {{60, 30}, true}},
       {{167.5f, 125}, {272.5f, 135}}},
      {"vertical, upper right",
       1,
       TextAnchor::UpperRight,
       {{{100, 50}, true}, {{60, 30}, true}},
       {{390, 10}, {430, 65}}},
      {"vertical, lower left", 1, TextAnchor::LowerLeft, {{{100, 50}, true}, {{60, 30}, true}}, {{10, 205}, {10, 260}}},
      {"grid, four per row",
       2,
       TextAnchor::UpperLeft,
       {{{1, 1}, true}, {{1, 1}, true}, {{1, 1}, false}, {{1, 1}, true}, {{1, 1}, true}, {{1, 1}, true}},
       {{10, 10}, {115, 10}, {220, 10}, {325, 10}, {10, 65}}},
      {"grid, centred", 2, TextAnchor::UpperCenter, {{{1, 1}, true}, {{1, 1}, true}}, {{147.5f, 10}, {252.5f, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = ui::CreateUIObject(c.name, root);
    auto* grt = go->GetComponent<RectTransform>();
    grt->SetSizeDelta({500, 300});
    LayoutGroup* group = nullptr;
    if (c.kind == 2) {
      auto* g = go->AddComponent<GridLayoutGroup>();
      g->cellSize = {100, 50};
      g->spacing = {5, 5};
      group = g;
    } else {
      HorizontalOrVerticalLayoutGroup* g = nullptr;
      if (c.kind == 0)
        g = go->AddComponent<HorizontalLayoutGroup>();
      else
        g = go->AddComponent<VerticalLayoutGroup>();
      g->spacing = 5;
      // With expansion on, spare room would be handed out among the children and they would no
      // longer stand directly next to each other as the expected positions assume.
      g->childForceExpandWidth = g->childForceExpandHeight = false;
      group = g;
    }
    group->padding = {10, 10, 10, 10};
    group->childAlignment = c.align;
    std::vector<RectTransform*> active;
    for (std::size_t i = 0; i < c.children.size(); ++i) {
      Image* img = Box("c" + std::to_string(i), c.children[i].size, {}, go->transform());
      img->gameObject()->SetActive(c.children[i].active);
      // Just the active children are collected, in sibling order, so that their index lines up
      // with the list of expected corners.
      if (c.children[i].active) active.push_back(img->rectTransform());
    }
    Step();
    // Stops the test if the table is inconsistent, because the loop below uses the same index for
    // both lists.
    ASSERT_EQ(active.size(), c.expected.size());
    for (std::size_t i = 0; i < active.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectNear(FromTopLeft(grt, active[i]), c.expected[i]);
      if (c.kind == 2) ExpectNear(active[i]->size(), {100, 50}, "grid cells size their children");
    }
    go->SetActive(false);
  }
}

TEST_F(UITest, LayoutReactsToChangesButLeavesTweenedChildrenAlone) {
  GameObject* go = ui::CreateUIObject("row", root);
  go->GetComponent<RectTransform>()->SetSizeDelta({500, 100});
  auto* row = go->AddComponent<HorizontalLayoutGroup>();
  row->childForceExpandWidth = row->childForceExpandHeight = false;
  Image* a = Box("a", {100, 100}, {}, go->transform());
  Image* b = Box("b", {100, 100}, {}, go->transform());
  Step();
  const float bx = b->transform()->position().x;
  // The move changes none of the things the row is laid out from, so the layout must not run again
  // and pull the child back. Two frames are given for that to go wrong.
  b->transform()->SetPosition(b->transform()->position() + Vector3{0, 40, 0});  // a tween moving it up
  Step(2);
  EXPECT_NEAR(b->transform()->position().y - a->transform()->position().y, 40, 1e-3f);
  // With a gone from the row, b takes the first slot, 100 units to the left. The new layout also
  // puts it back on the row's line, so the 40 units from the earlier move are lost. The inactive a
  // still has a readable position for the comparison.
  a->gameObject()->SetActive(false);  // a real change: relayout
  Step();
  EXPECT_NEAR(b->transform()->position().x, bx - 100, 1e-3f);
  EXPECT_NEAR(b->transform()->position().y, a->transform()->position().y, 1e-3f);
}

TEST_F(UITest, ContentSizeFitterGrowsWithItsGrid) {
  GameObject* go = ui::CreateUIObject("grid", root);
  auto* rt = go->GetComponent<RectTransform>();
  // The height of 0 is a starting value that the fitter replaces. The width stays under the test's
  // control, and it decides the number of columns and through that the height.
  rt->SetSizeDelta({430, 0});
  auto* grid = go->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 100};
  grid->spacing = {10, 10};
  grid->padding = {5, 5, 5, 5};
  auto* fit = go->AddComponent<ContentSizeFitter>();
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  for (int i = 0; i < 9; ++i) Box("cell" + std::to_string(i), {1, 1}, {}, go->transform());
  Step();
  // 430 wide fits 3 columns of 100 + 10 spacing inside 5 + 5 padding: 3 rows.
  EXPECT_NEAR(rt->size().y, 5 + 3 * 100 + 2 * 10 + 5, 1e-3f);
  // Ten cells no longer fit into three rows of three, so one more cell adds a whole row of 100 and
  // a gap of 10. Adding a child has to be enough to trigger the new size.
  Box("cell9", {1, 1}, {}, go->transform());
  Step();
  EXPECT_NEAR(rt->size().y, 5 + 4 * 100 + 3 * 10 + 5, 1e-3f);
}

// ---- Drawing ---------------------------------------------------------------------------------

float MeshArea(const UIMesh& m) {
  // Adds up the triangles as half the cross product of two edges. The absolute value makes the
  // winding irrelevant, but overlapping triangles would be counted twice. An empty mesh gives 0,
  // and leftover indices that do not fill a triangle are ignored.
  float area = 0;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vector2 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
            c = m.vertices[m.indices[i + 2]].position;
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

TEST_F(UITest, FilledImagesCoverTheirFillAmount) {
  Image* img = Box("gauge", {200, 100}, {});
  img->type = Image::Type::Filled;
  struct Case {
    Image::FillMethod method;
    int origin;
    float amount;
    // Where the covered share equals the fill amount, it is checked exactly. For radial fills of a
    // wide rectangle an angle and an area need not be in proportion, so those cases use the
    // negative marker and just a range.
    float coveredShare;  // negative: somewhere strictly between nothing and everything
  };
  const std::vector<Case> cases = {
      {Image::FillMethod::Horizontal, 0, 0.3f, 0.3f},  {Image::FillMethod::Horizontal, 1, 0.5f, 0.5f},
      {Image::FillMethod::Vertical, 0, 0.7f, 0.7f},    {Image::FillMethod::Radial90, 0, 0.4f, -1},
      {Image::FillMethod::Radial180, 2, 0.5f, 0.5f},   {Image::FillMethod::Radial180, 0, 0.3f, -1},
      {Image::FillMethod::Radial360, 0, 0.25f, 0.25f}, {Image::FillMethod::Radial360, 1, 0.5f, 0.5f},
      {Image::FillMethod::Radial360, 2, 0.6f, -1},     {Image::FillMethod::Radial360, 3, 1.0f, 1.0f},
      {Image::FillMethod::Radial360, 0, 0.0f, 0.0f},
  };
  Step();
  const float full = 200 * 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.method)) + " origin " + std::to_string(c.origin) + " amount " +
                 std::to_string(c.amount));
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->SetFillAmount(c.amount);
    // A new mesh for each case, so no vertices from the previous one are counted in the area.
    UIMesh m;
    img->PopulateMesh(m);
    if (c.coveredShare >= 0) {
      // The tolerance is one square pixel out of 20000.
      EXPECT_NEAR(MeshArea(m), full * c.coveredShare, 1.0f);
    } else {
      EXPECT_GT(MeshArea(m), 0.05f * full);
      EXPECT_LT(MeshArea(m), 0.95f * full);
    }
    // A partly filled image must cut the picture along with the shape, so the texture coordinates
    // have to stay within 0 to 1 for each vertex that is left.
    for (auto& v : m.vertices) {
      EXPECT_GE(v.uv.x, -1e-4f);
      EXPECT_LE(v.uv.x, 1 + 1e-4f);
      EXPECT_GE(v.uv.y, -1e-4f);
      EXPECT_LE(v.uv.y, 1 + 1e-4f);
    }
  }
  // Amounts above 1 are cut to 1 when they are set, so the value read back is the clamped one.
  img->SetFillAmount(3);
  EXPECT_EQ(img->fillAmount(), 1.0f);

  // Horizontal from the right keeps the right edge.
  img->fillMethod = Image::FillMethod::Horizontal;
  img->fillOrigin = 1;
  // A quarter of 200 is 50, so the mesh must reach from the right edge to 50 units left of it.
  // Area alone could not tell this from a fill that starts at the left.
  img->SetFillAmount(0.25f);
  UIMesh m;
  img->PopulateMesh(m);
  float minX = 1e9f, maxX = -1e9f;
  for (auto& v : m.vertices) {
    minX = std::min(minX, v.position.x);
    maxX = std::max(maxX, v.position.x);
  }
  Rect r = img->rectTransform()->screenRect();
  EXPECT_NEAR(maxX, r.xMax(), 1e-3f);
  EXPECT_NEAR(minX, r.xMax() - 50, 1e-3f);
}

TEST_F(UITest, DrawListFollowsCanvasOrderHierarchyAndGroupAlpha) {
  Canvas* front = ui::CreateCanvas("Front", 1);
  Box("frontImage", {10, 10}, {}, front->transform());
  GameObject* faded = ui::CreateUIObject("faded", root);
  faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Image* inFaded = Box("inFaded", {10, 10}, {}, faded->transform());
  // Its own alpha of 0.8 and the group's 0.5 multiply to 0.4. The group must affect alpha alone,
  // so red stays at 1.
  inFaded->color = Color(1, 0, 0, 0.8f);
  Box("last", {10, 10}, {});
  std::vector<EventSystem::DrawItem> items;
  EventSystem::Of(world).CollectDrawList(items);
  std::vector<std::string> names;
  for (auto& i : items) names.push_back(i.graphic->gameObject()->name);
  // The list runs from back to front, the reverse of hit results. The front canvas was made before
  // the other images and still comes last because of its sorting order, and the group object is
  // missing since it has no graphic.
  EXPECT_EQ(names, (std::vector<std::string>{"inFaded", "last", "frontImage"}));
  EXPECT_NEAR(inFaded->renderColor().a, 0.4f, 1e-5f);
  EXPECT_EQ(inFaded->renderColor().r, 1.0f);
}

TEST_F(UITest, TapHelperRefusesCoveredTargets) {
  Button* b = ui::CreateButton("b", root, {200, 100});
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  Step();
  EXPECT_TRUE(ui::TapObject(world, b->gameObject()));
  Step(2);
  EXPECT_EQ(clicks, 1);
  // A later sibling that is larger than the button hides it completely. The helper is asked
  // straight away, without a Step, so it must see the new image at once.
  Box("cover", {400, 400}, {});
  EXPECT_FALSE(ui::CanTap(world, b->gameObject()));
  EXPECT_FALSE(ui::TapObject(world, b->gameObject()));
  // The refused tap must not have sent a touch either, so two more frames leave the click count
  // where it was.
  Step(2);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
