// The render layer without a GPU: camera maths, virtual camera blends,
// material sharing, what reaches the backend, effects and mesh building.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/app/app_loop.h"
#include "engine/render/render.h"
#include "engine/render/still_pose.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_pass.h"
#include "engine/resources/sprite.h"
#include "engine/ui/ui.h"

using namespace cf;

namespace {

// The tolerance applies to each axis on its own, not to the distance between the points, and a
// tolerance of 0 asks for equal values. Callers inside loops pass `what`, because the line of a
// failed check does not say which round it came from.
void ExpectNear(Vector3 a, Vector3 b, float tol, const std::string& what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// GameObject::Create takes no world, so the helpers count on this fixture's world being the one in
// effect. A test places its objects, calls Step and then reads what the backend recorded. Nothing
// is submitted before the first Step.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some tests resize the screen, so the size is set anew before each one. The expected pixel
    // values assume 1000 x 2000: centre (500, 1000), aspect 0.5.
    Screen::SetSize(1000, 2000);
    backend = std::make_shared<NullRenderBackend>();
    // Must be on before the first Step, since the tests read lastFrame() once the tick is over.
    backend->keepLastFrame = true;
    world.Module<RenderModule>().SetBackend(backend);
  }
  void Step(int n = 1) {
    // The timed tests count in these steps: Step(30) is half a second and Step(60) a whole one.
    for (int i = 0; i < n; ++i) world.Tick(1.0f / 60.0f);
  }

  // With the default tag Camera::main() can find the camera. Pass another tag for a camera that
  // should draw without being a candidate for main.
  Camera* MakeCamera(Vector3 pos, Quaternion rot = Quaternion::identity(), std::string tag = "MainCamera") {
    GameObject* go = GameObject::Create("Camera");
    go->tag = std::move(tag);
    go->transform()->SetPositionAndRotation(pos, rot);
    return go->AddComponent<Camera>();
  }
  // Cubes made without a material all hold the same `shared` pointer, so an edit to that material
  // shows on each of them until a renderer asks for its own copy through material().
  MeshRenderer* MakeCube(Vector3 pos, std::shared_ptr<Material> m = nullptr, GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create("Cube");
    // The parent is set before the position, and the position is in world space, so the cube ends
    // up at pos even under a parent that has been moved.
    if (parent) go->transform()->SetParent(parent->transform());
    go->transform()->SetPosition(pos);
    go->AddComponent<MeshFilter>(cube);
    return go->AddComponent<MeshRenderer>(m ? m : shared);
  }

  // The argument is the seed. Being declared first, the world is built before the mesh and the
  // material below and destroyed after them.
  World world{7};
  std::shared_ptr<NullRenderBackend> backend;
  std::shared_ptr<Mesh> cube = MeshBuilder::Box();
  std::shared_ptr<Material> shared = Material::Create(ShaderKind::Lit, Color::white(), "Shared");
};

// ---- Camera --------------------------------------------------------------------

TEST_F(RenderTest, WorldToScreenPointOfPointsInFrontOfTheCamera) {
  Camera* cam = MakeCamera({0, 0, 0});
  cam->fieldOfView = 90.0f;  // tan(45) = 1: the frame edge is where |y| = z
  // The field of view is vertical: at distance z the half height is z and the half width z *
  // aspect. For the last case, z = 5 gives half sizes 2.5 and 5, so x = -1.25 is half way left
  // (500 - 250) and y = 2.5 half way up (1000 + 500).
  const float aspect = 1000.0f / 2000.0f;
  struct Case {
    Vector3 world;
    Vector3 screen;
  } cases[] = {
      {{0, 0, 10}, {500, 1000, 10}},                // straight ahead: the centre, z = distance
      {{0, 10, 10}, {500, 2000, 10}},               // top edge
      {{0, -5, 10}, {500, 500, 10}},                // half way down
      {{10 * aspect, 0, 10}, {1000, 1000, 10}},     // right edge
      {{-2.5f * aspect, 2.5f, 5}, {250, 1500, 5}},  // up and left
  };
  for (const Case& c : cases) ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 1e-2f);

  // A turned and moved camera sees the same through its own axes.
  cam->transform()->SetPositionAndRotation({3, 1, -2}, Quaternion::Euler(0, 90, 0));  // looking along +x
  // From x = 3 to x = 13 is 10 units straight ahead. At that distance the half height is 10, which
  // is why the next point, 10 units higher, lands on the top edge.
  ExpectNear(cam->WorldToScreenPoint({13, 1, -2}), {500, 1000, 10}, 1e-2f);
  ExpectNear(cam->WorldToScreenPoint({13, 11, -2}), {500, 2000, 10}, 1e-2f);
  EXPECT_GT(cam->WorldToScreenPoint({13, 1, -7}).x, 500.0f) << "left-handed: -z world is on the right when facing +x";
}

TEST_F(RenderTest, ScreenPointsAndRaysRoundTrip) {
  Camera* cam = MakeCamera({2, 5, -8}, Quaternion::Euler(30, 20, 0));
  // All four points lie well in front of the camera. A point behind it would have no ray from the
  // near plane that runs forward to it.
  const Vector3 worlds[] = {{0, 0, 0}, {4, 1, 3}, {-3, 2, 10}, {2, 5, 20}};
  for (const Vector3& w : worlds) {
    // s.z carries the distance along the view axis. ScreenToWorldPoint needs it, since x and y
    // alone describe a whole line of world points.
    Vector3 s = cam->WorldToScreenPoint(w);
    ExpectNear(cam->ScreenToWorldPoint(s), w, 1e-3f, "screen round trip");
    Ray r = cam->ScreenPointToRay(s);
    // The ray starts on the near plane and passes through the point.
    EXPECT_NEAR(cam->WorldToScreenPoint(r.origin).z, cam->nearClipPlane, 1e-3f);
    Vector3 toPoint = w - r.origin;
    ExpectNear(r.direction, toPoint.normalized(), 1e-4f, "ray direction");
  }
  // The same camera changes projection in place, so this also shows that nothing computed for the
  // perspective view is used again.
  cam->orthographic = true;
  cam->orthographicSize = 4;
  for (const Vector3& w : worlds) ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(w)), w, 1e-3f, "ortho");
  // The corner pixel is the telling one: a perspective ray there would lean away from the forward
  // axis, while an orthographic ray has to match it.
  Ray r = cam->ScreenPointToRay({0, 0, 0});
  ExpectNear(r.direction, cam->transform()->forward(), 1e-5f, "orthographic rays are parallel");
}

TEST_F(RenderTest, ViewportPointsAndPixelSizeFollowTheScreen) {
  Camera* cam = MakeCamera({0, 0, 0});
  EXPECT_EQ(cam->pixelWidth(), 1000);
  EXPECT_EQ(cam->scaledPixelHeight(), 2000);
  // Viewport values are pixels divided by the size, 250 / 1000 and 1500 / 2000, and z passes
  // through unchanged.
  ExpectNear(cam->ScreenToViewportPoint({250, 1500, 1}), {0.25f, 0.75f, 1}, 1e-6f);
  Screen::SetSize(450, 975);
  EXPECT_EQ(cam->pixelWidth(), 450);
  ExpectNear(cam->WorldToViewportPoint({0, 0, 3}), {0.5f, 0.5f, 3}, 1e-5f);
  // The rectangle is a fraction of the screen. The right half of 450 pixels is 225 wide and starts
  // at x = 225, so its centre is 225 + 112.5 = 337.5. The full height of 975 gives 487.5.
  cam->rect = {0.5f, 0, 0.5f, 1};
  EXPECT_EQ(cam->pixelWidth(), 225);
  ExpectNear(cam->WorldToScreenPoint({0, 0, 3}), {337.5f, 487.5f, 3}, 1e-3f);
}

// The batch form keeps its matrices while the camera stands still; after every kind of
// change it must answer what the one-point form (made afresh) answers, to the bit.
TEST_F(RenderTest, BatchedScreenPointsFollowEveryKindOfCameraChange) {
  // Both parents start out alike. The case that swaps one for the other moves them so that their
  // poses differ while the camera's stamp stays the same.
  GameObject* rig = GameObject::Create("rig");
  GameObject* other = GameObject::Create("other");
  Camera* cam = MakeCamera({0, 2, -10}, Quaternion::Euler({10, 5, 0}));
  const Vector3 points[3] = {{0, 0, 0}, {3, 1, 4}, {-2, 5, 8}};
  // Parents whose stamps would keep the camera's sum through a re-parent.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"moved",
       [&] {
         cam->transform()->SetPosition({1, 3, -9});
       }},
      {"turned",
       [&] {
         cam->transform()->SetRotation(Quaternion::Euler({20, -15, 0}));
       }},
      {"under a rig", [&] { cam->transform()->SetParent(rig->transform()); }},
      {"rig moved",
       [&] {
         rig->transform()->SetPosition({4, 0, 2});
       }},
      {"rig turned",
       [&] {
         rig->transform()->SetRotation(Quaternion::Euler({0, 30, 0}));
       }},
      {"re-parented, same stamp sum",
       [&] {
         // Writing the same local position back changes nothing but the stamp. The loop runs until
         // the rig's stamp is exactly 0x10000 ahead of the other's. Swapping parents then takes
         // 0x10000 out of the camera's sum, and the re-parent itself puts that amount back, as the
         // last check of this case confirms.
         while (rig->transform()->changeStamp() != other->transform()->changeStamp() + 0x10000)
           rig->transform()->SetLocalPosition(rig->transform()->localPosition());
         // Each parent gets one more write, so the gap stays at 0x10000 while the poses come to
         // differ. With equal poses a stale matrix would still give the right answer.
         other->transform()->SetPosition({-6, 1, 0});
         rig->transform()->SetLocalPosition(rig->transform()->localPosition());
         Vector3 warm[3];
         // Fills the kept matrices for the pose under the rig. Without this call they would be
         // older than the stamp read next, and the case would prove nothing about equal stamps.
         cam->WorldToScreenPoints(points, warm, 3);
         const std::uint32_t before = cam->transform()->changeStamp();
         cam->transform()->SetParent(other->transform(), false);
         EXPECT_EQ(cam->transform()->changeStamp(), before) << "the fixture must keep the sum";
       }},
      {"field of view", [&] { cam->fieldOfView = 35; }},
      {"clip planes",
       [&] {
         cam->nearClipPlane = 1.5f;
         cam->farClipPlane = 80;
       }},
      {"viewport rectangle",
       [&] {
         cam->rect = {0.25f, 0, 0.5f, 1};
       }},
      {"screen resized", [] { Screen::SetSize(640, 1400); }},
      {"orthographic", [&] { cam->orthographic = true; }},
      {"orthographic size", [&] { cam->orthographicSize = 9; }},
  };
  // The changes pile up, so their order matters: the rig has to hold the camera before moving the
  // rig can count, and the orthographic size has an effect only once the projection is
  // orthographic.
  for (const auto& [what, change] : changes) {
    Vector3 kept[3];
    cam->WorldToScreenPoints(points, kept, 3);  // the matrices before, kept
    change();
    Rect pixels;
    // The last argument is optional and receives the pixel rectangle that goes with the points. It
    // is compared exactly too, so the rectangle may not lag behind the matrices.
    cam->WorldToScreenPoints(points, kept, 3, &pixels);
    const Rect freshPixels = cam->pixelRect();
    EXPECT_TRUE(pixels.x == freshPixels.x && pixels.y == freshPixels.y && pixels.width == freshPixels.width &&
                pixels.height == freshPixels.height)
        << what << ": the pixel rectangle";
    for (int i = 0; i < 3; ++i) {
      // The one-point form is the reference. It is called after the batch form, so it cannot
      // freshen anything for the batch beforehand.
      const Vector3 fresh = cam->WorldToScreenPoint(points[i]);
      EXPECT_EQ(kept[i].x, fresh.x) << what << " " << i;
      EXPECT_EQ(kept[i].y, fresh.y) << what << " " << i;
      EXPECT_EQ(kept[i].z, fresh.z) << what << " " << i;
    }
  }
}

TEST_F(RenderTest, MainCameraIsTheFirstEnabledTaggedOne) {
  // Made first on purpose: if creation order alone decided, this camera would be picked as main.
  Camera* untagged = MakeCamera({0, 0, 0}, Quaternion::identity(), "Untagged");
  Camera* a = MakeCamera({0, 0, 0});
  Camera* b = MakeCamera({0, 0, 0});
  (void)untagged;
  EXPECT_EQ(Camera::main(), a);
  a->SetEnabled(false);
  EXPECT_EQ(Camera::main(), b);
  // Switching off the whole object must count just like disabling the component. With `a` disabled
  // as well, no tagged camera is left and main() returns null.
  b->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  a->SetEnabled(true);
  EXPECT_EQ(Camera::main(), a);
  // The untagged camera and `a`. The one on the inactive object is not listed.
  EXPECT_EQ(Camera::allCameras().size(), 2u);
}

// ---- Virtual cameras -----------------------------------------------------------

class VirtualCameraTest : public RenderTest {
 protected:
  // The base SetUp has to run first, because it sets the screen size and installs the backend in
  // the world that MakeCamera then fills. The brain sits on the camera's own object, and that is
  // the object it moves.
  void SetUp() override {
    RenderTest::SetUp();
    cam = MakeCamera({0, 0, 0});
    brain = cam->gameObject()->AddComponent<CameraBrain>();
    // With a 1 s blend, progress is the number of steps divided by 60, which the step counts in
    // these tests rely on.
    brain->defaultBlendTime = 1.0f;
  }
  VirtualCamera* MakeVcam(Vector3 pos, int priority, Vector3 lookAtPoint) {
    GameObject* go = GameObject::Create("VCam");
    go->transform()->SetPosition(pos);
    // Aiming comes after placing, since the direction to the point depends on where the object
    // stands.
    go->transform()->LookAt(lookAtPoint);
    auto* v = go->AddComponent<VirtualCamera>();
    // In these modes the virtual camera offers its own object's pose as it is, so a test can
    // compare the real camera directly with the values passed in here.
    v->body = VirtualCamera::Body::Transform;
    v->aim = VirtualCamera::Aim::Transform;
    v->priority = priority;
    return v;
  }
  Vector3 CamPos() const { return cam->transform()->position(); }
  Camera* cam = nullptr;
  CameraBrain* brain = nullptr;
};

TEST_F(VirtualCameraTest, FirstLiveCameraCutsThenActivationBlendsEaseInOut) {
  VirtualCamera* low = MakeVcam({0, 10, -10}, 10, {0, 0, 0});
  Step();
  ExpectNear(CamPos(), {0, 10, -10}, 1e-4f, "the first camera is a cut");
  EXPECT_FALSE(brain->IsBlending());

  // Created only after the first Step, so the brain already has a live camera to blend from. Had
  // both existed from the start, the higher priority would have been a plain cut.
  VirtualCamera* high = MakeVcam({20, 10, -10}, 20, {20, 0, 0});
  Step(30);  // half of the 1 s blend
  EXPECT_EQ(brain->ActiveVirtualCamera(), high);
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_NEAR(brain->blendProgress(), 0.5f, 1e-3f);
  ExpectNear(CamPos(), {10, 10, -10}, 1e-2f, "ease in-out is at the middle half way");
  // A straight blend would be at 0.6 * 20 = 12 here, so a value above 12.1 shows that the curve is
  // applied.
  Step(6);  // 0.6 s: ease in-out is past the straight line
  EXPECT_GT(CamPos().x, 12.0f + 0.1f);
  // 66 steps in all, 1.1 s, which is past the end of the 1 s blend.
  Step(30);
  EXPECT_FALSE(brain->IsBlending());
  ExpectNear(CamPos(), {20, 10, -10}, 1e-4f);
  ExpectNear(cam->transform()->forward(), high->transform()->forward(), 1e-4f);

  // Switching the winner off blends back to the other one.
  high->gameObject()->SetActive(false);
  // A quarter of the way back. The bounds are wide because the point is only that the camera is
  // between the two places, not cut to either.
  Step(15);
  EXPECT_EQ(brain->ActiveVirtualCamera(), low);
  EXPECT_GT(CamPos().x, 0.5f);
  EXPECT_LT(CamPos().x, 19.5f);
  Step(60);
  ExpectNear(CamPos(), {0, 10, -10}, 1e-4f);
}

// The brain leaves a camera that stands still untouched, so its stamp (and
// the matrices kept against it) stay; any move still reaches the camera.
TEST_F(VirtualCameraTest, AStillCameraKeepsItsStamp) {
  GameObject* rig = GameObject::Create("Rig");
  VirtualCamera* v = MakeVcam({0, 10, -10}, 10, {0, 0, 0});
  // The first step places the camera and the second gives the pose time to settle before the stamp
  // is taken.
  Step(2);
  const std::uint32_t still = cam->transform()->changeStamp();
  Step(3);
  EXPECT_EQ(cam->transform()->changeStamp(), still) << "nothing moved";
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The cases build on one another: "the rig moved" means something only because the case before
  // it put the camera under that rig.
  const Case cases[] = {
      {"the virtual camera moved",
       [&] {
         v->transform()->SetPosition({1, 10, -10});
       }},
      {"the virtual camera turned", [&] { v->transform()->SetRotation(Quaternion::Euler(40, 5, 0)); }},
      {"the camera put under a turned rig",
       [&] {
         // Parenting to a turned and moved rig means the local pose needed for the same world pose
         // is no longer the virtual camera's own, so comparing local values would not do.
         rig->transform()->SetPositionAndRotation({3, 1, 2}, Quaternion::Euler(0, 30, 0));
         cam->transform()->SetParent(rig->transform());
       }},
      {"the rig moved",
       [&] {
         rig->transform()->SetPosition({4, 1, 2});
       }},
      {"someone else moved the camera",
       [&] {
         cam->transform()->SetPosition({9, 9, 9});
       }},
  };
  for (const Case& c : cases) {
    c.change();
    Step();
    // The camera must end at the virtual camera's world pose even when only the camera or its
    // parent was touched. A shortcut that watched the virtual camera alone would fail the last
    // three cases.
    ExpectNear(CamPos(), v->transform()->position(), 1e-4f, c.what);
    const Quaternion q = cam->transform()->rotation(), want = v->transform()->rotation();
    EXPECT_NEAR(Quaternion::Angle(q, want), 0.0f, 1e-2f) << c.what;
    // The stamp is read after the one step that corrects the pose. The two steps that follow must
    // not write again.
    const std::uint32_t after = cam->transform()->changeStamp();
    Step(2);
    EXPECT_EQ(cam->transform()->changeStamp(), after) << c.what << ": still again";
  }
}

TEST_F(VirtualCameraTest, PriorityThenMostRecentlyEnabledWins) {
  VirtualCamera* a = MakeVcam({0, 1, 0}, 10, {0, 0, 10});
  VirtualCamera* b = MakeVcam({5, 1, 0}, 10, {5, 0, 10});
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), b) << "equal priority: the later one";
  // No step runs between off and on, so the new order has to come from the act of enabling and not
  // from the brain seeing the camera gone for a frame.
  a->SetEnabled(false);
  a->SetEnabled(true);
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), a) << "re-enabling makes it the most recent";
  // Priority is a plain field written while the camera is running, so the brain has to read it
  // anew on each step and cannot rely on being told of the change.
  b->priority = 11;
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), b);
  EXPECT_TRUE(b->isLive());
  // isLive follows the brain's choice and not what is still visible: one step into a 1 s blend,
  // the camera being left no longer counts as live.
  EXPECT_FALSE(a->isLive());
}

TEST_F(VirtualCameraTest, CameraUnderADeactivatedParentStopsDriving) {
  MakeVcam({0, 10, -10}, 10, {0, 0, 0});
  GameObject* zone = GameObject::Create("Zone");
  VirtualCamera* arena = MakeVcam({30, 5, 0}, 50, {30, 0, 10});
  arena->transform()->SetParent(zone->transform());
  // Two seconds, long enough for any 1 s blend to have finished before the position is compared.
  Step(120);
  ExpectNear(CamPos(), {30, 5, 0}, 1e-4f);
  // The virtual camera's own object stays switched on and only its parent goes off, so the choice
  // must depend on whether the object is active through its whole chain of parents.
  zone->SetActive(false);
  Step(120);
  ExpectNear(CamPos(), {0, 10, -10}, 1e-4f);
}

TEST_F(VirtualCameraTest, PortraitFollowRigStaysBehindAndAboveTheTarget) {
  GameObject* avatar = GameObject::Create("Avatar");
  auto* v = GameObject::Create("Rig")->AddComponent<VirtualCamera>();
  // The numbers are the distance behind, the height above and the height looked at. For a target
  // at the origin this gives (0, 9, -7), and for one at (4, 0, 12) it gives (4, 9, 5).
  v->SetPortraitFollow(avatar->transform(), 7, 9, 1);
  Step();
  ExpectNear(CamPos(), {0, 9, -7}, 1e-4f);
  avatar->transform()->SetPosition({4, 0, 12});
  avatar->transform()->SetEulerAngles({0, 135, 0});  // turning the avatar does not swing the camera
  Step();
  ExpectNear(CamPos(), {4, 9, 5}, 1e-4f);
  ExpectNear(v->transform()->position(), {4, 9, 5}, 1e-4f, "the rig's own object moves with it");
  ExpectNear(avatar->transform()->position(), {4, 0, 12}, 0);
  // From (4, 9, 5) towards (4, 1, 12) the direction is (0, -8, 7) divided by 10.63, about (0,
  // -0.75, 0.66), which meets the three checks below.
  Vector3 f = cam->transform()->forward();
  EXPECT_GT(f.z, 0.5f) << "screen up stays world forward";
  EXPECT_LT(f.y, -0.5f) << "looking down at the avatar";
  EXPECT_NEAR(f.x, 0.0f, 1e-4f);
  // The point looked at, one unit above the avatar's feet, has to appear in the middle of the 1000
  // x 2000 screen.
  Vector3 s = cam->WorldToScreenPoint({4, 1, 12});
  EXPECT_NEAR(s.x, 500.0f, 0.5f);
  EXPECT_NEAR(s.y, 1000.0f, 0.5f);
}

// ---- Materials -----------------------------------------------------------------

TEST_F(RenderTest, MaterialInstancesAreCopiesAndSharedEditsReachTheRest) {
  MeshRenderer* a = MakeCube({0, 0, 0});
  MeshRenderer* b = MakeCube({1, 0, 0});
  EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());
  ASSERT_TRUE(shared->HasProperty("_Color"));
  EXPECT_FALSE(shared->HasProperty("_NoSuchColor"));

  // material() has a side effect: the first call puts a private copy in the renderer's slot. Code
  // that only wants to read should use sharedMaterial(), or the renderer stops following later
  // edits to the shared material.
  std::shared_ptr<Material> mine = a->material();
  EXPECT_NE(mine, shared);
  EXPECT_EQ(a->material(), mine) << "the copy is made once";
  EXPECT_EQ(a->sharedMaterial(), mine) << "the copy is now what the renderer uses";
  // Written through the property name and read back further down through color(), so both have to
  // reach the same stored value.
  mine->SetColor("_Color", Color::red());
  EXPECT_EQ(a->material()->GetColor("_Color"), Color::red());
  EXPECT_EQ(shared->color(), Color::white());
  EXPECT_EQ(b->sharedMaterial()->color(), Color::white());

  shared->SetColor(Color::blue());
  EXPECT_EQ(b->sharedMaterial()->color(), Color::blue());
  EXPECT_EQ(a->material()->color(), Color::red()) << "an instance no longer follows the shared material";

  // materials() copies every slot; assigning back keeps them.
  b->SetSharedMaterials({shared, shared});
  auto mats = b->materials();
  ASSERT_EQ(mats.size(), 2u);
  EXPECT_NE(mats[0], mats[1]);
  mats[1]->SetColor(Color::green());
  b->SetMaterials(mats);
  EXPECT_EQ(b->sharedMaterials()[1]->color(), Color::green());
  // Slot 0 is blue because its copy was taken after the shared material had turned blue.
  EXPECT_EQ(b->sharedMaterials()[0]->color(), Color::blue());
}

TEST_F(RenderTest, DrawItemsCarryTheMaterialColourOfTheirRenderer) {
  MakeCamera({0, 0, -10});
  MeshRenderer* a = MakeCube({-1, 0, 0});
  MakeCube({1, 0, 0});
  // Only this renderer gets its own material. The other cube keeps `shared`, so a colour taken
  // from the wrong renderer would show up in the loop below.
  a->material()->SetColor(Color::red());
  Step();
  // at(0) throws when no view was submitted, so a missing camera fails the test instead of reading
  // past the end.
  const RenderView& v = backend->lastFrame().views.at(0);
  ASSERT_EQ(v.opaque.size(), 2u);
  // The draw order of opaque items is not assumed: each item is matched to its renderer through
  // `source`.
  for (const DrawItem& d : v.opaque) EXPECT_EQ(d.color, d.source == a ? Color::red() : Color::white());
}

// ---- Render queue --------------------------------------------------------------

TEST_F(RenderTest, EveryVisibleRendererIsOneDrawAndHiddenOnesAreNot) {
  MakeCamera({0, 0, -20});
  std::vector<MeshRenderer*> rs;
  // A grid of 4 by 3 around the origin, small enough to be wholly in view from 20 units away.
  for (int i = 0; i < 12; ++i)
    rs.push_back(MakeCube({static_cast<float>(i % 4) - 1.5f, static_cast<float>(i / 4) - 1, 0}));
  Step();
  EXPECT_EQ(backend->frames(), 1u);
  EXPECT_EQ(backend->lastMeshDraws(), 12u);
  for (MeshRenderer* r : rs) EXPECT_TRUE(r->isVisible());

  GameObject* parent = GameObject::Create("Parent");
  // A thirteenth renderer that should never be drawn, because its parent is switched off before
  // the next step. Its own object stays active.
  MakeCube({0, 0, 0}, nullptr, parent);
  rs[0]->gameObject()->SetActive(false);         // inactive object
  rs[1]->SetEnabled(false);                      // disabled renderer
  parent->SetActive(false);                      // inactive parent
  rs[2]->transform()->SetPosition({0, 0, -40});  // behind the camera
  rs[3]->gameObject()->layer = 5;
  // Clears bit 5 and keeps the rest, so the cube moved to layer 5 is the only one the mask hides.
  Camera::main()->cullingMask = ~(1u << 5);  // a layer the camera skips
  Step();
  // Of the 13 renderers, five are out for five different reasons: inactive, disabled, under an
  // inactive parent, behind the camera and on a masked layer. A wrong count points to one of those
  // rules.
  EXPECT_EQ(backend->lastMeshDraws(), 8u);
  EXPECT_FALSE(rs[2]->isVisible());

  Destroy(rs[4]->gameObject());
  // Two steps, so the object is gone from the second frame at whichever point of the first one the
  // destruction takes effect.
  Step();
  Step();
  EXPECT_EQ(backend->lastMeshDraws(), 7u) << "a destroyed object leaves the queue";
  EXPECT_EQ(backend->frames(), 4u) << "one submission per frame";
}

TEST_F(RenderTest, AMeshWithItsCpuCopyReleasedStillDrawsItsWholeRange) {
  MakeCamera({0, 0, -20});
  MakeCube({0, 0, 0});
  // Read before the release, because afterwards the arrays they could be counted from are empty.
  const int vertices = cube->vertexCount(), triangles = cube->triangleCount();
  const Bounds bounds = cube->bounds();
  const std::uint32_t version = cube->version();
  ASSERT_GT(triangles, 0);
  ASSERT_GT(cube->cpuBytes(), 0u);
  // The arrays go, but the counts, the bounds and the version have to survive: culling needs the
  // bounds, the draw range needs the counts, and a new version would tell the backend to upload
  // arrays that no longer exist.
  cube->ReleaseCpuData();
  EXPECT_TRUE(cube->vertices().empty());
  EXPECT_TRUE(cube->triangles().empty());
  EXPECT_EQ(cube->cpuBytes(), 0u);
  EXPECT_EQ(cube->vertexCount(), vertices);
  EXPECT_EQ(cube->triangleCount(), triangles);
  EXPECT_EQ(cube->bounds().center, bounds.center);
  EXPECT_EQ(cube->version(), version) << "the GPU copy stays valid";
  EXPECT_FALSE(cube->IsValid()) << "nothing left to build from";
  Step();
  ASSERT_EQ(backend->lastMeshDraws(), 1u);
  // Three indices per triangle. The range cannot come from the size of the index array, which is
  // empty by now.
  EXPECT_EQ(backend->lastFrame().views.at(0).opaque.at(0).range.indexCount, static_cast<std::uint32_t>(triangles * 3));
  // New geometry makes the mesh whole again.
  cube->SetTriangles({0, 1, 2});
  // The triangles are set first, so for a moment the mesh has indices and no vertices. Validity is
  // asked only once both are in place.
  cube->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_FALSE(cube->cpuDataReleased());
  EXPECT_TRUE(cube->IsValid());
  EXPECT_EQ(cube->triangleCount(), 1);
}

TEST_F(RenderTest, QueueOrderOpaqueThenTransparentFarToNear) {
  MakeCamera({0, 0, -10});
  auto glass = Material::Create(ShaderKind::Transparent, {1, 1, 1, 0.5f}, "Glass");
  // Created in the order near, far, middle, at 10, 18 and 14 units from the camera, so neither
  // creation order nor its reverse would pass for far to near.
  MeshRenderer* nearGlass = MakeCube({0, 0, 0}, glass);
  MeshRenderer* farGlass = MakeCube({0, 0, 8}, glass);
  MeshRenderer* midGlass = MakeCube({0, 0, 4}, glass);
  MakeCube({0, 2, 0});
  Step();
  const RenderView& v = backend->lastFrame().views.at(0);
  ASSERT_EQ(v.opaque.size(), 1u);
  ASSERT_EQ(v.transparent.size(), 3u);
  EXPECT_EQ(v.transparent[0].source, farGlass);
  EXPECT_EQ(v.transparent[1].source, midGlass);
  EXPECT_EQ(v.transparent[2].source, nearGlass);
  EXPECT_EQ(v.transparent[0].queue, RenderQueue::Transparent);

  // The default order evidently ranks above -1: the nearest pane moves from last to first, and the
  // remaining two keep their order by distance.
  nearGlass->sortingOrder = -1;  // within its queue, sorting order beats distance
  Step();
  // Fetched again after the step, since the earlier reference belongs to the frame before.
  const RenderView& v2 = backend->lastFrame().views.at(0);
  EXPECT_EQ(v2.transparent[0].source, nearGlass);
  EXPECT_EQ(v2.transparent[1].source, farGlass);
}

TEST_F(RenderTest, CamerasDrawInDepthOrderAndWithoutCamerasNothingIsDrawn) {
  MakeCube({0, 0, 0});
  Step();
  // A frame is submitted even without a camera. It just holds no views, so a backend must cope
  // with an empty list.
  EXPECT_TRUE(backend->lastFrame().views.empty());
  EXPECT_EQ(backend->lastDrawCalls(), 0u);
  // The camera that draws last is created first and is also the tagged one, so neither creation
  // order nor being main can explain the expected order.
  Camera* front = MakeCamera({0, 0, -10});
  front->depth = 5;
  Camera* back = MakeCamera({0, 0, -12}, Quaternion::identity(), "Untagged");
  back->depth = -1;
  Step();
  ASSERT_EQ(backend->lastFrame().views.size(), 2u);
  EXPECT_EQ(backend->lastFrame().views[0].camera, back);
  EXPECT_EQ(backend->lastFrame().views[1].camera, front);
  // One cube seen by two cameras counts as two mesh draws.
  EXPECT_EQ(backend->lastMeshDraws(), 2u);
}

TEST_F(RenderTest, BlobShadowsComeFromCastersAndShadowComponents) {
  MakeCamera({0, 5, -10}, Quaternion::Euler(20, 0, 0));
  MeshRenderer* caster = MakeCube({0, 0.5f, 0});
  caster->castShadows = true;
  GameObject* flyer = GameObject::Create("Flyer");
  flyer->transform()->SetPosition({2, 1, 0});
  auto* blob = flyer->AddComponent<BlobShadow>();
  blob->radius = 0.6f;
  // Stands in for the terrain: the ground is at 0 everywhere. The cube and the flyer hang at 0.5
  // and 1, yet their discs have to lie at 0.02, just above the ground.
  RenderSettings::Get().groundHeight = [](Vector3) { return 0.0f; };
  Step();
  const RenderView& v = backend->lastFrame().views.at(0);
  ASSERT_EQ(v.shadows.size(), 1u) << "all discs of a view in one batch";
  // Six indices, or two triangles, per disc: one for the cube that casts shadows and one for the
  // component on the flyer.
  EXPECT_EQ(v.shadows[0].indices.size(), 12u) << "two discs";
  for (const DynamicVertex& dv : v.shadows[0].vertices) EXPECT_NEAR(dv.position.y, 0.02f, 1e-4f) << "on the ground";
  // With both sources off the view must hold no shadow batch at all, not a batch with nothing in
  // it.
  blob->SetEnabled(false);
  caster->castShadows = false;
  Step();
  EXPECT_TRUE(backend->lastFrame().views.at(0).shadows.empty());
}

TEST_F(RenderTest, BillboardFacesTheMainCamera) {
  MakeCamera({0, 3, -10}, Quaternion::Euler(15, 0, 0));
  GameObject* go = GameObject::Create("Bar");
  go->transform()->SetPosition({2, 1, 0});
  auto* bb = go->AddComponent<Billboard>();
  Step();
  // By default a billboard takes over the camera's view direction, so its own place does not
  // matter. The FaceCamera mode below does depend on it.
  ExpectNear(go->transform()->forward(), Camera::main()->transform()->forward(), 1e-4f);
  bb->mode = Billboard::Mode::FaceCamera;
  bb->lockUpAxis = true;
  Step();
  Vector3 f = go->transform()->forward();
  EXPECT_NEAR(f.y, 0.0f, 1e-5f);
  // From the camera at (0, 3, -10) to the bar at (2, 1, 0) is (2, -2, 10). Locking the up axis
  // drops the y part, which leaves (2, 0, 10).
  ExpectNear(f, Vector3{2, 0, 10}.normalized(), 1e-4f);
}

// The setters that skip a pose already held must set what Transform's own
// setters set, to the bit, under every kind of parent chain, and leave the
// stamp alone only when the pose is held already.
TEST_F(RenderTest, StillPoseSettersMatchTheTransformsOwn) {
  // Each kind adds one difficulty: 0 has no parent, 1 a moved one, 2 also turns it, 3 also scales
  // it unevenly, and 4 puts a second turned parent in between. World and local poses drift further
  // apart with each.
  auto parentOf = [](int kind) -> Transform* {
    if (kind == 0) return nullptr;
    Transform* root = GameObject::Create("Root")->transform();
    root->SetPosition({3, -1, 7});
    if (kind >= 2) root->SetRotation(Quaternion::Euler(10, 70, -5));
    if (kind >= 3) root->SetLocalScale({2, 0.5f, 3});
    if (kind < 4) return root;
    Transform* mid = GameObject::Create("Mid")->transform();
    mid->SetParent(root, false);
    mid->SetLocalPosition({0.25f, 4, -2});
    mid->SetLocalRotation(Quaternion::Euler(-30, 12, 45));
    return mid;
  };
  const struct {
    Vector3 position;
    Quaternion rotation;
  } poses[] = {{{0, 0, 0}, Quaternion::identity()},
               {{1.5f, 2, -3}, Quaternion::Euler(20, -40, 5)},
               {{-7, 0.1f, 9}, Quaternion(0.3f, 0.1f, -0.2f, 0.9f)}};  // not of unit length
  // Compares bytes and not values, so 0 and -0 count as different and the smallest rounding
  // difference shows. This works only for types without padding, such as these rows of floats.
  auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (int kind = 0; kind < 5; ++kind) {
    Transform* parent = parentOf(kind);
    Transform* own = GameObject::Create("Own")->transform();
    Transform* kept = GameObject::Create("Kept")->transform();
    own->SetParent(parent, false);
    kept->SetParent(parent, false);
    for (const auto& pose : poses) {
      own->SetPositionAndRotation(pose.position, pose.rotation);
      // The stamp is not checked on this first call: a new object may already hold the first pose,
      // the origin without a turn, and then leaving it alone is right.
      SetPoseUnlessThere(kept, pose.position, pose.rotation);
      EXPECT_TRUE(same(kept->localPosition(), own->localPosition())) << kind;
      EXPECT_TRUE(same(kept->localRotation(), own->localRotation())) << kind;
      std::uint32_t stamp = kept->changeStamp();
      SetPoseUnlessThere(kept, pose.position, pose.rotation);
      EXPECT_EQ(kept->changeStamp(), stamp) << kind << ": the pose held already";

      // Built to differ from the pose's own rotation, so the setter has to write. For the second
      // pose it is Euler(13.5, 33, -12) against Euler(20, -40, 5).
      const Quaternion turn = Quaternion::Euler(pose.position.x * 9, 33, pose.position.z * 4);
      own->SetRotation(turn);
      SetRotationUnlessThere(kept, turn);
      EXPECT_TRUE(same(kept->localRotation(), own->localRotation())) << kind;
      EXPECT_NE(kept->changeStamp(), stamp) << kind << ": a new rotation is set";
      stamp = kept->changeStamp();
      SetRotationUnlessThere(kept, turn);
      EXPECT_EQ(kept->changeStamp(), stamp) << kind << ": the rotation held already";

      own->SetPositionAndRotation(pose.position, pose.rotation);  // the same place, turned back
      // The position is already right here. A shortcut that looked at the position alone would
      // leave the other turn in place.
      SetPoseUnlessThere(kept, pose.position, pose.rotation);
      EXPECT_TRUE(same(kept->localRotation(), own->localRotation())) << kind << ": turned back in place";
    }
  }
}

// A billboard keeps its turn while the camera's pose, its own transforms and
// its settings stand still, and reuses the view's turn while only its place
// changes. After every kind of change it must hold what a fresh one sets.
TEST_F(RenderTest, KeptBillboardTurnsMatchAFreshOneAfterEveryKindOfChange) {
  Camera* cam = MakeCamera({0, 3, -10}, Quaternion::Euler(15, 0, 0));
  GameObject* holder = GameObject::Create("Holder");
  GameObject* other = GameObject::Create("Other");
  holder->transform()->SetPosition({2, 1, 0});
  GameObject* go = GameObject::Create("Bar");
  // The bar hangs under a holder so that its world pose can change without a write to its own
  // transform. That is the case a check of the bar alone would miss.
  go->transform()->SetParent(holder->transform(), false);
  go->transform()->SetLocalPosition({0, 1.5f, 0});
  auto* bb = go->AddComponent<Billboard>();
  // Each change applies on top of those before it. The holder is moved once in each mode, because
  // a new place needs a new turn when facing the camera but not when aligned with the view.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"camera moved",
       [&] {
         cam->transform()->SetPosition({-3, 4, -9});
       }},
      {"camera turned", [&] { cam->transform()->SetRotation(Quaternion::Euler(25, 20, 3)); }},
      {"holder moved",
       [&] {
         holder->transform()->SetPosition({5, 0, 2});
       }},
      {"holder turned", [&] { holder->transform()->SetRotation(Quaternion::Euler(0, 80, 0)); }},
      {"bar moved in the holder",
       [&] {
         go->transform()->SetLocalPosition({1, 2, 0});
       }},
      {"bar turned by someone else", [&] { go->transform()->SetRotation(Quaternion::Euler(5, 6, 7)); }},
      {"facing the camera", [&] { bb->mode = Billboard::Mode::FaceCamera; }},
      {"holder moved while facing",
       [&] {
         holder->transform()->SetPosition({-4, 0, 3});
       }},
      {"upright", [&] { bb->lockUpAxis = true; }},
      {"camera turned while upright", [&] { cam->transform()->SetRotation(Quaternion::Euler(35, -10, 0)); }},
      {"aligned with the view again", [&] { bb->mode = Billboard::Mode::AlignWithView; }},
      {"free to tilt again", [&] { bb->lockUpAxis = false; }},
      {"moved to a turned holder",
       [&] {
         other->transform()->SetRotation(Quaternion::Euler(0, -50, 20));
         go->transform()->SetParent(other->transform(), false);
       }},
      {"switched off, turned, on",
       [&] {
         // All three happen between two steps, so the billboard never sees itself disabled during
         // an update. The foreign turn still has to be put right.
         bb->SetEnabled(false);
         go->transform()->SetRotation(Quaternion::Euler(1, 2, 3));
         bb->SetEnabled(true);
       }},
  };
  for (const auto& [what, change] : changes) {
    Step();  // the turn before, kept
    change();
    Step();
    // The twin is new in each round and so has nothing kept. It gets the same parent and local
    // position, which makes the two local rotations directly comparable.
    GameObject* twin = GameObject::Create("Twin");
    twin->transform()->SetParent(go->transform()->parent(), false);
    twin->transform()->SetLocalPosition(go->transform()->localPosition());
    auto* fresh = twin->AddComponent<Billboard>();
    fresh->mode = bb->mode;
    fresh->lockUpAxis = bb->lockUpAxis;
    // Face is called directly with the camera's current pose, so the expected turn does not depend
    // on an update that might itself skip work.
    fresh->Face(cam->transform()->position(), cam->transform()->rotation());
    const Quaternion a = go->transform()->localRotation(), b = twin->transform()->localRotation();
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << what;
    // Removed at once, so that no twin is left in the world for the next round's steps.
    DestroyImmediate(twin);
  }
}

// ---- Effects -------------------------------------------------------------------

std::vector<Vector3> RunFountain(std::uint64_t worldSeed, int frames) {
  // Each run has a world of its own, built from the seed and gone on return. The positions are
  // therefore copied out by value while the particles still exist.
  World w(worldSeed);
  GameObject* go = GameObject::Create("Fx");
  auto* ps = go->AddComponent<ParticleSystem>();
  // Ranges and not single values, so that each particle draws random numbers. With fixed values
  // the replay would match whatever the generator did.
  ps->main.startSpeed = MinMaxFloat(1, 4);
  ps->main.startLifetime = MinMaxFloat(0.5f, 1.5f);
  ps->main.gravityModifier = 0.5f;
  ps->emission.rateOverTime = 40;
  ps->emission.bursts.push_back({0.0f, 25});
  ps->shape.shapeType = ParticleShapeType::Sphere;
  for (int i = 0; i < frames; ++i) w.Tick(1.0f / 60.0f);
  std::vector<Vector3> out;
  for (const Particle& p : ps->particles()) out.push_back(p.position);
  return out;
}

TEST(ParticleSystemTest, SameSetupReplaysTheSameParticles) {
  std::vector<Vector3> a = RunFountain(3, 50), b = RunFountain(3, 50);
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  // Exact equality, with no tolerance: a replay has to repeat the same numbers in the same order.
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
  // One more frame must give another result, which shows that the comparison above can tell two
  // states apart.
  std::vector<Vector3> c = RunFountain(3, 51);
  EXPECT_NE(a, c);
}

TEST_F(RenderTest, ParticleBurstRateAndEndOfANonLoopingSystem) {
  // Outside a build the component wakes as soon as it is added and starts playing, as the next
  // test shows, so clearing playOnAwake would come too late.
  world.BeginBuild();  // as a template is built: set up before it wakes
  GameObject* go = GameObject::Create("Fx");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.loop = false;
  ps->main.duration = 1.0f;
  ps->main.startLifetime = 0.4f;
  // No steady emission, so each particle count below comes from the bursts alone.
  ps->emission.rateOverTime = 0;
  ps->emission.bursts = {{0.0f, 30}, {0.5f, 5}, {0.9f, 2}};
  ps->main.stopAction = ParticleStopAction::Destroy;
  world.EndBuild();
  // A system that has not been played must stay idle. It must not take its stop action either, or
  // `ps` would be gone before Play.
  Step(3);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);

  ps->Play();
  Step();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 30);
  // 33 steps since Play. The 30 particles born at 0 live 0.4 s and are gone, and the 5 born at 0.5
  // s are still there.
  Step(32);  // 0.55 s in: the first burst is gone, the second has fired
  EXPECT_EQ(ps->particleCount(), 5);
  // 63 steps. The 5 died at 0.9 s, and the 2 born at that moment live until 1.3 s.
  Step(30);  // 1.05 s
  EXPECT_FALSE(ps->isEmitting()) << "past its duration";
  EXPECT_TRUE(ps->isPlaying()) << "still playing while particles live";
  EXPECT_EQ(ps->particleCount(), 2);
  // Taken while the object still exists. The raw pointers go and ps must not be used after the
  // next steps, whereas the Ref can be asked whether its object is alive.
  Ref<GameObject> ref(go);
  // 93 steps, 1.55 s, is past the 1.3 s at which the last particles die.
  Step(30);
  EXPECT_FALSE(ref) << "once the last particle died, the stop action destroyed the effect";
}

TEST_F(RenderTest, ParticlePlayAndStartColourReachChildren) {
  GameObject* root = GameObject::Create("Fx");
  auto* a = root->AddComponent<ParticleSystem>();
  GameObject* child = GameObject::Create("Sparks");
  child->transform()->SetParent(root->transform());
  auto* b = child->AddComponent<ParticleSystem>();
  EXPECT_TRUE(b->isPlaying()) << "plays on awake by default";
  // Stopping the root reaches the child as well. No step has run yet, so there are no living
  // particles to keep either system playing.
  a->Stop();
  EXPECT_FALSE(b->isPlaying());
  // Set before Play and before the first step, so the particles drawn below start out with this
  // colour.
  for (ParticleSystem* p : root->GetComponentsInChildren<ParticleSystem>()) p->main.startColor = Color::green();
  a->Play();
  EXPECT_TRUE(b->isPlaying());
  MakeCamera({0, 0, -10});
  Step(10);
  EXPECT_GT(b->particleCount(), 0);
  int withParticles = 0;
  for (const DynamicBatch& d : backend->lastFrame().views.at(0).dynamic) {
    // The list also carries trails, lines and world-space UI, so particle batches have to be
    // picked out by kind.
    if (d.kind != DynamicKind::Particles) continue;
    ++withParticles;
    for (const DynamicVertex& v : d.vertices) EXPECT_EQ(v.color, Color::green());
  }
  // One batch for each of the two systems. They are not merged, although they share a colour.
  EXPECT_EQ(withParticles, 2);
  // Clearing matters here: with particles alive, a plain stop would only end the emission and
  // isPlaying would stay true until they died.
  a->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_FALSE(b->isPlaying());
  EXPECT_EQ(b->particleCount(), 0);
}

TEST_F(RenderTest, TrailRecordsMovementAgesOutAndClears) {
  MakeCamera({0, 5, -10});
  GameObject* go = GameObject::Create("Berry");
  auto* trail = go->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.1f;
  // 0.2 per step is more than the minimum distance, so each step adds a point, the last at 9 * 0.2
  // = 1.8. Ten steps take 0.17 s, less than the 0.5 s lifetime, so none has aged out yet.
  for (int i = 0; i < 10; ++i) {
    go->transform()->SetPosition({i * 0.2f, 0, 0});
    Step();
  }
  EXPECT_EQ(trail->positionCount(), 10);
  ExpectNear(trail->GetPosition(9), {1.8f, 0, 0}, 1e-5f);
  Step(3);  // standing still adds nothing
  EXPECT_EQ(trail->positionCount(), 10);
  // 43 steps without movement, about 0.72 s, so even the newest recorded point is older than 0.5
  // s.
  Step(40);  // older than `time`: gone, except where it stands
  EXPECT_LE(trail->positionCount(), 1);
  go->transform()->SetPosition({5, 0, 0});
  Step();
  // The place where the object stood and the place it jumped to. The long still spell must not
  // join the new stretch to the old points.
  EXPECT_EQ(trail->positionCount(), 2);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(RenderTest, LineRendererHoldsItsPointsAndDrawsOneStrip) {
  MakeCamera({0, 5, -10});
  GameObject* go = GameObject::Create("Aim");
  auto* line = go->AddComponent<LineRenderer>();
  // The count comes first, because SetPosition writes into existing points and does not lengthen
  // the line.
  line->SetPositionCount(2);
  line->SetPosition(0, {0, 0, 0});
  line->SetPosition(1, {0, 0, 5});
  line->SetPosition(2, {9, 9, 9});  // out of range: ignored
  EXPECT_EQ(line->positionCount(), 2);
  ExpectNear(line->GetPosition(1), {0, 0, 5}, 0);
  line->startWidth = line->endWidth = 0.2f;
  Step();
  const auto& dyn = backend->lastFrame().views.at(0).dynamic;
  ASSERT_EQ(dyn.size(), 1u);
  EXPECT_EQ(dyn[0].kind, DynamicKind::Line);
  // Two points with a vertex on either side of each. The first two vertices straddle the first
  // point, so their distance is the width.
  ASSERT_EQ(dyn[0].vertices.size(), 4u);
  EXPECT_NEAR(Vector3::Distance(dyn[0].vertices[0].position, dyn[0].vertices[1].position), 0.2f, 1e-4f);
}

// ---- Mesh building -------------------------------------------------------------

TEST(MeshBuilderTest, ShapesHaveTheirDocumentedBounds) {
  // The shapes are centred on the origin, so the expected corners are half the sizes. The
  // capsule's height of 3 includes its round ends. The 16 segments are a multiple of four, which
  // puts vertices right on the x and z axes; otherwise the bounds could fall short of the radius.
  struct Case {
    std::string name;
    std::shared_ptr<Mesh> mesh;
    Vector3 min, max;
  } cases[] = {
      {"box", MeshBuilder::Box({2, 1, 4}), {-1, -0.5f, -2}, {1, 0.5f, 2}},
      {"sphere", MeshBuilder::Sphere(0.5f, 16, 8), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"cylinder", MeshBuilder::Cylinder(0.5f, 2, 16), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"cone", MeshBuilder::Cone(1, 3, 16), {-1, -1.5f, -1}, {1, 1.5f, 1}},
      {"capsule", MeshBuilder::Capsule(0.5f, 3, 16, 4), {-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}},
      {"plane", MeshBuilder::Plane({10, 6}, 5, 3), {-5, 0, -3}, {5, 0, 3}},
  };
  auto ico = MeshBuilder::Icosphere(2.0f, 2);
  for (const Vector3& v : ico->vertices()) EXPECT_NEAR(v.magnitude(), 2.0f, 1e-4f);
  // Each subdivision splits a triangle into four, so two of them give 4 * 4 = 16 for each of the
  // 20 faces.
  EXPECT_EQ(ico->triangleCount(), 20 * 16);
  for (const Case& c : cases) {
    std::string why;
    EXPECT_TRUE(c.mesh->IsValid(&why)) << c.name << ": " << why;
    ExpectNear(c.mesh->bounds().min(), c.min, 1e-4f, c.name);
    ExpectNear(c.mesh->bounds().max(), c.max, 1e-4f, c.name);
  }
}

TEST(MeshBuilderTest, ConvexShapesFaceOutwardsEvenThroughAMirroringTransform) {
  // Each shape is convex and surrounds the origin, so a face points outwards exactly when its
  // normal and its centroid lie on the same side. The mirrored cylinder has x scaled by -1, which
  // turns the winding round unless the builder reverses the indices.
  std::vector<std::pair<std::string, std::shared_ptr<Mesh>>> shapes = {
      {"box", MeshBuilder::Box()},
      {"sphere", MeshBuilder::Sphere()},
      {"icosphere", MeshBuilder::Icosphere(1, 1)},
      {"cylinder", MeshBuilder::Cylinder()},
      {"cone", MeshBuilder::Cone()},
      {"capsule", MeshBuilder::Capsule()},
      {"mirrored", MeshBuilder()
                       .SetTransform({0, 0, 0}, Quaternion::identity(), {-1, 2, 1})
                       .AddCylinder(0.5f, 1, 8, Color::white())
                       .Build()},
  };
  for (auto& [name, m] : shapes) {
    const auto& v = m->vertices();
    const auto& n = m->normals();
    const auto& idx = m->triangles();
    ASSERT_GT(idx.size(), 0u) << name;
    int inward = 0;
    for (std::size_t i = 0; i < idx.size(); i += 3) {
      Vector3 a = v[idx[i]], b = v[idx[i + 1]], c = v[idx[i + 2]];
      Vector3 f = Vector3::Cross(b - a, c - a);
      Vector3 centroid = (a + b + c) / 3.0f;
      // A triangle without area has a zero cross product and so counts as inward. The shapes may
      // not contain any.
      if (Vector3::Dot(f, centroid) <= 0) ++inward;
      EXPECT_GT(Vector3::Dot(f, n[idx[i]]), 0) << name << " normal agrees with winding";
    }
    EXPECT_EQ(inward, 0) << name;
  }
}

TEST(MeshBuilderTest, BlobsAreSeededAndCombinedPartsKeepTheirColours) {
  BlobShape shape;
  shape.radii = {0.6f, 0.4f, 0.5f};
  shape.top = Color::green();
  shape.bottom = Color::yellow();
  shape.bumpiness = 0.2f;
  shape.seed = 11;
  // Two calls with the same seed have to give exactly the same vertices. Only the seed differs for
  // the third shape.
  auto a = MeshBuilder::Blob(shape), b = MeshBuilder::Blob(shape);
  shape.seed = 12;
  auto c = MeshBuilder::Blob(shape);
  EXPECT_EQ(a->vertices(), b->vertices());
  EXPECT_NE(a->vertices(), c->vertices());
  // The bounds allow for bumps: 0.2 to either side of the radius of 0.6.
  EXPECT_GT(a->bounds().extents.x, 0.4f);
  EXPECT_LT(a->bounds().extents.x, 0.8f);
  // Flattened underside: the bottom is higher than the radius.
  EXPECT_GT(a->bounds().min().y, -0.4f);
  // The gradient: the highest vertex is the top colour's, the lowest leans to the bottom's.
  std::size_t hi = 0, lo = 0;
  for (std::size_t i = 0; i < a->vertices().size(); ++i) {
    if (a->vertices()[i].y > a->vertices()[hi].y) hi = i;
    if (a->vertices()[i].y < a->vertices()[lo].y) lo = i;
  }
  // Green is high at both ends of the gradient, since yellow contains it too. Red is the channel
  // that tells the top colour from the bottom one.
  EXPECT_GT(a->colors()[hi].g, 0.95f);
  EXPECT_LT(a->colors()[hi].r, 0.1f);
  EXPECT_GT(a->colors()[lo].r, 0.5f);

  MeshBuilder parts;
  parts.AddBox({1, 1, 1}, Color::red());
  // SetTransform affects the parts added after it, so the box stays at the origin and the ball
  // sits at height 2.
  parts.SetTransform({0, 2, 0}).AddIcosphere(0.5f, 0, Color::blue());
  auto m = parts.Build("Totem");
  EXPECT_EQ(m->triangleCount(), 12 + 20);
  // The icosphere's highest corner sits at t / sqrt(1 + t^2) of its radius (t the golden ratio).
  ExpectNear(m->bounds().max(), {0.5f, 2.0f + 0.5f * 0.8506508f, 0.5f}, 1e-4f);
  // The box ends at y = 0.5 and the ball begins at about 2 - 0.43 = 1.57, so a height of 1
  // separates the two parts without knowing the vertex order.
  for (std::size_t i = 0; i < m->vertices().size(); ++i)
    EXPECT_EQ(m->colors()[i], m->vertices()[i].y > 1.0f ? Color::blue() : Color::red());
}

TEST(MeshTest, ValidityCatchesMismatchedArrays) {
  Mesh m;
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  m.SetTriangles({0, 2, 1});
  EXPECT_TRUE(m.IsValid());
  // One colour for three vertices is a mismatch. An empty array, set next, means the mesh has no
  // colours, and that is allowed.
  m.SetColors({Color::red()});
  EXPECT_FALSE(m.IsValid());
  m.SetColors({});
  // With three vertices the highest valid index is 2.
  m.SetTriangles({0, 1, 3});
  EXPECT_FALSE(m.IsValid());
  // Two indices do not make a whole triangle.
  m.SetTriangles({0, 1});
  EXPECT_FALSE(m.IsValid());
  std::uint32_t v = m.version();
  m.SetTriangles({0, 2, 1});
  EXPECT_GT(m.version(), v) << "edits bump the version backends watch";
  // With the order 0, 2, 1 the edges are b - a = (0, 1, 0) and c - a = (1, 0, 0), and their cross
  // product is (0, 0, -1).
  m.RecalculateNormals();
  ExpectNear(m.normals()[0], {0, 0, -1}, 1e-6f, "faces the side of Cross(b - a, c - a)");
}

// ---- Text ------------------------------------------------------------------------

class TextTest : public ::testing::Test {
 protected:
  // Skipping in SetUp keeps the test body from running, so the tests of this fixture can use the
  // font without checking for it.
  void SetUp() override {
    if (!Fonts::Get("DejaVuSans")) GTEST_SKIP() << "the DejaVu fonts (fonts-dejavu-core) are not installed";
  }
  static std::string Glyphs(const TextLayoutResult& r) { return std::to_string(r.quads.size()); }
};

TEST(Utf8Test, DecodesAndReplacesBrokenBytes) {
  // One sequence of each length from one to four bytes. For the two-byte one, the low bits 0x03 of
  // C3 are shifted by six and joined with 0x29 from A9, which gives 0xE9.
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xB1"), (std::u32string{U'a', 0xE9, 0x20AC, 0x1F431}));
  EXPECT_EQ(DecodeUtf8("\xC3"), std::u32string{0xFFFD}) << "truncated sequence";
  EXPECT_EQ(DecodeUtf8("\x80x"), (std::u32string{0xFFFD, U'x'})) << "stray continuation byte";
  // E2 announces two more bytes, but 0x28 is not a continuation byte. Only E2 is replaced, the
  // bracket is read again as a character of its own, and A1 is then left as a stray byte.
  EXPECT_EQ(DecodeUtf8("\xE2\x28\xA1"), (std::u32string{0xFFFD, U'(', 0xFFFD}));
}

TEST_F(TextTest, WrapsAtSpacesAlignsAndTruncates) {
  TextStyle st;
  st.fontSize = 20;
  Vector2 one = MeasureText("Catch", st);
  Vector2 three = MeasureText("Catch them all", st);
  EXPECT_GT(one.x, 20.0f);
  EXPECT_GT(three.x, one.x * 2.0f);
  EXPECT_NEAR(three.y, one.y, 1e-3f) << "one line";

  // Narrower than two words: one word per line, no word split.
  Rect box{0, 0, one.x * 1.2f, 500};
  // The box is 1.2 times as wide as "Catch", room for one word but not for two. The glyph count is
  // 5 + 4 + 3.
  TextLayoutResult r = LayoutText("Catch them all", st, box);
  EXPECT_EQ(r.lineCount, 3);
  EXPECT_EQ(r.quads.size(), 12u) << "spaces draw nothing";
  EXPECT_FALSE(r.truncated);
  for (const GlyphQuad& q : r.quads) EXPECT_LE(q.max.x, box.xMax() + 0.5f);

  // Centred: the block's middle is the box's middle.
  st.alignX = 0.5f;
  st.alignY = 0.5f;
  // The middle of this box is (100 + 200, 100 + 100). The tolerances are wide because the quads
  // follow the drawn glyphs, which are not placed evenly within their line.
  r = LayoutText("Catch", st, {100, 100, 400, 200});
  ASSERT_FALSE(r.quads.empty());
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const GlyphQuad& q : r.quads) {
    minX = std::min(minX, q.min.x);
    maxX = std::max(maxX, q.max.x);
    minY = std::min(minY, q.min.y);
    maxY = std::max(maxY, q.max.y);
  }
  EXPECT_NEAR((minX + maxX) * 0.5f, 300.0f, 6.0f);
  EXPECT_NEAR((minY + maxY) * 0.5f, 200.0f, 12.0f);

  // Lines that do not fit under the box are dropped.
  st.alignX = st.alignY = 0;
  // 2.2 line heights leave room for two lines. With truncation off, further down, the third is
  // laid out even though it runs past the box.
  r = LayoutText("one\ntwo\nthree", st, {0, 0, 400, one.y * 2.2f});
  EXPECT_EQ(r.lineCount, 2);
  EXPECT_TRUE(r.truncated);
  st.truncate = false;
  EXPECT_EQ(LayoutText("one\ntwo\nthree", st, {0, 0, 400, one.y * 2.2f}).lineCount, 3);
}

TEST_F(TextTest, RichTextTagsColourAndSizeGlyphs) {
  TextStyle st;
  st.fontSize = 20;
  st.color = Color::white();
  TextLayoutResult r = LayoutText("a<color=#ff0000>b</color><size=40>c</size><b>d</b><nope>", st, {0, 0, 1000, 200});
  // Four letters plus the six characters of the unknown tag, which is kept as text.
  ASSERT_EQ(r.quads.size(), 10u) << "a, b, c, d and the literal <nope>";
  EXPECT_EQ(r.quads[0].color, Color::white());
  EXPECT_EQ(r.quads[1].color, Color::red());
  // The closing tag has to restore the style's own colour for what follows.
  EXPECT_EQ(r.quads[2].color, Color::white());
  float ha = r.quads[0].max.y - r.quads[0].min.y, hc = r.quads[2].max.y - r.quads[2].min.y;
  // The size goes from 20 to 40. The factor asked for is below 2 because two different letters are
  // compared.
  EXPECT_GT(hc, ha * 1.6f) << "<size=40> doubles the glyph";
  EXPECT_NE(r.quads[3].font, r.quads[0].font) << "<b> draws with the bold face";
  st.richText = false;
  // Three characters, the letter and four more.
  EXPECT_EQ(LayoutText("<b>d</b>", st, {0, 0, 1000, 200}).quads.size(), 8u) << "tags are text without rich text";
}

TEST_F(TextTest, BestFitShrinksLongTextIntoItsBox) {
  TextStyle st;
  st.bestFit = true;
  st.minSize = 8;
  st.maxSize = 60;
  TextLayoutResult shortText = LayoutText("Hi", st, {0, 0, 300, 80});
  TextLayoutResult longText = LayoutText("A rather long line of words to squeeze in", st, {0, 0, 300, 80});
  // Equal and not just near, so the search has to try the upper limit itself.
  EXPECT_EQ(shortText.fontSize, 60.0f) << "room to spare: the largest size";
  EXPECT_LT(longText.fontSize, 30.0f);
  EXPECT_GE(longText.fontSize, 8.0f);
  // The long text must fit by getting smaller and wrapping, not by losing lines.
  EXPECT_FALSE(longText.truncated);
  EXPECT_LE(longText.size.y, 80.0f);
}

// A short label in a square button: shrinking beats cutting the word in two.
TEST_F(TextTest, BestFitShrinksRatherThanCutAWord) {
  TextStyle st;
  st.bestFit = true;
  st.minSize = 20;
  st.maxSize = 120;
  const Rect box{0, 0, 170, 400};  // tall enough for two lines of the largest size
  // Cutting the word over two lines would fit this tall box at the full size, so only the rule
  // about whole words makes the text shrink.
  TextLayoutResult r = LayoutText("+HP", st, box);
  EXPECT_EQ(r.lineCount, 1);
  EXPECT_FALSE(r.brokeWord);
  EXPECT_LT(r.fontSize, 120.0f);
  // Words too long even at the smallest size are still cut, not dropped.
  st.maxSize = st.minSize = 20;
  // The smallest and largest sizes are equal here, which leaves no room to shrink, so cutting is
  // the one way to keep the text within 60 units.
  TextLayoutResult tiny = LayoutText("Supercalifragilistic", st, {0, 0, 60, 400});
  EXPECT_TRUE(tiny.brokeWord);
  EXPECT_GT(tiny.lineCount, 1);
}

// ---- UI drawing -----------------------------------------------------------------

class UiPassTest : public RenderTest {
 protected:
  // Four bytes per pixel, row by row: bytes 0 to 7 are the top row and 8 to 15 the bottom one.
  // Tests edit single bytes, such as 0 for the first pixel's red and 3 for its alpha. Each call
  // makes a new sprite, so such edits do not carry over.
  static std::shared_ptr<Sprite> TwoRowSprite() {
    // Top row red, bottom row blue (sprite rows start at the top).
    auto s = std::make_shared<Sprite>();
    s->width = 2;
    s->height = 2;
    s->pixels = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    s->version = 1;
    return s;
  }
};

TEST_F(UiPassTest, ImagesAndTextsBecomeBatchesInDrawOrder) {
  Canvas* canvas = ui::CreateCanvas("HUD");
  Image* plain = ui::CreateImage("Plain", canvas->transform(), {200, 100}, {0, 0}, Color::green());
  Image* a = ui::CreateImage("A", canvas->transform(), {200, 100}, {0, 300});
  Image* b = ui::CreateImage("B", canvas->transform(), {200, 100}, {0, 600});
  auto sprite = TwoRowSprite();
  a->sprite = sprite;
  // The same sprite object on two images drawn one after the other is what lets them share a
  // batch. The plain image before them has no texture and stays apart.
  b->sprite = sprite;
  Text* label = ui::CreateText("Label", canvas->transform(), "Go!", {300, 100}, {0, -300});
  label->fontSize = 40;
  (void)plain;
  Step();
  const UiDrawList& ui = backend->lastFrame().ui;
  // This fixture does not skip without the font, so the expected counts depend on whether the
  // label can be drawn.
  bool fonts = Fonts::Get("DejaVuSans") != nullptr;
  ASSERT_EQ(ui.batches.size(), fonts ? 3u : 2u);
  EXPECT_EQ(ui.batches[0].texture, nullptr) << "a plain colour needs no texture";
  EXPECT_EQ(ui.batches[0].vertices[0].color, Color::green());
  EXPECT_EQ(ui.batches[1].indices.size(), 12u) << "two images of one sprite share a batch";
  ASSERT_NE(ui.batches[1].texture, nullptr);
  EXPECT_EQ(ui.batches[1].texture->GetPixel(0, 1), Color::red()) << "texture rows go bottom first";
  EXPECT_EQ(ui.batches[1].texture->GetPixel(0, 0), Color::blue());
  EXPECT_EQ(SpriteTexture(sprite.get()), ui.batches[1].texture) << "made once per sprite version";
  if (fonts) {
    EXPECT_EQ(ui.batches[2].kind, UiBatchKind::Text);
    EXPECT_EQ(ui.batches[2].indices.size(), 18u) << "three glyphs";
    // The glyphs sit around the text's screen position.
    Vector2 c = ui::ScreenCenter(label->gameObject());
    for (const UiVertex& v : ui.batches[2].vertices) EXPECT_LT(Vector2::Distance(v.position, c), 200.0f);
  }
  // One quad for the plain image, two for the sprites and three for the glyphs.
  EXPECT_EQ(ui.quadCount(), fonts ? 6u : 3u);

  b->gameObject()->SetActive(false);
  sprite->pixels[0] = 0;
  // The edit above would go unseen without this: the texture is kept per sprite version, so
  // whoever changes the pixels has to change the version too.
  sprite->version = 2;
  Step();
  EXPECT_EQ(backend->lastFrame().ui.batches[1].indices.size(), 6u);
  EXPECT_EQ(backend->lastFrame().ui.batches[1].texture->GetPixel(0, 1).r, 0.0f) << "a new version re-uploads";
}

TEST_F(UiPassTest, APaintedSpriteIsPaintedWhenFirstDrawnAndOnlyThen) {
  Canvas* canvas = ui::CreateCanvas("HUD");
  // The pixels are left empty. The size and the version are given up front, so the sprite can be
  // laid out before it is painted.
  auto sprite = std::make_shared<Sprite>();
  sprite->width = 2;
  sprite->height = 2;
  sprite->version = 1;
  int paints = 0;
  sprite->paint = [&paints](Sprite& s) {
    ++paints;
    s.pixels = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  };
  // A later step darkens the red row (as the button face's lip does).
  sprite->ThenPaint([](Sprite& s) { s.pixels[0] = s.pixels[4] = 100; });
  Image* image = ui::CreateImage("Hidden", canvas->transform(), {200, 100});
  image->sprite = sprite;
  // Hidden before the first step, so no frame has had a reason to paint the sprite.
  image->gameObject()->SetActive(false);
  Step();
  EXPECT_EQ(paints, 0) << "not shown yet";
  EXPECT_TRUE(sprite->pixels.empty());
  image->gameObject()->SetActive(true);
  Step();
  // A second step with the image in view must reuse the texture and not paint again.
  Step();
  EXPECT_EQ(paints, 1);
  const UiDrawList& ui = backend->lastFrame().ui;
  ASSERT_EQ(ui.batches.size(), 1u);
  ASSERT_NE(ui.batches[0].texture, nullptr);
  // In the opposite order the first painter would have overwritten the darker red with 255.
  EXPECT_NEAR(ui.batches[0].texture->GetPixel(0, 1).r, 100 / 255.0f, 1e-3f) << "both steps ran, in order";
  EXPECT_EQ(ui.batches[0].texture->GetPixel(0, 0), Color::blue());
}

TEST_F(UiPassTest, AnOpaqueFullScreenImageCoversWhatIsDrawnBeforeIt) {
  Canvas* canvas = ui::CreateCanvas("HUD");
  auto holed = TwoRowSprite();
  holed->pixels[3] = 0;  // one see-through pixel
  Image* under = ui::CreateImage("Under", canvas->transform(), {200, 100}, {0, -300});
  // The backdrop lies between two images of the same sprite, so those cannot be merged and the
  // batches are 0 under, 1 back and 2 top.
  under->sprite = holed;
  // Canvas units are reference pixels (1248 x 2688 over the screen): this is more than the screen.
  Image* back = ui::CreateImage("Back", canvas->transform(), {2000, 4000}, {0, 0}, Color::blue());
  Image* top = ui::CreateImage("Top", canvas->transform(), {200, 100}, {0, 300});
  top->sprite = holed;
  // Steps each time, since a change to the canvas shows only in the next submitted frame. The
  // result is the index of the covering batch, or -1 when there is none.
  auto covering = [&] {
    Step();
    return backend->lastFrame().ui.CoveringBatch(1000, 2000);
  };
  EXPECT_EQ(covering(), 1) << "the blue backdrop, between the two pictures";
  back->color = Color(0, 0, 1, 0.5f);
  EXPECT_EQ(covering(), -1) << "a see-through backdrop";
  back->color = Color::blue();
  RectTransform::Of(back->gameObject())->SetSizeDelta({2000, 1500});
  EXPECT_EQ(covering(), -1) << "a backdrop short of the screen";
  RectTransform::Of(back->gameObject())->SetSizeDelta({2000, 4000});
  back->sprite = holed;
  EXPECT_EQ(covering(), -1) << "a picture with a see-through pixel";
  // A new sprite with each alpha at 255. It differs from the one on the neighbouring images, so
  // the backdrop has a batch of its own again, at index 1.
  back->sprite = TwoRowSprite();
  EXPECT_EQ(covering(), 1) << "an opaque picture";
}

TEST_F(UiPassTest, WorldSpaceCanvasesDrawInEveryCameraWithDepth) {
  MakeCamera({0, 1, -10});
  GameObject* cgo = ui::CreateUIObject("Bar");
  auto* canvas = cgo->AddComponent<Canvas>();
  // This sends the canvas to the dynamic geometry of the camera views and keeps it out of the
  // overlay list.
  canvas->renderMode = RenderMode::WorldSpace;
  RectTransform::Of(cgo)->SetSizeDelta({100, 20});
  cgo->transform()->SetPosition({2, 3, 4});
  cgo->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
  ui::CreateImage("Fill", cgo->transform(), {100, 20}, {}, Color::red());
  Step();
  EXPECT_TRUE(backend->lastFrame().ui.batches.empty()) << "not a screen overlay";
  const auto& dyn = backend->lastFrame().views.at(0).dynamic;
  ASSERT_EQ(dyn.size(), 1u);
  EXPECT_EQ(dyn[0].kind, DynamicKind::WorldUi);
  ASSERT_EQ(dyn[0].vertices.size(), 4u);
  for (const DynamicVertex& v : dyn[0].vertices) {
    EXPECT_NEAR(std::fabs(v.position.x - 2), 0.5f, 1e-3f) << "100 units at 0.01 scale: 1 m wide";
    // Half of 20 units at a scale of 0.01.
    EXPECT_NEAR(std::fabs(v.position.y - 3), 0.1f, 1e-3f);
    EXPECT_NEAR(v.position.z, 4.0f, 1e-3f);
  }
  // The depth is measured from the camera: from z = -10 to z = 4.
  EXPECT_NEAR(dyn[0].viewDepth, 14.0f, 1e-3f);
}

// ---- App loop ------------------------------------------------------------------

TEST(AppLoopTest, HeadlessRunsFixedStepsUntilAnyLimit) {
  // In the options, a frame count or a time of 0 means no limit, as the second and fourth cases
  // show. In the third case 1 s of 0.1 s steps ends the run at 10 frames, long before 100.
  struct Case {
    HeadlessOptions options;
    int stopAt;  // the frame function asks to stop on this frame (0: never)
    long frames;
  } cases[] = {
      {{10, 0, 0.5f}, 0, 10},     // frame limit
      {{0, 2.0, 0.25f}, 0, 8},    // time limit: 2 s of 0.25 s steps
      {{100, 1.0, 0.1f}, 0, 10},  // the earlier limit wins
      {{0, 0, 1.0f / 60}, 7, 7},  // the frame function stops it
  };
  for (const Case& c : cases) {
    long n = 0;
    float seen = 0;
    RunHeadless(
        [&](float dt) {
          ++n;
          seen = dt;
          // The frame that asks to stop has already been counted, so stopping at 7 gives 7 frames
          // and not 6.
          return c.stopAt == 0 || n < c.stopAt;
        },
        c.options);
    EXPECT_EQ(n, c.frames);
    EXPECT_EQ(seen, c.options.step) << "every frame gets the fixed step";
  }
}

TEST(AppLoopTest, ArgumentsConfigureTheRun) {
  const char* argv[] = {"app",  "--headless", "--frames",  "120",          "--size",   "390x844",     "--step",
                        "0.02", "--store",    "/tmp/x.db", "--screenshot", "shot.png", "--fixed-step"};
  // The count includes the program name in the first place, as it does for main.
  AppConfig c = ParseAppArgs(static_cast<int>(std::size(argv)), argv);
  EXPECT_TRUE(c.headless);
  EXPECT_TRUE(c.fixedStep);
  EXPECT_EQ(c.run.frames, 120);
  EXPECT_FLOAT_EQ(c.run.step, 0.02f);
  EXPECT_EQ(c.width, 390);
  EXPECT_EQ(c.height, 844);
  EXPECT_EQ(c.screenshotPath, "shot.png");
  EXPECT_GT(c.screenshotFrame, 0) << "a screenshot without a frame number gets a default one";
  const char* bad[] = {"app", "--size", "wide", "--step", "-1"};
  AppConfig d = ParseAppArgs(5, bad);
  EXPECT_EQ(d.width, 450) << "a malformed size keeps the portrait default";
  // A negative step is refused and the default of one sixtieth stays.
  EXPECT_FLOAT_EQ(d.run.step, 1.0f / 60.0f);
}

TEST(AppLoopTest, InputGoesToTheAppsRoutingOrToTheCurrentWorld) {
  World w(3);
  // No handler is set, so the events go to the current world. They can be read there after the
  // next Tick.
  InputRouting direct;
  RouteTouch(direct, 4, TouchPhase::Began, {10, 20});
  RouteKey(direct, KeyCode::Space, true);
  w.Tick(1.0f / 60);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
  EXPECT_EQ(Input::GetTouch(0).position, (Vector2{10, 20}));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));

  std::vector<std::string> seen;
  // With handlers set, each event goes to the matching one and is written to the log, so one
  // comparison checks both the routing and the order.
  InputRouting routed;
  routed.touch = [&](int id, TouchPhase, Vector2) { seen.push_back("touch " + std::to_string(id)); };
  routed.mouse = [&](bool down, Vector2) { seen.push_back(down ? "mouse down" : "mouse up"); };
  routed.key = [&](KeyCode k, bool) { seen.push_back("key " + std::string(KeyCodeName(k))); };
  routed.cancelAll = [&] { seen.push_back("cancel"); };
  RouteTouch(routed, 5, TouchPhase::Moved, {});
  RouteMouseButton(routed, 0, true, {});  // the left button is the mouse finger
  RouteKey(routed, KeyCode::A, false);
  RouteCancelAll(routed);
  EXPECT_EQ(seen, (std::vector<std::string>{"touch 5", "mouse down", "key A", "cancel"}));
  w.Tick(1.0f / 60);
  // Finger 4 is still down from the first half. Had the cancel or another touch event reached the
  // world, it would not be resting unchanged under index 0.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary) << "nothing routed elsewhere reached the world";
}

}  // namespace

TEST(TextureTest, AFillReachesEveryPixelWhateverTheSize) {
  // The colours differ in red, green and alpha, so a pixel that Fill missed cannot pass for a
  // filled one.
  const Color a{1, 0, 1, 1}, b{0, 1, 1, 0};
  // From a single pixel through odd sizes to a large texture, so a fill that works in blocks has
  // leftovers to deal with.
  for (auto [w, h] : {std::pair{1, 1}, {3, 5}, {7, 13}, {64, 33}, {512, 256}}) {
    Texture2D t(w, h, a);
    const std::uint32_t v = t.version();
    t.Fill(b);
    EXPECT_GT(t.version(), v);
    // Wrong pixels are counted and checked once, so a bad fill gives one message per size and not
    // one per pixel.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) wrong += t.GetPixel(x, y) == b ? 0 : 1;
    EXPECT_EQ(wrong, 0) << w << "x" << h;
    Texture2D fresh(w, h, a);
    // The last pixel is the one a constructor that stops short would leave unset.
    EXPECT_EQ(fresh.GetPixel(w - 1, h - 1), a) << w << "x" << h;
  }
}
