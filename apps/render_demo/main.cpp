// A small scene that exercises the renderer: lit low-poly meshes, blob
// shadows, particles, a trail, a line, billboards and a virtual camera that
// hands over to another one every few seconds. Runs in a window, in the
// browser, or headless (--headless --frames N).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/app/app_loop.h"
#include "engine/app/debug_query.h"
#include "engine/storage/player_prefs.h"
#if defined(CF_HAVE_LOCAL_STORAGE)
#include "engine/storage/backends/web/local_storage_store.h"
#endif
#include "engine/render/render.h"
#include "engine/resources/sprite.h"
#include "engine/ui/ui.h"

using namespace cf;

namespace {

// Walks the avatar round a circle and swaps the cameras now and then.
class DemoDirector : public Component {
 public:
  // MakeDemoScene fills these after the objects exist, and MakeUi adds hpBar and clock. Update
  // tests each reference it uses for null, so an object that has gone just stops being animated.
  Ref<Transform> avatar, orb;
  Ref<GameObject> arenaCam;
  Ref<ParticleSystem> fountain;
  Ref<LineRenderer> line;
  Ref<Image> hpBar;
  Ref<Text> clock;
  // Seconds run so far. Poses, bar and camera swaps are computed from this total and not stepped
  // from the last frame, so uneven frame times add no drift.
  float t = 0;
  // Counts this run only, while "demo.taps" goes through the preference store; the debug query
  // reports both.
  int touchesBegan = 0;
  Vector2 lastTouch;
  void Update() override {
    t += Time::deltaTime();
    // Each new finger counts as a tap, kept in the preference store.
    for (const Touch& touch : Input::touches())
      if (touch.phase == TouchPhase::Began) {
        // Two fingers landing in the same frame add two, and lastTouch keeps the later one in the
        // list.
        ++touchesBegan;
        lastTouch = touch.position;
        PlayerPrefs::SetInt("demo.taps", PlayerPrefs::GetInt("demo.taps") + 1);
      }
    if (Transform* a = avatar.get()) {
      // At 0.35 radians a second, a lap of the 6-unit circle takes about 18 s.
      float ang = t * 0.35f;
      Vector3 p{std::cos(ang) * 6.0f, 0, std::sin(ang) * 6.0f};
      // The circle's tangent, already of length 1: at angle 0 the avatar stands at (6, 0, 0) and
      // faces (0, 0, 1).
      Vector3 fwd{-std::sin(ang), 0, std::cos(ang)};
      a->SetPositionAndRotation(p, Quaternion::LookRotation(fwd));
      if (LineRenderer* l = line.get()) {
        l->SetPosition(0, p + Vector3{0, 0.3f, 0});
        // Three units ahead along the tangent. Indexes 0 and 1 rely on the SetPositionCount(2) in
        // MakeDemoScene.
        l->SetPosition(1, p + fwd * 3.0f + Vector3{0, 0.3f, 0});
      }
    }
    if (Transform* o = orb.get()) {
      float a = t * 2.0f;
      // Circles (0, 8) at radius 2.5 while the height swings between 1 and 2. The factor 1.7 keeps
      // the bobbing out of step with the laps.
      o->SetPosition({std::cos(a) * 2.5f, 1.5f + std::sin(a * 1.7f) * 0.5f, 8 + std::sin(a) * 2.5f});
    }
    // The cosine is mapped to 0..1: the bar starts full, is empty at about 3.9 s and full again at
    // about 7.9 s.
    if (Image* hp = hpBar.get()) hp->SetFillAmount(0.5f + 0.5f * std::cos(t * 0.8f));
    // The cast drops the fraction, so 59.9 s still reads 59. The tap figure comes from the store
    // and so may include earlier runs.
    if (Text* c = clock.get())
      c->text = "Time <b>" + std::to_string(static_cast<int>(t)) + "</b> s   Taps <b>" +
                std::to_string(PlayerPrefs::GetInt("demo.taps")) + "</b>";
    // Every 6 s the arena camera takes over for 3 s.
    if (GameObject* c = arenaCam.get()) c->SetActive(std::fmod(t, 6.0f) > 3.0f);
  }
};

// The seed alone settles height and leaf colour, so a given seed gives the same tree each time.
std::shared_ptr<Mesh> TreeMesh(std::uint64_t seed) {
  Rng rng(seed);
  MeshBuilder b;
  // Drawn before the leaf colour; swapping the two draws would change how each seed's tree looks.
  float h = rng.Range(1.6f, 2.6f);
  b.SetTransform({0, 0.4f, 0}).AddCylinder(0.15f, 0.8f, 6, Color::FromHex(0x8a5a2b));
  Color leaf = Color::Lerp(Color::FromHex(0x2f7d32), Color::FromHex(0x7cb342), rng.value());
  b.SetTransform({0, 0.8f + h * 0.35f, 0}).AddCone(0.9f, h * 0.7f, 7, leaf);
  // Both cones scale with h so that they overlap: for h = 2 the lower is placed at 1.5 with height
  // 1.4, the upper at 2.2 with height 1.1.
  b.SetTransform({0, 0.8f + h * 0.7f, 0}).AddCone(0.65f, h * 0.55f, 7, leaf * 1.1f);
  return b.Build("Tree");
}

std::shared_ptr<Mesh> MonsterMesh(std::uint64_t seed, Color top, Color belly) {
  MeshBuilder b;
  BlobShape body;
  body.radii = {0.55f, 0.5f, 0.5f};
  body.seed = seed;
  body.top = top;
  body.bottom = belly;
  body.gradientLow = 0.2f;
  body.gradientHigh = 0.6f;
  b.SetTransform({0, 0.5f, 0}).AddBlob(body);
  // Mirrors eye, pupil and horn across x = 0; the sign also flips the tilt, so both horns lean
  // outwards.
  for (float side : {-1.0f, 1.0f}) {
    b.SetTransform({0.2f * side, 0.72f, 0.42f}).AddIcosphere(0.09f, 1, Color::white());
    // The pupil reaches z = 0.49 + 0.045 = 0.535, past the white's 0.42 + 0.09 = 0.51, so it shows
    // in front instead of being buried.
    b.SetTransform({0.2f * side, 0.72f, 0.49f}).AddIcosphere(0.045f, 0, Color::black());
    b.SetTransform({0.3f * side, 1.05f, 0.05f}, Quaternion::Euler(0, 0, -25 * side)).AddCone(0.1f, 0.3f, 5, top * 0.8f);
  }
  return b.Build("Monster");
}

// A white rounded rectangle with a nine-slice border, drawn in code.
std::shared_ptr<Sprite> RoundedSprite(int size, int radius) {
  auto s = std::make_shared<Sprite>();
  s->name = "Rounded";
  s->width = s->height = size;
  // Four bytes a pixel, with alpha last.
  s->pixels.resize(static_cast<std::size_t>(size * size * 4));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // How far the pixel's centre lies outside the inner rectangle on this axis, or 0 within it.
      // With size 64 and radius 24, x = 0 and x = 63 both give 23.5, and x = 24 gives 0. The size
      // must be at least twice the radius.
      float dx = std::max({radius - x - 0.5f, 0.0f, x + 0.5f - (size - radius)});
      float dy = std::max({radius - y - 0.5f, 0.0f, y + 0.5f - (size - radius)});
      float d = std::sqrt(dx * dx + dy * dy) - radius;
      // d is the signed distance to the rounded edge, negative inside, and this makes it a ramp
      // one pixel wide. The corner pixel has d of about 9.2 and alpha 0; one halfway along a side
      // has d = -0.5 and alpha 1.
      float a = Mathf::Clamp01(0.5f - d);
      std::uint8_t* p = &s->pixels[static_cast<std::size_t>((y * size + x) * 4)];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(a * 255);
    }
  // A border as wide as the radius keeps the curves inside the unstretched corners. For 64 and 24,
  // the middle 16 pixels are what stretches.
  for (float& b : s->border) b = static_cast<float>(radius);
  s->version = 1;
  return s;
}

// Both pointers are used without a test, so the director and the monster must exist before this
// call. One rounded sprite is shared by the panel, the bar's back and the label.
void MakeUi(DemoDirector* d, GameObject* monster) {
  auto rounded = RoundedSprite(64, 24);
  Canvas* canvas = ui::CreateCanvas("HUD");
  Image* panel = ui::CreateImage("Panel", canvas->transform(), {1100, 260}, {0, 1100}, {0.1f, 0.15f, 0.1f, 0.75f});
  panel->sprite = rounded;
  panel->type = Image::Type::Sliced;
  Text* title = ui::CreateText("Title", panel->transform(), "Critterfield — <color=#ffca28>render</color> demo",
                               {1040, 110}, {0, 50});
  title->fontSize = 64;
  title->fontStyle = FontStyle::Bold;
  title->color = Color::white();
  title->alignment = TextAnchor::MiddleCenter;
  // Starts empty because DemoDirector::Update writes the text each frame.
  Text* clock = ui::CreateText("Clock", panel->transform(), "", {1040, 80}, {0, -60});
  clock->fontSize = 48;
  clock->color = {0.85f, 0.95f, 0.85f, 1};
  clock->alignment = TextAnchor::MiddleCenter;
  Image* back = ui::CreateImage("HpBack", canvas->transform(), {900, 60}, {0, -1150}, {0, 0, 0, 0.5f});
  back->sprite = rounded;
  back->type = Image::Type::Sliced;
  Image* hp = ui::CreateImage("Hp", back->transform(), {880, 44}, {0, 0}, Color::FromHex(0x66bb6a));
  // The Filled type is what makes the fill amount set in DemoDirector::Update cut the bar.
  hp->type = Image::Type::Filled;
  hp->fillMethod = Image::FillMethod::Horizontal;
  d->hpBar = hp;
  d->clock = clock;

  // A label above a monster, in the world.
  GameObject* cgo = ui::CreateUIObject("Label");
  // With false the label takes its local values as they are, so the position and scale set below
  // are relative to the monster.
  cgo->transform()->SetParent(monster->transform(), false);
  auto* wc = cgo->AddComponent<Canvas>();
  wc->renderMode = RenderMode::WorldSpace;
  RectTransform::Of(cgo)->SetSizeDelta({220, 60});
  cgo->transform()->SetLocalPosition({0, 1.5f, 0});
  // Brings the 220 by 60 canvas down to 2.2 by 0.6 world units.
  cgo->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
  cgo->AddComponent<Billboard>();
  Image* lb = ui::CreateImage("Back", cgo->transform(), {220, 60}, {}, {0.9f, 0.2f, 0.2f, 0.85f});
  lb->sprite = rounded;
  lb->type = Image::Type::Sliced;
  Text* name = ui::CreateText("Name", cgo->transform(), "Lv 7", {200, 56}, {});
  name->fontSize = 40;
  name->fontStyle = FontStyle::Bold;
  name->color = Color::white();
  name->alignment = TextAnchor::MiddleCenter;
}

// The material is shared, not copied: ground, trees, monsters and avatar all get the same "Lit"
// one, so changing it changes them all.
GameObject* MeshObject(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                       Vector3 pos) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetPosition(pos);
  go->AddComponent<MeshFilter>(std::move(mesh));
  go->AddComponent<MeshRenderer>(std::move(mat));
  return go;
}

void MakeDemoScene() {
  auto lit = Material::Create(ShaderKind::Lit, Color::white(), "Lit");

  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>()->intensity = 1.0f;
  RenderSettings::Get().ambientLight = {0.38f, 0.4f, 0.48f, 1};
  RenderSettings::Get().fog = true;
  // The same colour as the camera's background below, so distant things fade into the sky; change
  // both together.
  RenderSettings::Get().fogColor = {0.62f, 0.8f, 0.95f, 1};
  RenderSettings::Get().fogStartDistance = 25;
  RenderSettings::Get().fogEndDistance = 70;
  // Reports flat ground at height 0, although the mesh itself ripples slightly.
  RenderSettings::Get().groundHeight = [](Vector3) { return 0.0f; };

  auto ground =
      MeshBuilder()
          .AddGrid(
              {80, 80}, 40, 40, [](float x, float z) { return 0.15f * std::sin(x * 0.4f) * std::cos(z * 0.3f); },
              [](Vector3 p) {
                float k = 0.5f + 0.5f * std::sin(p.x * 0.21f + p.z * 0.17f);
                return Color::Lerp(Color::FromHex(0x6fbf4a), Color::FromHex(0x9ccc65), k);
              })
          .Build("Ground");
  // Lowered by 0.1, the ripple of 0.15 either way runs from -0.25 to 0.05, close under the objects
  // standing at 0.
  MeshObject("Ground", ground, lit, {0, -0.1f, 0});

  // A fixed seed gives the same forest each run. The angle is drawn before the radius, and a
  // radius of at least 10 keeps trunks off the avatar's 6-unit circle.
  Rng rng(5);
  for (int i = 0; i < 24; ++i) {
    float a = rng.Range(0.0f, 6.283f), r = rng.Range(10.0f, 30.0f);
    GameObject* tree =
        MeshObject("Tree", TreeMesh(static_cast<std::uint64_t>(i) + 1), lit, {std::cos(a) * r, 0, std::sin(a) * r});
    tree->GetComponent<MeshRenderer>()->castShadows = true;
  }

  const Color tops[] = {Color::FromHex(0xff7043), Color::FromHex(0x42a5f5), Color::FromHex(0xab47bc),
                        Color::FromHex(0xffca28)};
  GameObject* firstMonster = nullptr;
  // The index also picks from tops, so the count must not pass its four entries. The monsters
  // stand at x = -4.5, -1.5, 1.5 and 4.5.
  for (int i = 0; i < 4; ++i) {
    GameObject* m =
        MeshObject("Monster", MonsterMesh(static_cast<std::uint64_t>(i) * 7 + 3, tops[i], Color::FromHex(0xfff3e0)),
                   lit, {-4.5f + i * 3.0f, 0, 9});
    // The mesh's eyes are on its +z side; the half turn makes it look back towards the avatar's
    // circle.
    m->transform()->SetEulerAngles({0, 180, 0});
    m->AddComponent<BlobShadow>()->radius = 0.7f;
    if (i == 1) firstMonster = m;
  }

  GameObject* avatar =
      MeshObject("Avatar", MeshBuilder::Capsule(0.35f, 1.4f, 10, 3, Color::FromHex(0xef5350)), lit, {});
  // Replaces the plain capsule with body, head and hat merged into one mesh. Each SetTransform
  // places the shape added after it.
  avatar->GetComponent<MeshFilter>()->SetSharedMesh(MeshBuilder()
                                                        .SetTransform({0, 0.7f, 0})
                                                        .AddCapsule(0.35f, 1.4f, 8, 3, Color::FromHex(0xef5350))
                                                        .SetTransform({0, 1.55f, 0})
                                                        .AddIcosphere(0.3f, 1, Color::FromHex(0xffccbc))
                                                        .SetTransform({0, 1.75f, 0})
                                                        .AddCylinder(0.33f, 0.12f, 10, Color::FromHex(0x1e88e5))
                                                        .Build("Avatar"));
  avatar->AddComponent<BlobShadow>()->radius = 0.5f;
  auto* line = avatar->AddComponent<LineRenderer>();
  line->SetPositionCount(2);
  line->startWidth = 0.12f;
  line->endWidth = 0.04f;
  line->startColor = {1, 1, 1, 0.9f};
  line->endColor = {1, 1, 1, 0.1f};

  GameObject* orb = MeshObject("Orb", MeshBuilder::Icosphere(0.2f, 1, Color::FromHex(0xfff176)),
                               Material::Create(ShaderKind::Unlit, Color::white(), "Glow"), {0, 1.5f, 8});
  auto* trail = orb->AddComponent<TrailRenderer>();
  // The orb circles at about 5 units a second, so 0.8 s of trail covers roughly a quarter of its
  // lap.
  trail->time = 0.8f;
  trail->startWidth = 0.3f;
  trail->startColor = {1, 0.95f, 0.5f, 0.9f};
  trail->endColor = {1, 0.5f, 0.2f, 0};
  orb->AddComponent<BlobShadow>()->radius = 0.3f;

  GameObject* fx = GameObject::Create("Fountain");
  // Pitching by -90 degrees points the emitter's forward axis straight up.
  fx->transform()->SetPositionAndRotation({0, 0.2f, 12}, Quaternion::Euler(-90, 0, 0));
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->SetSharedMaterial(Material::Create(ShaderKind::Additive, Color::white(), "Sparks"));
  ps->main.startLifetime = MinMaxFloat(0.8f, 1.4f);
  ps->main.startSpeed = MinMaxFloat(3, 5);
  ps->main.startSize = MinMaxFloat(0.15f, 0.35f);
  ps->main.startColor = MinMaxColor(Color::FromHex(0x80deea), Color::FromHex(0xffffff));
  ps->main.gravityModifier = 0.6f;
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  // With lifetimes of 0.8 to 1.4 s, this settles at about 66 live particles.
  ps->emission.rateOverTime = 60;
  ps->shape.angle = 15;
  ps->shape.radius = 0.2f;
  ps->colorOverLifetime.enabled = true;

  GameObject* camGo = GameObject::Create("Main Camera");
  camGo->tag = "MainCamera";
  auto* cam = camGo->AddComponent<Camera>();
  cam->backgroundColor = {0.62f, 0.8f, 0.95f, 1};
  cam->farClipPlane = 200;
  camGo->AddComponent<CameraBrain>();

  auto* follow = GameObject::Create("Follow Rig")->AddComponent<VirtualCamera>();
  follow->SetPortraitFollow(avatar->transform(), 7, 9, 1);

  GameObject* arena = GameObject::Create("Arena Camera");
  arena->transform()->SetPosition({6, 3.5f, 3});
  arena->transform()->LookAt(Vector3{0, 0.5f, 9});
  auto* av = arena->AddComponent<VirtualCamera>();
  av->body = VirtualCamera::Body::Transform;
  av->aim = VirtualCamera::Aim::Transform;
  // Lets this camera win over the follow rig whenever it is active, so the director swaps views
  // just by toggling the object.
  av->priority = 20;
  av->fieldOfView = 50;
  // Off at the start, as the director keeps it for the first 3 s.
  arena->SetActive(false);

  // Made last, since it needs references to the objects above.
  auto* d = GameObject::Create("Director")->AddComponent<DemoDirector>();
  d->avatar = avatar->transform();
  d->orb = orb->transform();
  d->arenaCam = arena;
  d->fountain = ps;
  d->line = line;
  MakeUi(d, firstMonster);
}

}  // namespace

int main(int argc, char** argv) {
  AppConfig cfg = ParseAppArgs(argc, argv);
  cfg.title = "Critterfield render demo";
  // Static so that the captureless callbacks below can use it, and so that it outlives main where
  // the browser's loop goes on. It must exist before the scene is built.
  static World world(1);
#if defined(CF_HAVE_LOCAL_STORAGE)
  // Must come before the first preference access, or the launch count would be read from another
  // backend.
  PlayerPrefs::SetBackend(std::make_shared<LocalStorageStore>());
#endif
  PlayerPrefs::SetInt("demo.launches", PlayerPrefs::GetInt("demo.launches") + 1);
  MakeDemoScene();
  // The touch fields appear only when a director is found, so a reader of this JSON must allow for
  // their absence.
  DebugQuery::SetProvider([] {
    auto* d = FindObjectOfType<DemoDirector>();
    std::string j = "{\"frames\":" + std::to_string(DebugQuery::frames());
    j += ",\"launches\":" + std::to_string(PlayerPrefs::GetInt("demo.launches"));
    j += ",\"taps\":" + std::to_string(PlayerPrefs::GetInt("demo.taps"));
    if (d)
      j += ",\"touchesBegan\":" + std::to_string(d->touchesBegan) + ",\"lastTouch\":[" +
           std::to_string(d->lastTouch.x) + "," + std::to_string(d->lastTouch.y) + "]";
    j += ",\"screen\":[" + std::to_string(Screen::width()) + "," + std::to_string(Screen::height()) + "]}";
    return j;
  });
  cfg.onPause = [](bool p) { world.Pause(p); };
  // The final state on stdout, for scripted runs.
  cfg.onQuit = [] { std::printf("%s\n", DebugQuery::Json().c_str()); };
  long frames = 0;
  return RunApp(cfg, [&frames](float dt) {
    world.Tick(dt);
    ++frames;
    // Tested after the tick, so the frame that asks to quit is still completed.
    return !world.quitRequested();
  });
}
