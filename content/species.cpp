// The species catalogue: six evolution lines and four species of their own.
#include "content/species.h"

#include "content/visuals/creature_model.h"
#include "content/visuals/sprites.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/color_changer.h"
#include "game/monsters/event_anim_monster.h"
#include "game/monsters/monster_stat.h"

namespace cf::content {

namespace {
constexpr Color kEye{0.12f, 0.1f, 0.14f};

// Health grows by 2 x pv per level and damage by 0.5 x damage, so
// pv x attackRate / damage sets a fight's pace: about 2 to 3 keeps a team of
// three beating an equal-level wild monster in five to ten seconds.
// clang-format off
const std::vector<SpeciesDef> kSpecies = {
    // name          pv  rate  dmg  evo lvE lvSE  isEvo capture  body                          belly                         eyes  size  crest
    {"Sproutle",     4, 1.2f, 2.0f,  1, 10,  0, false, 0.45f, {0.42f, 0.75f, 0.33f}, {0.86f, 0.95f, 0.62f}, kEye, 1.0f, Crest::Ears},
    {"Thornwhelm",   6, 1.1f, 3.0f, -1,  0, 20, true,  0.20f, {0.22f, 0.52f, 0.24f}, {0.70f, 0.86f, 0.45f}, kEye, 1.3f, Crest::Spikes},
    {"Embrix",       4, 1.0f, 1.8f,  3, 10,  0, false, 0.45f, {0.96f, 0.52f, 0.20f}, {1.00f, 0.86f, 0.55f}, kEye, 1.0f, Crest::Horns},
    {"Pyrrhorn",     6, 0.9f, 2.6f, -1,  0, 20, true,  0.20f, {0.82f, 0.20f, 0.14f}, {1.00f, 0.70f, 0.35f}, kEye, 1.3f, Crest::Horns},
    {"Dribbet",      5, 1.3f, 2.2f,  5, 10,  0, false, 0.45f, {0.33f, 0.62f, 0.92f}, {0.80f, 0.92f, 1.00f}, kEye, 1.0f, Crest::Fins},
    {"Tidalisk",     8, 1.2f, 3.4f, -1,  0, 20, true,  0.20f, {0.16f, 0.34f, 0.72f}, {0.56f, 0.80f, 0.95f}, kEye, 1.3f, Crest::Fins},
    {"Pebblit",      6, 1.5f, 2.8f,  7, 12,  0, false, 0.40f, {0.58f, 0.54f, 0.50f}, {0.80f, 0.76f, 0.68f}, kEye, 1.0f, Crest::None},
    {"Bouldrake",    9, 1.4f, 3.8f, -1,  0, 24, true,  0.15f, {0.40f, 0.36f, 0.34f}, {0.66f, 0.60f, 0.52f}, kEye, 1.4f, Crest::Spikes},
    {"Zapkin",       3, 0.9f, 1.4f,  9, 12,  0, false, 0.40f, {0.98f, 0.86f, 0.25f}, {1.00f, 0.97f, 0.72f}, kEye, 0.9f, Crest::Antennae},
    {"Voltarch",     5, 0.8f, 2.0f, -1,  0, 24, true,  0.18f, {0.95f, 0.68f, 0.10f}, {0.30f, 0.28f, 0.32f}, kEye, 1.2f, Crest::Antennae},
    {"Mothley",      4, 1.1f, 1.8f, 11, 14,  0, false, 0.50f, {0.74f, 0.66f, 0.90f}, {0.95f, 0.92f, 1.00f}, kEye, 0.9f, Crest::Antennae},
    {"Lumineer",     6, 1.0f, 2.6f, -1,  0, 26, true,  0.20f, {0.48f, 0.36f, 0.80f}, {0.98f, 0.94f, 0.60f}, kEye, 1.2f, Crest::Ears},
    {"Snorrel",      5, 1.4f, 2.4f, -1,  0,  0, false, 0.35f, {0.60f, 0.42f, 0.28f}, {0.90f, 0.80f, 0.64f}, kEye, 1.1f, Crest::Ears},
    {"Frostuft",     4, 1.2f, 2.0f, -1,  0,  0, false, 0.30f, {0.74f, 0.90f, 0.96f}, {1.00f, 1.00f, 1.00f}, kEye, 1.0f, Crest::Spikes},
    {"Quillip",      3, 1.0f, 1.4f, -1,  0,  0, false, 0.40f, {0.95f, 0.58f, 0.72f}, {1.00f, 0.88f, 0.92f}, kEye, 0.9f, Crest::Spikes},
    {"Duskwing",     4, 1.1f, 2.0f, -1,  0,  0, false, 0.25f, {0.30f, 0.22f, 0.40f}, {0.60f, 0.50f, 0.72f}, {0.95f, 0.80f, 0.20f}, 1.0f, Crest::Ears},
};
// clang-format on

// One graph for every species: idle and walk by the "walk" flag, and an attack
// on the "attack" trigger whose hit frame calls HitTarget, then back to idle.
std::shared_ptr<AnimatorController> MonsterAnimator() {
  static const std::shared_ptr<AnimatorController> controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("walk", AnimatorControllerParameterType::Bool);
    c->AddParameter("attack", AnimatorControllerParameterType::Trigger);
    c->AddState("idle", AnimationClip::Create("MonsterIdle", 1.2f, true));
    c->AddState("walk", AnimationClip::Create("MonsterWalk", kWalkClipLength, true));
    auto attack = AnimationClip::Create("MonsterAttack", kAttackClipLength);
    attack->AddEvent(kAttackHitTime, "HitTarget");
    c->AddState("attack", attack);
    c->AddTransition("idle", "walk").If("walk").Duration(0.1f);
    c->AddTransition("walk", "idle").IfNot("walk").Duration(0.1f);
    c->AddAnyStateTransition("attack").If("attack").Duration(0.05f);
    c->AddTransition("attack", "idle").ExitTime(1).Duration(0.1f);
    c->defaultState = "idle";
    return c;
  }();
  return controller;
}

GameObject* Child(GameObject& parent, const char* name) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent.transform(), false);
  return go;
}

void BuildModel(GameObject& root, const SpeciesDef& s) {
  auto* stat = root.AddComponent<MonsterStat>();
  stat->pv = s.pv;
  stat->attackRate = s.attackRate;
  stat->damage = s.damage;
  stat->canEvolve = s.idEvolve >= 0;
  stat->idEvolve = std::max(0, s.idEvolve);
  stat->levelEvolve = s.levelEvolve;
  stat->levelSuperEvolve = s.levelSuperEvolve;
  stat->isEvolution = s.isEvolution;
  stat->tauxCapture = s.tauxCapture;
  root.AddComponent<Animator>(MonsterAnimator());
  root.AddComponent<EventAnimMonster>();
  // Tints the whole model (the evolution flashes).
  root.AddComponent<ColorChanger>();

  // Child 0: the visible body; its mesh is built from the species' look.
  GameObject* mesh = Child(root, "Mesh");
  mesh->transform()->SetLocalScale(Vector3::one() * s.size);
  // Only super-evolved monsters show their crest of light.
  GameObject* crest = Child(*mesh, "SuperEvolveCrest");
  crest->transform()->SetLocalPosition({0, 1.1f, 0});
  crest->SetActive(false);
  stat->seElements.emplace_back(crest);

  // Child 1: the ground shadow, switched on only by a live monster (stage
  // previews stand on nothing).
  GameObject* shadow = Child(root, "Shadow");
  shadow->transform()->SetLocalScale(Vector3::one() * s.size);
  shadow->SetActive(false);

  visuals::DressCreature(root, *mesh, *crest, *shadow, static_cast<int>(&s - kSpecies.data()), s);
}

// --- Icon drawing -----------------------------------------------------------

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// Paints c over dst where the shape covers the sample.
void Over(Rgba& dst, Color c) {
  float a = c.a;
  dst.r = c.r * a + dst.r * (1 - a);
  dst.g = c.g * a + dst.g * (1 - a);
  dst.b = c.b * a + dst.b * (1 - a);
  dst.a = a + dst.a * (1 - a);
}

bool InCircle(float x, float y, float cx, float cy, float r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}
bool InEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  float dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1;
}
bool InTriangle(float x, float y, Vector2 a, Vector2 b, Vector2 c) {
  auto side = [&](Vector2 p, Vector2 q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
  float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0;
  bool pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}
bool InSegment(float x, float y, Vector2 a, Vector2 b, float halfWidth) {
  Vector2 ab = b - a, ap{x - a.x, y - a.y};
  float t = Mathf::Clamp01(Vector2::Dot(ap, ab) / std::max(1e-6f, Vector2::Dot(ab, ab)));
  Vector2 closest = a + ab * t;
  return Vector2::Distance(closest, {x, y}) <= halfWidth;
}

Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// Icon coordinates: a unit square, y down, body centred slightly low. The
// body's proportions, feet and wings follow the model's shape.
Rgba Sample(const SpeciesDef& s, const visuals::CreatureShape& sh, float x, float y) {
  Rgba out;
  const bool hover = sh.limbs == visuals::Limbs::Hover;
  const float cx = 0.5f, cy = hover ? 0.52f : 0.56f;
  const float r = 0.30f + 0.06f * (std::min(s.size, 1.4f) - 0.9f);
  // Radii from the body's width and height, the larger one fitting r.
  const float big = std::max(sh.body.x, sh.body.y);
  const float rx = r * sh.body.x / big, ry = r * sh.body.y / big;
  const Color outline = Darker(s.body, 0.55f);
  const Color crestColour = Darker(s.body, 0.8f);

  if (sh.wings)
    for (float side : {-1.0f, 1.0f}) {
      const float wx = cx + side * rx * 1.15f, wy = cy - ry * 0.35f;
      if (InEllipse(x, y, wx, wy, rx * 0.62f, ry * 0.42f)) Over(out, outline);
      if (InEllipse(x, y, wx, wy, rx * 0.56f, ry * 0.36f)) Over(out, Color::Lerp(s.belly, Color::white(), 0.25f));
    }

  // Crests behind the body.
  switch (s.crest) {
    case Crest::Ears:
      for (float side : {-1.0f, 1.0f}) {
        Vector2 a{cx + side * rx * 0.85f, cy - ry * 0.35f}, b{cx + side * rx * 0.2f, cy - ry * 0.9f},
            c{cx + side * rx * 0.95f, cy - ry * 1.35f};
        if (InTriangle(x, y, a, b, c)) Over(out, outline);
      }
      break;
    case Crest::Horns:
      for (float side : {-1.0f, 1.0f}) {
        Vector2 a{cx + side * rx * 0.55f, cy - ry * 0.7f}, b{cx + side * rx * 0.25f, cy - ry * 0.85f},
            c{cx + side * rx * 0.7f, cy - ry * 1.5f};
        if (InTriangle(x, y, a, b, c)) Over(out, {0.96f, 0.92f, 0.82f});
      }
      break;
    case Crest::Spikes:
      for (int i = -1; i <= 1; ++i) {
        float sx = cx + i * rx * 0.5f;
        Vector2 a{sx - rx * 0.25f, cy - ry * 0.8f}, b{sx + rx * 0.25f, cy - ry * 0.8f},
            c{sx, cy - ry * (i == 0 ? 1.45f : 1.25f)};
        if (InTriangle(x, y, a, b, c)) Over(out, crestColour);
      }
      break;
    case Crest::Antennae:
      for (float side : {-1.0f, 1.0f}) {
        Vector2 a{cx + side * rx * 0.3f, cy - ry * 0.8f}, b{cx + side * rx * 0.75f, cy - ry * 1.45f};
        if (InSegment(x, y, a, b, 0.018f)) Over(out, outline);
        if (InCircle(x, y, b.x, b.y, 0.045f)) Over(out, s.belly);
      }
      break;
    case Crest::Fins:
      for (float side : {-1.0f, 1.0f}) {
        Vector2 a{cx + side * rx * 0.8f, cy - ry * 0.3f}, b{cx + side * rx * 0.8f, cy + ry * 0.4f},
            c{cx + side * rx * 1.45f, cy - ry * 0.2f};
        if (InTriangle(x, y, a, b, c)) Over(out, crestColour);
      }
      break;
    case Crest::None: break;
  }

  // Feet peek out under the body.
  if (sh.limbs == visuals::Limbs::Four || sh.limbs == visuals::Limbs::Two)
    for (float side : {-1.0f, 1.0f}) {
      const float fx = cx + side * rx * 0.45f, fy = cy + ry * 0.92f;
      if (InEllipse(x, y, fx, fy, rx * 0.26f, ry * 0.2f)) Over(out, Darker(s.body, 0.5f));
      if (InEllipse(x, y, fx, fy, rx * 0.22f, ry * 0.16f)) Over(out, Darker(s.body, 0.72f));
    }

  if (InEllipse(x, y, cx, cy, rx + 0.025f, ry + 0.025f)) Over(out, outline);
  const bool inBody = InEllipse(x, y, cx, cy, rx, ry);
  if (inBody) Over(out, s.body);
  if (inBody && InEllipse(x, y, cx, cy + ry * 0.45f, rx * 0.62f, ry * 0.5f)) Over(out, s.belly);

  const float eye = std::min(rx, ry) * std::min(sh.eyeSize, 1.2f);
  for (float side : {-1.0f, 1.0f}) {
    float ex = cx + side * rx * 0.38f, ey = cy - ry * 0.18f;
    if (InCircle(x, y, ex, ey, eye * 0.24f)) Over(out, Color::white());
    if (InCircle(x, y, ex + side * eye * 0.04f, ey + eye * 0.03f, eye * 0.13f)) Over(out, s.eyes);
    if (InCircle(x, y, ex - eye * 0.05f, ey - eye * 0.07f, eye * 0.045f)) Over(out, Color::white());
    // Cheeks, as on the model.
    if (inBody && InEllipse(x, y, cx + side * rx * 0.62f, cy + ry * 0.12f, eye * 0.13f, eye * 0.08f))
      Over(out, Color{1.0f, 0.5f, 0.55f, 0.7f});
  }
  return out;
}

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }
}  // namespace

const std::vector<SpeciesDef>& Species() { return kSpecies; }

std::shared_ptr<Sprite> DrawMonsterIcon(const SpeciesDef& s, int size) {
  // A species of the table draws with its model's shape; any other from its name.
  int id = -1;
  for (std::size_t i = 0; i < kSpecies.size(); ++i)
    if (&kSpecies[i] == &s) id = static_cast<int>(i);
  const visuals::CreatureShape shape = visuals::ShapeOf(id, s);
  auto sprite = visuals::BlankSprite(size, size);
  // Four samples per pixel keep the edges soft.
  constexpr float kOffsets[2] = {0.25f, 0.75f};
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Rgba acc;
      for (float oy : kOffsets)
        for (float ox : kOffsets) {
          Rgba c = Sample(s, shape, (px + ox) / size, (py + oy) / size);
          // Premultiplied, so the average of a half-covered pixel keeps its colour.
          acc.r += c.r * 0.25f;
          acc.g += c.g * 0.25f;
          acc.b += c.b * 0.25f;
          acc.a += c.a * 0.25f;
        }
      std::uint8_t* p = &sprite->pixels[(static_cast<std::size_t>(py) * size + px) * 4];
      float inv = acc.a > 0 ? 1.0f / acc.a : 0.0f;
      p[0] = Byte(acc.r * inv);
      p[1] = Byte(acc.g * inv);
      p[2] = Byte(acc.b * inv);
      p[3] = Byte(acc.a);
    }
  }
  sprite->version = 1;
  return sprite;
}

void RegisterSpecies() {
  for (std::size_t i = 0; i < kSpecies.size(); ++i) {
    const SpeciesDef& s = kSpecies[i];
    const std::string n = std::to_string(i);
    Resources::Register(ResourcesManager::PATH_MONSTER + "Monster" + n,
                        MakePrefab("Monster" + n, [&s](GameObject& root) { BuildModel(root, s); }));
    Resources::RegisterLazy(ResourcesManager::PATH_MONSTER_ICON + "MonsterIcon" + n, [&s, n] {
      // Drawn when first shown: most icons wait for the register or a capture.
      auto icon = std::make_shared<Sprite>();
      icon->width = icon->height = kMonsterIconSize;
      icon->version = 1;
      icon->paint = [&s](Sprite& out) { out.pixels = std::move(DrawMonsterIcon(s, kMonsterIconSize)->pixels); };
      icon->name = "MonsterIcon" + n;
      return icon;
    });
  }

  // Wild monsters stroll; a chasing one runs and turns fast. Followers keep up
  // with the avatar; fighters turn quickly to face each other.
  struct NavSpec {
    const char* name;
    float speed, angularSpeed, acceleration;
  };
  for (const NavSpec& n :
       {NavSpec{kChaseNavSetting, 4.0f, 360.0f, 12.0f}, NavSpec{kWildNavSetting, 1.5f, 180.0f, 6.0f},
        NavSpec{kFollowNavSetting, 5.5f, 540.0f, 20.0f}, NavSpec{kBattleNavSetting, 2.5f, 720.0f, 16.0f}}) {
    auto setting = std::make_shared<NavMeshAgentSetting>();
    setting->speed = n.speed;
    setting->angularSpeed = n.angularSpeed;
    setting->acceleration = n.acceleration;
    Resources::Register(ResourcesManager::PATH_NAVMESH_AGENT_SETTINGS + n.name, setting);
  }
}

}  // namespace cf::content
