// The avatar and its controls on the real main scene: the floating joystick
// driven by injected touches, walking on a navigation mesh, the team walking
// behind, teleports, contacts with wild monsters, footsteps, and the small
// camera-facing and pan-dispatch components.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/species.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/battle/combat_character.h"
#include "game/flow/game.h"
#include "game/flow/menus.h"
#include "game/monsters/monster.h"
#include "game/services/sound_manager.h"
#include "game/world/character.h"
#include "game/world/character_animation.h"
#include "game/world/look_at_cam.h"
#include "game/world/movable.h"
#include "game/world/pan_controller.h"
#include "game/world/player.h"
#include "game/world/ui_joystick.h"
#include "support/game_fixture.h"

using namespace cf;
using Action = UiJoystick::e_Action;
using State = BaseMonster::MonsterState;

namespace {

// Each injected touch uses this one id, so a Moved, Ended or Canceled always belongs to the finger
// that the last Began put down.
constexpr int kFinger = 3;
// A flat field far from the maps' own ground, so nothing of theirs walks in.
constexpr Vector3 kField{400, 0, 400};
// With the centre at 400, the field runs from 340 to 460 on x and z, which leaves the longest walk
// here room to go on for seconds without reaching an edge.
constexpr float kFieldHalf = 60;
// This is the layer that the footstep table below pairs with Footstep_Grass. The field starts out
// on it, so a footstep test that leaves the layer alone must hear grass.
constexpr int kGrass = 20;

// One call of the joystick's onMove, kept in the order received. The value is the stick's offset
// in radii, so length 1 is the rim.
struct MoveEvent {
  Vector2 value;
  Action action;
};

// Common ground for the avatar tests. BootOn builds the scene and hooks the recorders, Play opens
// the game, the touch helpers inject one finger frame by frame, and the recorded moves, clicks,
// starts and ends are what the tests compare. The accessors dereference live scene objects, so
// they may be used only after BootOn.
class AvatarTest : public cf::testing::GameFixture {
 protected:
  void TearDown() override {
    GameFixture::TearDown();
  }

  // Boots on a store holding this roster, lets the saved map load, lays the
  // test field and brings the avatar (and its team) onto it.
  void BootOn(const std::vector<DataMonster>& roster = {}) {
    // The roster has to be in the store before Boot, because the team is built from what is saved
    // there. With an empty roster the key is not written at all.
    if (!roster.empty()) store->SetString("MONSTERS1", DumpJson(Json(roster)));
    Boot();
    StepSeconds(3);
    field = GameObject::Create("TestField");
    field->transform()->SetPosition(kField);
    field->layer = kGrass;
    NavMeshBuildPolygon ground;
    ground.outline = NavMeshBuildPolygon::Rectangle(kField.x - kFieldHalf, kField.z - kFieldHalf, kField.x + kFieldHalf,
                                                    kField.z + kFieldHalf);
    field->AddComponent<NavMeshSurface>(NavMeshData::Build({ground}));
    // The box is 120 by 1 by 120 and its centre lies half a unit down, so its top face is at
    // height 0, level with the navigation mesh. Contacts and ground checks then agree with where
    // the agent walks.
    field->AddComponent<BoxCollider>(Vector3{2 * kFieldHalf, 1, 2 * kFieldHalf}, Vector3{0, -0.5f, 0});
    // The field must exist before this call, since the avatar's agent needs a mesh under the
    // target point. The assertion after one frame shows that it took hold there.
    avatar().RespawnCharacter(kField);
    Step(1);
    ASSERT_TRUE(avatar().nav()->isOnNavMesh());

    // The recorders are attached last, so nothing that booting or the respawn sets off is counted.
    // A test starts with empty lists and zero counters.
    UiJoystick* j = joystick();
    j->onMove.AddListener([this](Vector2 v, Action a) { moves.push_back({v, a}); });
    j->onClick.AddListener([this](GestureRecognizer& g, GestureRecognizerState s) {
      clicks.push_back(s);
      // Only the address is kept, to check later which gesture was passed.
      clickGesture = &g;
    });
    avatar().startMove.AddListener([this] { ++starts; });
    avatar().endMove.AddListener([this] { ++ends; });
  }
  void Play() {
    // The state change is followed by one frame, so the first touch of a test meets a game that is
    // already running in the new state.
    NVBehaviour::GAME->SetState(Game::States::Playing);
    Step(1);
  }

  Character& avatar() { return *NVBehaviour::PLAYER->character; }
  Player& player() { return *NVBehaviour::PLAYER; }
  UiJoystick* joystick() { return NVBehaviour::GAME->menuGame->uiJoystick.get(); }
  std::vector<Ref<Monster>>& followers() { return avatar().allyMonster(); }
  Vector3 AvatarPos() { return avatar().transform()->position(); }
  // Clear of every button of the home and in-game screens.
  Vector2 Centre() { return {Screen::width() * 0.5f, Screen::height() * 0.3f}; }
  float Scale() { return NVBehaviour::ScreenScaleH(); }

  // One finger, one frame per call.
  void Touch(TouchPhase phase, Vector2 p) {
    // The touch is queued first and the frame run after it, so its effects can be checked as soon
    // as the call returns. A test that needs two events within one frame must call InjectTouch
    // itself.
    InputModule::Of(world()).InjectTouch(kFinger, phase, p);
    Step(1);
  }
  void Down(Vector2 p) { Touch(TouchPhase::Began, p); }
  void MoveTo(Vector2 p) { Touch(TouchPhase::Moved, p); }
  void Up(Vector2 p) { Touch(TouchPhase::Ended, p); }
  // Down at from, then a few moves to `to`; the finger stays down at `to`.
  void Drag(Vector2 from, Vector2 to, int frames = 5) {
    Down(from);
    // The cast keeps the division in floating point; k / frames in integers would be 0 until the
    // last step. With 5 frames and 150 pixels the finger moves 30 pixels a frame, and at k = 5 it
    // lands exactly on the target.
    for (int k = 1; k <= frames; ++k) MoveTo(from + (to - from) * (static_cast<float>(k) / frames));
  }

  Vector3 Pos(const Ref<Monster>& m) { return m->transform()->position(); }
  // Height is left out, so the distance is measured on the ground plane between x and z only.
  static float Flat(Vector3 a, Vector3 b) { return Vector2::Distance({a.x, a.z}, {b.x, b.z}); }
  bool Running() { return avatar().anim()->GetBool("Run"); }

  // A wild monster standing on the field, as a spawner makes it.
  Monster* Wild(Vector3 at) {
    auto body = Resources::Load<Prefab>(content::kMonsterBodyPath);
    Monster* m = InstantiateAs<Monster>(*body, at, Quaternion::identity());
    // The Wild state is what sets this monster apart from the team, whose members are in the
    // Follow state. The contact tests depend on that difference.
    m->InitMonster(2, 3, State::Wild);
    return m;
  }

  // Footstep clips the content may not ship yet; only those missing are added.
  void RegisterFootstepClips() {
    std::vector<std::int16_t> pcm(2205, 1000);
    // Four names are covered for each ground layer, for example Sounds/Effects/Footstep_Grass1 to
    // Footstep_Grass4 for layer 20. The footstep tests hand this function to setUpWorld before
    // they call BootOn.
    for (int layer = CharacterAnimation::kFirstGroundLayer; layer <= CharacterAnimation::kLastGroundLayer; ++layer) {
      for (int n = 1; n <= 4; ++n) {
        std::string name = std::string(CharacterAnimation::FootstepPrefix(layer)) + std::to_string(n);
        std::string path = "Sounds/Effects/" + name;
        if (Resources::Load<AudioClip>(path)) continue;
        Resources::Register(path, AudioClip::Create(name, pcm, 1, 22050));
      }
    }
  }
  // The effect players started at this moment whose effect name starts with
  // prefix (a player started now is guarded until now + its repeat delta).
  std::vector<AudioSource*> JustPlayed(const std::string& prefix) {
    std::vector<AudioSource*> out;
    for (Transform* t : Sounds()->transform()->children()) {
      const std::string& n = t->gameObject()->name;
      auto* e = t->GetComponent<SoundElement>();
      // A player counts as started now when its guard time equals the current time plus 0.03 s.
      // The tolerance of 0.0001 s is far below that delta, so a player left from an earlier step
      // does not match. The rfind at position 0 is a test for how the name begins.
      if (e && e->audioSource && std::fabs(e->time - (Time::time() + 0.03f)) < 1e-4f &&
          n.rfind("AudioSourceEffects-" + prefix, 0) == 0)
        out.push_back(e->audioSource.get());
    }
    return out;
  }

  // Kept so that the footstep test can change the layer under the avatar's feet while the game
  // runs.
  GameObject* field = nullptr;
  std::vector<MoveEvent> moves;
  std::vector<GestureRecognizerState> clicks;
  GestureRecognizer* clickGesture = nullptr;
  // These count the avatar's startMove and endMove, not the joystick's events. The two differ on
  // purpose: the stick may report while the avatar refuses to walk, and then both counters stay at
  // 0.
  int starts = 0, ends = 0;

 private:
};

// Each axis is compared on its own, and a miss does not stop the test, so one run shows both
// coordinates.
void ExpectNear(Vector2 a, Vector2 b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
}
// The tests compare these coordinates directly with touch points, so the position of a joystick
// image is read as screen pixels, without any conversion.
Vector2 Screen2(const Ref<Image>& img) {
  Vector3 p = img->transform()->position();
  return {p.x, p.y};
}

// ---- The joystick ----------------------------------------------------------

class JoystickScaleTest : public AvatarTest, public ::testing::WithParamInterface<float> {};

TEST_P(JoystickScaleTest, BaseLandsUnderTheFingerAndAFarFingerDragsIt) {
  const float s = GetParam();
  // The size has to be set before the boot. At 0.5 the screen is 624 by 1344 and the radius is 100
  // pixels instead of 200, so a distance fixed in pixels would fail in one of the two runs.
  screen = {static_cast<int>(1248 * s), static_cast<int>(2688 * s)};
  BootOn();
  Play();
  UiJoystick* j = joystick();
  ASSERT_FALSE(j->iBg->gameObject()->activeSelf()) << "no finger, no base";
  const float r = 200 * s;
  ASSERT_NEAR(UiJoystick::GetMaxDistance(), r, 1e-3f);

  const Vector2 p = Centre();
  Down(p);
  // Exactly one report is expected for the frame in which the finger lands, so the touch must not
  // produce a BEGAN and an EXECUTING together.
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves.back().action, Action::BEGAN);
  ExpectNear(moves.back().value, {0, 0}, 1e-6f, "a new touch starts at zero");
  EXPECT_TRUE(j->iBg->gameObject()->activeInHierarchy());
  ExpectNear(Screen2(j->iBg), p, 1e-3f, "base under the finger");
  ExpectNear(Screen2(j->iPoint), p, 1e-3f, "knob under the finger");

  // At full size this is 100 pixels out of a radius of 200, hence 0.5. At half size it is 50 out
  // of 100, which gives the same value.
  MoveTo(p + Vector2{r * 0.5f, 0});
  EXPECT_EQ(moves.back().action, Action::EXECUTING);
  ExpectNear(moves.back().value, {0.5f, 0}, 1e-4f, "half a radius");
  ExpectNear(Screen2(j->iBg), p, 1e-3f, "within the radius the base stays");

  // 300 reference pixels away: the base follows to 200 behind the finger.
  const Vector2 far = p + Vector2{r * 1.5f, 0};
  // At full size the finger is 300 pixels from the base and the radius is 200, so the base moves
  // 100 towards it. The offset left is 200 / 200 = 1. At half size the same step is 150 pixels and
  // the base moves 50.
  MoveTo(far);
  ExpectNear(moves.back().value, {1, 0}, 1e-4f, "a dragged base keeps the value at length 1");
  ExpectNear(j->startPos(), p + Vector2{r * 0.5f, 0}, 1e-3f, "base dragged along");
  ExpectNear(Screen2(j->iBg), p + Vector2{r * 0.5f, 0}, 1e-3f, "ring drawn at the dragged base");
  EXPECT_NEAR(Vector2::Distance(Screen2(j->iBg), far), r, 1e-3f);
  ExpectNear(Screen2(j->iPoint), far, 1e-3f, "knob at the finger, on the rim");

  // Back towards the new base: nothing drags any more.
  MoveTo(j->startPos() + Vector2{0, -r * 0.25f});
  // The finger is 50 pixels below the dragged base at full size, so the value is -50 / 200 =
  // -0.25. Measured from the first touch point, x would not be 0.
  ExpectNear(moves.back().value, {0, -0.25f}, 1e-4f, "measured from the dragged base");
  Up(j->startPos());
  EXPECT_EQ(moves.back().action, Action::ENDED);
  EXPECT_FALSE(j->iBg->gameObject()->activeSelf()) << "base hidden once the finger lifts";
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, JoystickScaleTest, ::testing::Values(1.0f, 0.5f));

TEST_F(AvatarTest, StaticBaseStaysAndItsValueIsNotLimited) {
  BootOn();
  Play();
  UiJoystick* j = joystick();
  j->isStatic = true;
  const Vector2 p = Centre();
  Down(p);
  // The radius on the default screen is 200, so 300 pixels give 300 / 200 = 1.5. The value passes
  // 1 while the drawn knob is held at 200, so code that reads a static stick cannot count on a
  // length of at most 1.
  MoveTo(p + Vector2{300, 0});
  ExpectNear(moves.back().value, {1.5f, 0}, 1e-4f, "a static base reports the full offset");
  ExpectNear(j->startPos(), p, 1e-3f, "the base does not move");
  ExpectNear(Screen2(j->iBg), p, 1e-3f, "");
  ExpectNear(Screen2(j->iPoint), p + Vector2{200, 0}, 1e-3f, "the knob stops at the rim");
  Up(p + Vector2{300, 0});
}

TEST_F(AvatarTest, TouchAndReleaseWithoutMovingBeginsAndEndsInPlace) {
  BootOn();
  Play();
  const Vector3 before = AvatarPos();
  Down(Centre());
  Up(Centre());
  // Two frames with a finger give two reports and no EXECUTING between them, because the lift
  // comes in the frame right after the touch.
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].action, Action::BEGAN);
  ExpectNear(moves[0].value, {0, 0}, 1e-6f, "");
  EXPECT_EQ(moves[1].action, Action::ENDED);
  EXPECT_EQ(clicks,
            (std::vector<GestureRecognizerState>{GestureRecognizerState::Began, GestureRecognizerState::Ended}));
  // Addresses are compared, so an equal copy of the gesture would not pass.
  EXPECT_EQ(clickGesture, joystick()->pan.get()) << "onClick carries the joystick's own gesture";
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  // Half a second gives an unwanted walk time to show itself before the position is compared.
  StepSeconds(0.5f);
  EXPECT_LT(Vector3::Distance(AvatarPos(), before), 1e-3f) << "the avatar resumed and stopped where it stood";
  EXPECT_TRUE(avatar().nav()->isStopped);
}

TEST_F(AvatarTest, AFingerHeldStillKeepsReportingItsValue) {
  BootOn();
  Play();
  const Vector2 p = Centre();
  Drag(p, p + Vector2{0, 100}, 2);
  // Dropping the reports of the drag leaves only those that come from frames without new input.
  // The finger rests 100 pixels up from the base, so each must read 100 / 200 = 0.5.
  moves.clear();
  Step(10);
  ASSERT_EQ(moves.size(), 10u) << "one report per frame while the finger is down";
  for (const MoveEvent& e : moves) {
    EXPECT_EQ(e.action, Action::EXECUTING);
    ExpectNear(e.value, {0, 0.5f}, 1e-4f, "the held value");
  }
  Up(p + Vector2{0, 100});
  moves.clear();
  Step(5);
  EXPECT_TRUE(moves.empty()) << "nothing once the finger is up";
}

// ---- Walking --------------------------------------------------------------

struct WalkCase {
  const char* name;
  // The directions have length 1, also the slanted one: 0.6 and 0.8 squared add up to 1. Times 150
  // pixels they stay inside the radius of 200, so the stick reads 0.75 and its base is not
  // dragged.
  Vector2 screen;  // finger direction on screen
  Vector3 world;   // expected walking direction
};

// The case's name also stands for it in the test's parameter comment.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class WalkDirectionTest : public AvatarTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkDirectionTest, DragWalksTheAvatarThatWayUntilTheFingerLifts) {
  const WalkCase& c = GetParam();
  BootOn();
  Play();
  const Vector3 start = AvatarPos();
  const Vector2 p = Centre();
  Drag(p, p + c.screen * 150);
  // No touch is injected during this second. The walk goes on only because a held finger reports
  // its value each frame.
  StepSeconds(1);  // the finger stays where it is
  const Vector3 walked = AvatarPos() - start;
  EXPECT_GT(walked.magnitude(), 2.5f) << "a held stick keeps walking";
  // A dot product of 0.98 allows about 11 degrees between the walked line and the expected one.
  // The facing check below is looser, about 18 degrees at 0.95.
  EXPECT_GT(Vector3::Dot(walked.normalized(), c.world), 0.98f) << "screen x is world x, screen y world z";
  EXPECT_NEAR(walked.y, 0, 1e-3f);
  EXPECT_GT(Vector3::Dot(avatar().transform()->forward(), c.world), 0.95f) << "the agent turns the avatar";
  EXPECT_TRUE(Running());
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 0);

  Up(p + c.screen * 150);
  EXPECT_EQ(ends, 1);
  // The first half second lets the agent come to rest, and the second one shows that it stays
  // there. endMove has already come with the lift, before the body is required to stand.
  StepSeconds(0.5f);
  const Vector3 rest = AvatarPos();
  StepSeconds(0.5f);
  EXPECT_LT(Vector3::Distance(AvatarPos(), rest), 1e-3f) << "stopped";
  EXPECT_FALSE(Running());
}

// Left checks the sign on an axis that Right also covers, and DownRight checks that both screen
// axes map to the ground at once, with screen down becoming negative z.
INSTANTIATE_TEST_SUITE_P(Directions, WalkDirectionTest,
                         ::testing::Values(WalkCase{"Right", {1, 0}, {1, 0, 0}}, WalkCase{"Up", {0, 1}, {0, 0, 1}},
                                           WalkCase{"Left", {-1, 0}, {-1, 0, 0}},
                                           WalkCase{"DownRight", {0.6f, -0.8f}, {0.6f, 0, -0.8f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// One setting in which the stick must not move the avatar. Of these modes only Battle turns the
// agent off; in the others the agent stays on and the walk has to be refused in another way.
struct GateCase {
  const char* name;
  bool playing;
  GameMode mode;
  bool agentEnabled;  // after the mode change
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class WalkGateTest : public AvatarTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(WalkGateTest, JoystickWalksOnlyWhilePlayingInFreeMode) {
  const GateCase& c = GetParam();
  BootOn();
  if (c.playing)
    Play();
  else
    NVBehaviour::GAME->menuGame->Display();  // the joystick is live, the game is still at home
  // Read after the state change and before the mode change, so the comparison below isolates what
  // the mode itself does to the body.
  const bool kinematicBefore = avatar().rb()->isKinematic;
  player().SetCurrentGameMode(c.mode);
  EXPECT_EQ(avatar().nav()->enabled(), c.agentEnabled);
  EXPECT_EQ(avatar().rb()->isKinematic, c.mode == GameMode::Battle ? true : kinematicBefore)
      << "only a battle changes the body";

  const Vector3 start = AvatarPos();
  const Vector2 p = Centre();
  // The finger goes down and moves exactly as in the walking tests, so the gate is the only
  // difference that can keep the avatar in place.
  Drag(p, p + Vector2{150, 0});
  StepSeconds(1);
  EXPECT_FALSE(moves.empty()) << "the joystick itself still reports";
  EXPECT_LT(Vector3::Distance(AvatarPos(), start), 1e-3f) << "but the avatar stays";
  EXPECT_EQ(starts, 0);
  if (c.playing && c.agentEnabled) {
    EXPECT_TRUE(avatar().nav()->isStopped) << "input stops the agent";
  }
  Up(p + Vector2{150, 0});
  // The stick does send its ENDED on this lift, but no walk had begun, so the avatar must not
  // announce an end. A start and an end come in pairs.
  EXPECT_EQ(ends, 0);

  // The home case ends here, since a change of mode alone would not open its gate.
  if (!c.playing) return;
  // Back to free: the agent and the body come back, and the stick walks.
  player().SetCurrentGameMode(GameMode::Free);
  EXPECT_TRUE(avatar().nav()->enabled());
  EXPECT_FALSE(avatar().rb()->isKinematic);
  // The same drag that had no effect above must now walk. The avatar has not moved since start was
  // taken, so that point still serves for measuring.
  Drag(p, p + Vector2{150, 0});
  StepSeconds(0.5f);
  EXPECT_GT(AvatarPos().x - start.x, 1.0f);
  EXPECT_EQ(starts, 1);
}

// Home uses the Free mode, so only the game state can block it there. The other rows are playing,
// so only the mode can.
INSTANTIATE_TEST_SUITE_P(Gates, WalkGateTest,
                         ::testing::Values(GateCase{"Home", false, GameMode::Free, true},
                                           GateCase{"Battle", true, GameMode::Battle, false},
                                           GateCase{"Menu", true, GameMode::Menu, true},
                                           GateCase{"Trainer", true, GameMode::Trainer, true},
                                           GateCase{"Loose", true, GameMode::Loose, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AvatarTest, InactiveJoystickIgnoresGestures) {
  BootOn();
  Play();
  // Only the joystick's object is switched off. The touches are still injected, and neither the
  // move nor the click listeners may hear of them, not even of the lift.
  joystick()->gameObject()->SetActive(false);
  const Vector3 start = AvatarPos();
  Drag(Centre(), Centre() + Vector2{150, 0});
  StepSeconds(0.5f);
  Up(Centre() + Vector2{150, 0});
  EXPECT_TRUE(moves.empty());
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(starts, 0);
  EXPECT_LT(Vector3::Distance(AvatarPos(), start), 1e-3f);
}

// However it stops, a walk that began ends once: the HUD shows again and the base hides.
enum class Interrupt { Lift, Cancel, HideJoystick };

// The names serve both the printed parameter and the suite's test names. GoogleTest wants those
// unique and free of spaces and punctuation, so a new value needs a plain word here.
std::string Name(Interrupt i) {
  switch (i) {
    case Interrupt::Lift: return "Lift";
    case Interrupt::Cancel: return "Cancel";
    case Interrupt::HideJoystick: return "HideJoystick";
  }
  // Reached only by a value outside the three enumerators; it also gives each path through the
  // function a return.
  return "Unknown";
}
void PrintTo(Interrupt i, std::ostream* os) { *os << Name(i); }

class WalkEndTest : public AvatarTest, public ::testing::WithParamInterface<Interrupt> {};

TEST_P(WalkEndTest, AWalkThatBeganEndsOnce) {
  BootOn();
  Play();
  const Vector2 p = Centre(), q = p + Vector2{0, 150};
  Drag(p, q);
  StepSeconds(0.3f);
  // One start must be on record before the interruption, or the single end checked below would
  // prove nothing.
  ASSERT_EQ(starts, 1);
  switch (GetParam()) {
    case Interrupt::Lift: Up(q); break;
    case Interrupt::Cancel: Touch(TouchPhase::Canceled, q); break;
    case Interrupt::HideJoystick:
      // The finger stays down in this case. The end has to come from the joystick being hidden,
      // not from a touch event.
      joystick()->gameObject()->SetActive(false);
      Step(1);
      break;
  }
  EXPECT_EQ(moves.back().action, Action::ENDED);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(joystick()->isPan());
  EXPECT_FALSE(joystick()->iBg->gameObject()->activeSelf());
  StepSeconds(0.5f);
  const Vector3 rest = AvatarPos();
  StepSeconds(0.5f);
  EXPECT_LT(Vector3::Distance(AvatarPos(), rest), 1e-3f);
  // The finger is still down only when the joystick was hidden. Its late lift must not end the
  // walk a second time; in the other two cases the touch is already over.
  if (GetParam() == Interrupt::HideJoystick) Up(q);
  EXPECT_EQ(ends, 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, WalkEndTest,
                         ::testing::Values(Interrupt::Lift, Interrupt::Cancel, Interrupt::HideJoystick),
                         [](const auto& info) { return Name(info.param); });

// A thumb on the screen while the stick is hidden: held from a walk across the
// win screen, or put down while the stick's object was off. Back on the map it
// walks as soon as it moves, from where it is then; held still it does nothing.
class HeldThumbTest : public AvatarTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HeldThumbTest, AThumbHeldWhileTheStickWasHiddenWalksOnceItMoves) {
  const bool walkingBefore = GetParam();
  BootOn();
  Play();
  const Vector2 p = Centre(), q = p + Vector2{0, 150};
  // The two branches reach the same point by different ways: a finger down at q and an active
  // stick that is not following it. Only the first has a walk behind it, so the counters differ
  // from here on.
  if (walkingBefore) {
    Drag(p, q);
    StepSeconds(0.3f);
    ASSERT_EQ(starts, 1);
    NVBehaviour::GAME->Win();
    Step(1);
    EXPECT_EQ(ends, 1) << "hiding the stick ends the walk";
    NVBehaviour::GAME->Next();
  } else {
    joystick()->gameObject()->SetActive(false);
    // The whole drag happens while the stick is off, so it has seen neither the touch nor its
    // moves when it is switched on again.
    Drag(p, q);
    joystick()->gameObject()->SetActive(true);
  }
  StepSeconds(0.5f);
  // This is 1 after the walk across the win screen and 0 otherwise, which is why the checks below
  // compare with it and not with a fixed number.
  const int startsBefore = starts;
  const Vector3 rest = AvatarPos();
  StepSeconds(0.5f);
  EXPECT_LT(Vector3::Distance(AvatarPos(), rest), 1e-3f) << "a thumb held still does not walk";
  EXPECT_EQ(starts, startsBefore);

  moves.clear();
  // The move is 40 pixels to the right of where the thumb waited. The stick must take this point
  // as its new base, so the value is zero although the thumb first came down 150 pixels lower.
  const Vector2 r = q + Vector2{40, 0};
  MoveTo(r);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.front().action, Action::BEGAN) << "the first move takes the thumb up";
  ExpectNear(moves.front().value, {0, 0}, 1e-6f, "from where the thumb is now");
  ExpectNear(Screen2(joystick()->iBg), r, 1e-3f, "base under the thumb");
  EXPECT_TRUE(joystick()->iBg->gameObject()->activeInHierarchy());
  // The steps end 150 pixels to the right of the new base, so the stick points purely along x.
  // With the old base the walk would also carry on along z, which the check on z below rules out.
  for (int k = 1; k <= 5; ++k) MoveTo(r + Vector2{30.0f * k, 0});
  StepSeconds(0.5f);
  EXPECT_EQ(starts, startsBefore + 1);
  EXPECT_GT(AvatarPos().x - rest.x, 1.0f) << "it walks the way the thumb went";
  EXPECT_LT(std::fabs(AvatarPos().z - rest.z), 0.5f) << "not the way of the old walk";
  Up(r + Vector2{150, 0});
  EXPECT_EQ(moves.back().action, Action::ENDED);
  // Two walks have ended in the first case and one in the second; either way the ends match the
  // starts.
  EXPECT_EQ(ends, starts);
  EXPECT_FALSE(joystick()->isPan());
}

INSTANTIATE_TEST_SUITE_P(Ways, HeldThumbTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HeldAcrossTheWinScreen" : "DownWhileHidden"; });

// A lift and a new touch of the same finger in one frame (a slow frame in a
// browser that reuses touch ids): the old walk ends, the new one begins where
// the finger came down, a frame later, and walks.
TEST_F(AvatarTest, ALiftAndANewTouchOfOneFingerInOneFrameEndThenBeginAWalk) {
  BootOn();
  Play();
  const Vector2 p = Centre(), q = p + Vector2{0, 150}, again = p + Vector2{-200, -100};
  Drag(p, q);
  StepSeconds(0.3f);
  moves.clear();
  // Injected without running a frame. The Down that follows adds its touch and then steps once, so
  // the lift and the new touch reach the joystick in the same frame.
  InputModule::Of(world()).InjectTouch(kFinger, TouchPhase::Ended, q);
  Down(again);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].action, Action::ENDED);
  // No input is added for this frame. The BEGAN it brings is the touch held over from the frame
  // before, and its place must still be where the finger came down.
  Step(1);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1].action, Action::BEGAN);
  ExpectNear(joystick()->startPos(), again, 1e-3f, "the new walk starts under the finger");
  const Vector3 rest = AvatarPos();
  // The new drag goes to the right while the old one went up, so movement along x can come only
  // from the second walk.
  for (int k = 1; k <= 5; ++k) MoveTo(again + Vector2{30.0f * k, 0});
  StepSeconds(0.5f);
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(ends, 1);
  EXPECT_GT(AvatarPos().x - rest.x, 1.0f);
}

// ---- The team behind the avatar --------------------------------------------

TEST_F(AvatarTest, FollowersWalkInSingleFileBehindTheAvatar) {
  BootOn({DataMonster(0, 5), DataMonster(2, 4), DataMonster(4, 3)});
  ASSERT_EQ(followers().size(), 3u);
  Play();
  const Vector2 p = Centre();
  Drag(p, p + Vector2{150, 0});
  // Five seconds of walking draw the team out into a line, and the four seconds after the lift let
  // the followers close up before the spacing is measured.
  StepSeconds(5);
  Up(p + Vector2{150, 0});
  StepSeconds(4);

  const Vector3 a = AvatarPos();
  ASSERT_GT(a.x - kField.x, 15) << "the avatar walked along +x";
  // Each follower is compared with the one in front of it, not with the avatar. At a spacing of
  // 2.7 the third one therefore stands about 8.1 behind the avatar.
  Vector3 leader = a;
  for (std::size_t i = 0; i < followers().size(); ++i) {
    const Vector3 f = Pos(followers()[i]);
    EXPECT_LT(f.x, leader.x) << "follower " << i << " is behind the one in front";
    EXPECT_NEAR(Flat(f, leader), 2.7f, 0.15f) << "follower " << i << " keeps the spacing";
    EXPECT_NEAR(f.z, a.z, 0.3f) << "follower " << i << " is in the line";
    leader = f;
  }
}

TEST_F(AvatarTest, FollowPositionsFormASingleFile) {
  BootOn({DataMonster(0, 5), DataMonster(2, 4), DataMonster(4, 3)});
  ASSERT_EQ(followers().size(), 3u);
  Monster* stranger = Wild(kField + Vector3{20, 0, 20});
  // Spread them out so every answer is a different point.
  const std::vector<Vector3> spots = {kField + Vector3{-3, 0, 0}, kField + Vector3{-6, 0, 1},
                                      kField + Vector3{-9, 0, 2}};
  // No frame runs between placing the followers and asking for their targets, so none of them can
  // walk off its spot before the answers are compared.
  for (std::size_t i = 0; i < spots.size(); ++i) followers()[i]->transform()->SetPosition(spots[i]);
  struct Case {
    const Monster* m;
    Vector3 expected;
    const char* what;
  };
  const Vector3 a = AvatarPos();
  // The chain is avatar, first, second, third: each member gets the position of the one before it.
  // A monster that is not in the team gets the position of the last member.
  for (const Case& c : {Case{followers()[0].get(), a, "the first follower walks behind the avatar"},
                        Case{followers()[1].get(), spots[0], "the second behind the first"},
                        Case{followers()[2].get(), spots[1], "the third behind the second"},
                        Case{stranger, spots[2], "anyone else behind the last"}}) {
    EXPECT_LT(Vector3::Distance(avatar().GetFollowPos(c.m), c.expected), 1e-4f) << c.what;
  }
}

TEST_F(AvatarTest, ALoneFollowerAndAStrangerBothFollowTheAvatarOrTheLast) {
  BootOn({DataMonster(6, 5)});
  ASSERT_EQ(followers().size(), 1u);
  followers()[0]->transform()->SetPosition(kField + Vector3{-3, 0, 0});
  Monster* stranger = Wild(kField + Vector3{20, 0, 20});
  EXPECT_LT(Vector3::Distance(avatar().GetFollowPos(followers()[0].get()), AvatarPos()), 1e-4f);
  // With a team of one, the first follower is also the last, so the stranger is sent to it and not
  // to the avatar.
  EXPECT_LT(Vector3::Distance(avatar().GetFollowPos(stranger), kField + Vector3{-3, 0, 0}), 1e-4f);
}

TEST_F(AvatarTest, RespawnLaysTheTeamOutInFileBehindTheAvatar) {
  BootOn({DataMonster(0, 5), DataMonster(2, 4), DataMonster(4, 3)});
  // Facing +x: the file runs towards -x.
  avatar().transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  const Vector3 target = kField + Vector3{10, 0, -12};
  avatar().RespawnCharacter(target);
  EXPECT_LT(Vector3::Distance(AvatarPos(), target), 1e-3f);
  for (std::size_t i = 0; i < followers().size(); ++i) {
    // The target's x is 410, so the followers belong at 407.3, 404.6 and 401.9. The file depends
    // on the avatar's facing, which is why the rotation is set before the respawn.
    const Vector3 expected = target - Vector3{2.7f * static_cast<float>(i + 1), 0, 0};
    EXPECT_LT(Vector3::Distance(Pos(followers()[i]), expected), 1e-3f) << "follower " << i;
    EXPECT_TRUE(followers()[i]->nav()->isOnNavMesh()) << "follower " << i;
  }

  // Backed against the edge of the field, the file stops at the edge.
  const float edge = kField.x - kFieldHalf;
  // The avatar stands at x = 341 and the edge is at 340, so the first place in the file would be
  // 338.3, off the mesh. The followers must be kept on the field, or their agents would have
  // nothing to walk on.
  avatar().RespawnCharacter({edge + 1, 0, kField.z});
  for (std::size_t i = 0; i < followers().size(); ++i) {
    EXPECT_GE(Pos(followers()[i]).x, edge - 1e-3f) << "follower " << i;
    EXPECT_TRUE(followers()[i]->nav()->isOnNavMesh()) << "follower " << i;
  }
}

// Followers dropped onto one spot beside a standing avatar (within the follow
// distance, so none of them walks) part until they stand clear of one another,
// then keep still.
TEST_F(AvatarTest, FollowersOnOneSpotPartAndStandStill) {
  BootOn({DataMonster(0, 5), DataMonster(2, 4), DataMonster(4, 3)});
  Play();
  // The spot is 1.5 from the avatar, less than the follow spacing of 2.7, so any movement comes
  // from the followers making room for one another.
  const Vector3 spot = AvatarPos() + Vector3{1.5f, 0, 0};
  for (auto& f : followers()) f->TpMonster(spot);
  StepSeconds(3);
  for (std::size_t i = 0; i < followers().size(); ++i)
    for (std::size_t j = i + 1; j < followers().size(); ++j)
      EXPECT_GT(Flat(Pos(followers()[i]), Pos(followers()[j])), 0.7f - 0.05f) << i << " and " << j;
  std::vector<Vector3> rest;
  for (auto& f : followers()) rest.push_back(Pos(f));
  StepSeconds(1);
  for (std::size_t i = 0; i < followers().size(); ++i) {
    // The positions are compared exactly. Followers that kept nudging each other by tiny amounts
    // would fail here, even if they stayed far enough apart.
    EXPECT_EQ(Pos(followers()[i]), rest[i]) << "follower " << i;
    EXPECT_TRUE(followers()[i]->nav()->isOnNavMesh()) << "follower " << i;
  }
}

TEST_F(AvatarTest, EnablingWithoutFollowersRecreatesThemFromTheRoster) {
  BootOn({DataMonster(4, 7), DataMonster(9, 3)});
  ASSERT_EQ(followers().size(), 2u);
  for (auto& f : followers()) Destroy(f->gameObject());
  // The frame lets the destruction take effect, so the avatar is enabled with a team that is
  // really gone.
  Step(1);
  avatar().SetEnabled(false);
  avatar().SetEnabled(true);
  ASSERT_EQ(followers().size(), 2u);
  EXPECT_EQ(followers()[0]->id(), 4);
  EXPECT_EQ(followers()[1]->id(), 9);
  EXPECT_EQ(followers()[1]->currentState(), State::Follow);
  // The second round finds a living team. Building it again without looking would leave four
  // followers instead of two.
  avatar().SetEnabled(false);
  avatar().SetEnabled(true);
  EXPECT_EQ(followers().size(), 2u) << "a team that is there is left alone";
}

TEST_F(AvatarTest, DestroyingTheAvatarAnnouncesItThenTakesTheTeam) {
  BootOn({DataMonster(4, 7), DataMonster(9, 3)});
  // A copy of the references is needed, because the avatar and its own list go away. A reference
  // turns false once its monster is destroyed, which is how both checks below count the living.
  std::vector<Ref<Monster>> team = followers();
  // The value -1 tells a listener that was never called apart from one that was called when no
  // follower was left.
  int teamAliveAtAnnounce = -1;
  avatar().onDestroy.AddListener([&] {
    teamAliveAtAnnounce = static_cast<int>(std::count_if(team.begin(), team.end(), [](auto& m) { return bool(m); }));
  });
  Destroy(avatar().gameObject());
  Step(1);
  EXPECT_EQ(teamAliveAtAnnounce, 2) << "listeners hear it before the team goes";
  for (auto& m : team) EXPECT_FALSE(m) << "followers leave with the avatar";
}

TEST_F(AvatarTest, RefreshMonsterReloadsTheTeamFromTheReorderedRoster) {
  BootOn({DataMonster(4, 7), DataMonster(9, 3), DataMonster(2, 5), DataMonster(6, 2)});
  // Places 0 and 3 change over, so the roster 4, 9, 2, 6 becomes 6, 9, 2, 4. The team is its first
  // three entries, so monster 6 joins and monster 4 drops out.
  player().SwapToDataMonster(0, 3);
  avatar().RefreshMonster();
  std::vector<int> ids;
  for (auto& f : followers()) ids.push_back(f->id());
  EXPECT_EQ(ids, (std::vector<int>{6, 9, 2}));
  EXPECT_EQ(followers()[0]->lvl(), 2);
  EXPECT_EQ(followers()[0]->currentState(), State::Follow);
  EXPECT_EQ(store->GetString("MONSTERS1"),
            DumpJson(Json(
                std::vector<DataMonster>{DataMonster(6, 2), DataMonster(9, 3), DataMonster(2, 5), DataMonster(4, 7)})))
      << "saved in the new order";
}

// ---- Teleports --------------------------------------------------------------

TEST_F(AvatarTest, TeleportsWarpOnTheMeshOrMoveTheObject) {
  BootOn();
  // With the agent on: onto the mesh under the point.
  avatar().TpCharacter(kField + Vector3{5, 0.7f, 5});
  // The point asked for is 0.7 above the field, but with the agent on the avatar lands at height
  // 0, on the mesh.
  EXPECT_LT(Vector3::Distance(AvatarPos(), kField + Vector3{5, 0, 5}), 1e-3f);
  // Far from any mesh the agent cannot warp; the avatar still goes there.
  avatar().TpCharacter({-900, 0, -900});
  EXPECT_LT(Vector3::Distance(AvatarPos(), {-900, 0, -900}), 1e-3f);
  // Brings the avatar back to the field after the jump to a place without a mesh, before the agent
  // is switched off.
  avatar().TpCharacter(kField);
  // In a battle the agent is off: exactly the point given.
  player().SetCurrentGameMode(GameMode::Battle);
  // The height of 0.7 is kept this time, because no agent pulls the avatar down to the mesh.
  avatar().TpCharacter(kField + Vector3{1, 0.7f, 1});
  EXPECT_LT(Vector3::Distance(AvatarPos(), kField + Vector3{1, 0.7f, 1}), 1e-4f);
}

TEST_F(AvatarTest, ResetToLastPosRestoresPoseScaleAndAgent) {
  BootOn();
  const Vector3 spot = kField + Vector3{3, 0, -4};
  const Quaternion facing = Quaternion::Euler(0, 135, 0);
  avatar().TpCharacter(spot);
  avatar().transform()->SetRotation(facing);
  // Position and facing are stored here. What follows changes both, and the scale too, so a reset
  // that forgot one of them would show.
  avatar().SetLastPos();
  // A trainer fight moves and shrinks it.
  player().SetCurrentGameMode(GameMode::Battle);
  avatar().TpCharacter(kField + Vector3{20, 0, 20});
  avatar().transform()->SetRotation(Quaternion::Euler(0, 10, 0));
  avatar().transform()->SetLocalScale(Vector3::one() * 0.4f);
  avatar().ResetCharacterToLastPos();
  EXPECT_LT(Vector3::Distance(AvatarPos(), spot), 1e-3f);
  EXPECT_LT(Quaternion::Angle(avatar().transform()->rotation(), facing), 0.01f);
  EXPECT_EQ(avatar().transform()->localScale(), Vector3::one());
  // The test never leaves the Battle mode itself, so it is the reset that has to switch the agent
  // on again and set it on the mesh with no speed left over.
  EXPECT_TRUE(avatar().nav()->enabled());
  EXPECT_TRUE(avatar().nav()->isOnNavMesh());
  EXPECT_EQ(avatar().nav()->velocity, Vector3::zero());
}

// ---- Contacts ---------------------------------------------------------------

struct ContactCase {
  const char* name;
  bool playing;
  GameMode mode;
  int calls;  // per contact
};

void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class WildContactTest : public AvatarTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(WildContactTest, TouchingAWildMonsterAsksForOneWildBattlePerContact) {
  const ContactCase& c = GetParam();
  BootOn();
  if (c.playing) Play();
  player().SetCurrentGameMode(c.mode);
  std::vector<Monster*> asked;
  // The hook is replaced by a recorder, so a contact only notes which monster was passed and the
  // scene stays in place for the next contact.
  Character::startWildBattle = [&](Monster* m) { asked.push_back(m); };

  // Eight units away is well out of reach. The monster is then moved to half a unit, so the
  // contact begins at a known moment.
  Monster* wild = Wild(AvatarPos() + Vector3{8, 0, 0});
  Step(2);
  EXPECT_TRUE(asked.empty()) << "no contact yet";
  wild->transform()->SetPosition(AvatarPos() + Vector3{0.5f, 0, 0});
  Step(2);
  ASSERT_EQ(static_cast<int>(asked.size()), c.calls);
  if (c.calls > 0) {
    EXPECT_EQ(asked[0], wild);
  }
  Step(10);
  EXPECT_EQ(static_cast<int>(asked.size()), c.calls) << "a lasting contact asks once";
  // Moving the monster out for two frames ends the first contact. It comes back from another side,
  // and the total must be twice the count per contact: 2 while playing in the Free mode, 0 in the
  // other rows.
  wild->transform()->SetPosition(AvatarPos() + Vector3{8, 0, 0});
  Step(2);
  wild->transform()->SetPosition(AvatarPos() + Vector3{0, 0, 0.5f});
  Step(2);
  EXPECT_EQ(static_cast<int>(asked.size()), 2 * c.calls) << "a new contact asks again";
}

INSTANTIATE_TEST_SUITE_P(Modes, WildContactTest,
                         ::testing::Values(ContactCase{"PlayingFree", true, GameMode::Free, 1},
                                           ContactCase{"AtHome", false, GameMode::Free, 0},
                                           ContactCase{"Battle", true, GameMode::Battle, 0},
                                           ContactCase{"Menu", true, GameMode::Menu, 0},
                                           ContactCase{"Trainer", true, GameMode::Trainer, 0},
                                           ContactCase{"Loose", true, GameMode::Loose, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AvatarTest, TeamMonstersAndSceneryStartNoBattle) {
  BootOn({DataMonster(0, 5)});
  // The game is playing in the setting where a wild monster would start a battle, so the silence
  // below is due to what was touched.
  Play();
  int asked = 0;
  Character::startWildBattle = [&](Monster*) { ++asked; };
  followers()[0]->transform()->SetPosition(AvatarPos() + Vector3{0.4f, 0, 0});
  GameObject* rock = GameObject::Create("Rock");
  // The sphere has a radius of 0.5 and its centre is half a unit from the avatar, so it reaches
  // into the avatar's body and a contact really occurs.
  rock->transform()->SetPosition(AvatarPos() + Vector3{-0.5f, 0.5f, 0});
  rock->AddComponent<SphereCollider>(0.5f);
  Step(3);
  EXPECT_EQ(asked, 0);
}

// ---- Animation and footsteps -------------------------------------------------

TEST_F(AvatarTest, FootstepSoundFollowsTheGroundLayer) {
  setUpWorld = [this] { RegisterFootstepClips(); };
  BootOn();
  GameObject* model = avatar().anim()->gameObject();
  ASSERT_NE(model->GetComponent<CharacterAnimation>(), nullptr) << "the relay sits beside the animator";
  struct Case {
    int layer;
    const char* prefix;  // nullptr: silence
  };
  // Layers 18 and 26 lie just outside the range that has footsteps and 0 lies far from it. They
  // check that neither end of the range is off by one.
  for (const Case& c : {Case{18, nullptr}, Case{19, "Footstep_Concrete"}, Case{20, "Footstep_Grass"},
                        Case{21, "Footstep_Wood"}, Case{22, "Footstep_Stone"}, Case{23, "Footstep_Snow"},
                        Case{24, "Footstep_Metal"}, Case{25, "Footstep_Sand"}, Case{26, nullptr}, Case{0, nullptr}}) {
    field->layer = c.layer;
    Step(3);  // past the repeat guard
    // Read directly before the message, so only a sound started by this one step can change it.
    const long before = Sounds()->effectsPlayed();
    // The message stands in for the walk animation, so the sound can be tested for each layer
    // while the avatar stands still.
    model->SendMessage("Footstep");
    auto playing = JustPlayed("Footstep_");
    if (!c.prefix) {
      EXPECT_EQ(Sounds()->effectsPlayed(), before) << "layer " << c.layer << " has no footsteps";
      EXPECT_TRUE(playing.empty());
      continue;
    }
    ASSERT_EQ(playing.size(), 1u) << "layer " << c.layer;
    // With the player's own prefix cut off, a name such as Footstep_Grass3 remains. It must be
    // exactly one character longer than the layer's prefix, and that character must be 1 to 4.
    const std::string name = playing[0]->gameObject()->name.substr(std::string("AudioSourceEffects-").size());
    ASSERT_EQ(name.rfind(c.prefix, 0), 0u) << name;
    ASSERT_EQ(name.size(), std::string(c.prefix).size() + 1) << name;
    const char n = name.back();
    EXPECT_TRUE(n >= '1' && n <= '4') << name;
    EXPECT_FLOAT_EQ(playing[0]->volume, 0.1f);
    EXPECT_GE(playing[0]->pitch, 0.8f);
    EXPECT_LE(playing[0]->pitch, 1.2f);
  }
}

TEST_F(AvatarTest, FootstepsDrawAllFourSoundsAndVaryThePitch) {
  setUpWorld = [this] { RegisterFootstepClips(); };
  BootOn();
  GameObject* model = avatar().anim()->gameObject();
  std::set<std::string> names;
  std::set<float> pitches;
  // If the four sounds are equally likely and drawn independently, the chance that one is missing
  // after 40 draws is about 4 times 0.75 to the 40th power, or 4 in 100,000. Far fewer rounds
  // would make the check on four names fail by chance.
  for (int i = 0; i < 40; ++i) {
    Step(3);
    model->SendMessage("Footstep");
    for (AudioSource* s : JustPlayed("Footstep_Grass")) {
      names.insert(s->gameObject()->name);
      pitches.insert(s->pitch);
    }
  }
  EXPECT_EQ(names.size(), 4u) << "Footstep_Grass1 to Footstep_Grass4";
  EXPECT_GT(pitches.size(), 10u);
}

TEST_F(AvatarTest, WalkingPutsTwoFootstepsInEveryCycle) {
  setUpWorld = [this] { RegisterFootstepClips(); };
  BootOn();
  Play();
  long before = Sounds()->effectsPlayed();
  StepSeconds(2);
  EXPECT_EQ(Sounds()->effectsPlayed(), before) << "standing still makes no steps";
  EXPECT_FALSE(Running());

  const Vector2 p = Centre();
  // The drag is short and the finger stays down, so the walk is under way when the count begins.
  Drag(p, p + Vector2{0, 150}, 2);
  const float walk = 4 * content::kAvatarWalkCycle;
  before = Sounds()->effectsPlayed();
  StepSeconds(walk);
  const long steps = Sounds()->effectsPlayed() - before;
  // Four cycles with two steps each make 8. The window does not start on a cycle's boundary, so
  // one step more or less is allowed.
  EXPECT_GE(steps, 7) << "about two a cycle";
  EXPECT_LE(steps, 9);
  EXPECT_EQ(avatar().anim()->GetCurrentAnimatorStateInfo().IsName("walk"), true);
  Up(p + Vector2{0, 150});
  StepSeconds(1);
  EXPECT_TRUE(avatar().anim()->GetCurrentAnimatorStateInfo().IsName("idle"));
}

TEST_F(AvatarTest, AvatarTemplateCarriesWhatTheGameLooksFor) {
  BootOn();
  GameObject* root = avatar().gameObject();
  EXPECT_EQ(root->tag, "Player");
  EXPECT_EQ(root->layer, LayerMask::NameToLayer("Player"));
  EXPECT_EQ(root->transform()->parent(), NVBehaviour::PLAYER->transform());
  auto* body = root->GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  auto* capsule = root->GetComponent<CapsuleCollider>();
  ASSERT_NE(capsule, nullptr);
  EXPECT_FALSE(capsule->isTrigger);
  // What a wild monster's avatar search finds.
  auto found = Physics::OverlapSphere(AvatarPos() + Vector3{2, 0, 0}, 2.5f, LayerMask::GetMask("Player"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->GetComponentInParent<Character>(), &avatar());
  EXPECT_NE(root->transform()->Find("CameraTarget"), nullptr);
  ASSERT_NE(avatar().combatCharacter(), nullptr) << "the potion thrower";
  EXPECT_EQ(avatar().combatCharacter(), root->GetComponent<CombatCharacter>());
}

// ---- Camera facing -------------------------------------------------------------

TEST_F(AvatarTest, LookAtCamFacesTheCameraAfterEveryFrame) {
  BootOn();
  Transform* cam = NVBehaviour::CAM->transform();
  GameObject* plate = GameObject::Create("Plate");
  plate->AddComponent<LookAtCam>();
  // Wherever the plate stands, it faces the camera as that frame draws it.
  for (Vector3 at : {Vector3{2, 1, 3}, Vector3{12, 3, 4}, Vector3{-5, 0, -20}}) {
    plate->transform()->SetPosition(at);
    Step(1);
    // The camera is read after the frame, once it has moved. The dot product allows less than one
    // degree, so a plate turned before the camera's last movement could fail.
    const Vector3 towards = (cam->position() - at).normalized();
    EXPECT_GT(Vector3::Dot(plate->transform()->forward(), towards), 0.9999f);
  }
}

// ---- The pan dispatcher -----------------------------------------------------------

class RecordingMovable : public Movable {
 public:
  // Points to a list owned by the test. It must be set before the first gesture arrives, because
  // each override writes through it without a check.
  std::vector<std::string>* log = nullptr;
  const Pan* expected = nullptr;
  // Marks whether the gesture passed along equals the controller's own, so the log shows a wrong
  // one as "other".
  std::string Tag(const Pan& p) { return expected && p == *expected ? "pan" : "other"; }
  // Rounding to whole numbers keeps small floating point errors out of the text, so the log can be
  // compared word for word.
  static std::string F(float v) { return std::to_string(static_cast<int>(std::lround(v))); }
  void GesturePanDelta(float x, float y) override { log->push_back("delta " + F(x) + "," + F(y)); }
  void GesturePanDelta(float x, float y, const Pan& p) override {
    log->push_back("delta " + F(x) + "," + F(y) + " " + Tag(p));
  }
  void GesturePanDeltaX(float x) override { log->push_back("deltaX " + F(x)); }
  void GesturePanDeltaX(float x, const Pan& p) override { log->push_back("deltaX " + F(x) + " " + Tag(p)); }
  void GesturePanDeltaY(float y) override { log->push_back("deltaY " + F(y)); }
  void GesturePanDeltaY(float y, const Pan& p) override { log->push_back("deltaY " + F(y) + " " + Tag(p)); }
  void GesturePanDown() override { log->push_back("down"); }
  void GesturePanDown(const Pan& p) override { log->push_back("down " + Tag(p)); }
  void GesturePanUp() override { log->push_back("up"); }
  void GesturePanUp(const Pan& p) override { log->push_back("up " + Tag(p)); }
  void GesturePanDistance(float x, float y) override { log->push_back("distance " + F(x) + "," + F(y)); }
};

TEST_F(AvatarTest, PanControllerFeedsEveryActiveMovableUnderTheGame) {
  screen = {624, 1344};  // half the reference: movements arrive doubled
  BootOn();
  Transform* gameRoot = NVBehaviour::GAME->transform();
  std::vector<std::string> seen, hidden;
  GameObject* a = GameObject::Create("Receiver");
  // Only the parent decides who is fed here. The receiver and the sleeper hang under the Game
  // object, while the outsider below is left at the root of the scene.
  a->transform()->SetParent(gameRoot, false);
  auto* rx = a->AddComponent<RecordingMovable>();
  rx->log = &seen;
  GameObject* off = GameObject::Create("Sleeper");
  off->transform()->SetParent(gameRoot, false);
  // The sleeper and the outsider share one list that must stay empty, so a single check covers
  // both.
  off->AddComponent<RecordingMovable>()->log = &hidden;
  off->SetActive(false);
  GameObject* outside = GameObject::Create("Outsider");
  outside->AddComponent<RecordingMovable>()->log = &hidden;

  GameObject* host = GameObject::Create("PanController");
  auto* pc = host->AddComponent<PanController>();
  rx->expected = &pc->pan();
  Step(1);
  // Three movables exist, but only the active one under the Game object may be registered.
  ASSERT_EQ(pc->movables().size(), 1u);

  const Vector2 p{100, 1150};  // clear of the home screen's buttons
  Down(p);
  MoveTo(p + Vector2{20, 10});
  MoveTo(p + Vector2{30, 30});
  Up(p + Vector2{30, 30});
  // Distance is measured from where the finger came down and delta from the frame before. The
  // second move ends 30,30 pixels from the start, so the distance is 60,60 when doubled; the step
  // itself was 10,20 pixels, so the delta is 20,40. Each event comes first without the gesture and
  // then with it, except distance, which has one form. The lift happens at the last point and adds
  // no delta.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "down", "down pan",                                                                //
                      "distance 40,20", "delta 40,20", "delta 40,20 pan", "deltaX 40", "deltaX 40 pan",  //
                      "deltaY 20", "deltaY 20 pan",                                                      //
                      "distance 60,60", "delta 20,40", "delta 20,40 pan", "deltaX 20", "deltaX 20 pan",  //
                      "deltaY 40", "deltaY 40 pan",                                                      //
                      "up", "up pan"}));
  EXPECT_TRUE(hidden.empty()) << "inactive receivers and those outside the Game object hear nothing";

  seen.clear();
  Destroy(host);
  // A frame passes so that the controller is gone before the next finger comes down. The receiver
  // itself is still alive and active, so its silence shows that nothing feeds it any more.
  Step(1);
  Drag(p, p + Vector2{50, 0});
  Up(p + Vector2{50, 0});
  EXPECT_TRUE(seen.empty()) << "its gesture left with it";
}

}  // namespace
