/*
 * Turns a species definition into a dressed, moving creature. The shape is looked up by name or
 * derived from a hash of it, and body, face, crest, tail and limbs are merged into one mesh that
 * stands on y 0 and faces +z. DressCreature keeps the meshes by id, fills the model's objects with
 * wings, trail, crown and shadow, and hands the moving transforms to CreaturePose. That component
 * rebuilds offset, rotation and scale from its clock and the animator late in each drawn frame.
 */
#include "content/visuals/creature_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_module.h"
#include "engine/render/trail_renderer.h"

namespace cf::content::visuals {

namespace {

// Scales the colour and keeps alpha. The cap at 1 matters for factors above 1, which would
// otherwise leave the colour range.
Color Shade(Color c, float f) {
  return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), c.a};
}
Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }

// Body radii, limbs, tail and wings by species name, so the species table can be
// reordered or grown without a monster borrowing another's body. Pairs of an
// evolution line share a plan; the evolved form grows a feature.
const NamedShape kShapes[] = {
    {"Sproutle", {{0.50f, 0.42f, 0.55f}, Limbs::Four, Tail::Leaf, false, 1.1f}},
    {"Thornwhelm", {{0.55f, 0.46f, 0.66f}, Limbs::Four, Tail::Leaf, false, 0.9f}},
    {"Embrix", {{0.42f, 0.48f, 0.42f}, Limbs::Two, Tail::Flame, false, 1.1f}},
    {"Pyrrhorn", {{0.48f, 0.56f, 0.48f}, Limbs::Two, Tail::Flame, false, 0.9f}},
    {"Dribbet", {{0.52f, 0.40f, 0.52f}, Limbs::None, Tail::Fin, false, 1.2f}},
    {"Tidalisk", {{0.46f, 0.48f, 0.74f}, Limbs::None, Tail::Fin, false, 0.9f}},
    {"Pebblit", {{0.58f, 0.40f, 0.56f}, Limbs::Four, Tail::None, false, 0.9f}},
    {"Bouldrake", {{0.62f, 0.50f, 0.68f}, Limbs::Four, Tail::Stub, false, 0.8f}},
    {"Zapkin", {{0.38f, 0.42f, 0.38f}, Limbs::Two, Tail::Bolt, false, 1.2f}},
    {"Voltarch", {{0.44f, 0.54f, 0.44f}, Limbs::Two, Tail::Bolt, true, 1.0f}},
    {"Mothley", {{0.38f, 0.40f, 0.38f}, Limbs::Hover, Tail::None, true, 1.2f}},
    {"Lumineer", {{0.44f, 0.48f, 0.44f}, Limbs::Hover, Tail::Stub, true, 1.0f}},
    {"Snorrel", {{0.50f, 0.44f, 0.56f}, Limbs::Four, Tail::Bushy, false, 1.0f}},
    {"Frostuft", {{0.48f, 0.48f, 0.48f}, Limbs::Two, Tail::Stub, false, 1.1f}},
    {"Quillip", {{0.44f, 0.36f, 0.50f}, Limbs::Four, Tail::None, false, 1.1f}},
    {"Duskwing", {{0.40f, 0.40f, 0.40f}, Limbs::Hover, Tail::None, true, 1.0f}},
};

// Gap between the ground line and the body, which BodyCentre builds on. For Hover there are no
// legs and 0.35 is plain air.
float LegHeight(Limbs l) {
  switch (l) {
    case Limbs::Four: return 0.16f;
    case Limbs::Two: return 0.12f;
    case Limbs::None: return 0.0f;
    case Limbs::Hover: return 0.35f;
  }
  return 0;
}

// Height of the body's centre above the feet.
float BodyCentre(const CreatureShape& sh) {
  // Flattened bodies sit a little into the ground line.
  return LegHeight(sh.limbs) + sh.body.y * (sh.limbs == Limbs::None ? 0.85f : 0.92f);
}

// Parts come in pairs through side, -1 for left and 1 for right. A roll of -side * angle tips a
// part outwards on both sides, and roots start slightly below the top so that they sink into the
// body.
void AddCrest(MeshBuilder& b, const SpeciesDef& s, const CreatureShape& sh, float cy) {
  const Vector3 r = sh.body;
  const Color dark = Shade(s.body, 0.62f), mid = Shade(s.body, 0.82f);
  const float top = cy + r.y;
  switch (s.crest) {
    case Crest::Ears:
      for (float side : {-1.0f, 1.0f}) {
        b.SetTransform({side * r.x * 0.5f, top - 0.02f, -r.z * 0.05f}, Quaternion::Euler(0, 0, -side * 24),
                       {1, 1, 0.55f})
            .AddCone(0.13f, 0.34f, 5, dark);
        // The inner ear has the same tilt but is smaller and set further forward, so the belly
        // colour shows in front of the dark ear.
        b.SetTransform({side * r.x * 0.5f, top - 0.03f, r.z * 0.02f}, Quaternion::Euler(0, 0, -side * 24), {1, 1, 0.3f})
            .AddCone(0.08f, 0.24f, 5, s.belly);
      }
      break;
    case Crest::Horns:
      for (float side : {-1.0f, 1.0f}) {
        b.SetTransform({side * r.x * 0.42f, top - 0.02f, r.z * 0.15f}, Quaternion::Euler(-18, 0, -side * 30))
            .AddCone(0.085f, 0.36f, 6, Color{0.97f, 0.93f, 0.82f});
      }
      break;
    case Crest::Spikes:
      // A ridge from the crown down the back.
      for (int i = 0; i < 4; ++i) {
        // The four spikes stand at 10, 38, 66 and 94 degrees, the last just past the back's
        // middle, and shorten from 0.36 to 0.21.
        const float a = (10 + i * 28) * Mathf::Deg2Rad;  // from the top towards the back
        const Vector3 at{0, cy + std::cos(a) * r.y * 0.96f, -std::sin(a) * r.z * 0.96f};
        const float len = 0.36f - i * 0.05f;
        // The cone is pushed out along its own tilted axis by 0.35 of its length, so longer spikes
        // move out further and each leans the way the body curves.
        b.SetTransform(at + Quaternion::Euler(-(10 + i * 28.0f), 0, 0) * Vector3{0, len * 0.35f, 0},
                       Quaternion::Euler(-(10 + i * 28.0f), 0, 0), {0.55f, 1, 1})
            .AddCone(0.14f, len, 4, mid);
      }
      break;
    case Crest::Antennae:
      for (float side : {-1.0f, 1.0f}) {
        const Quaternion tilt = Quaternion::Euler(12, 0, -side * 22);
        const Vector3 base{side * r.x * 0.3f, top - 0.03f, r.z * 0.1f};
        // The stalk is 0.32 long and raised by half of that, so it starts at base; the knob at
        // 0.34 caps its far end. Both offsets go through tilt to stay in line.
        b.SetTransform(base + tilt * Vector3{0, 0.16f, 0}, tilt).AddCylinder(0.022f, 0.32f, 5, dark);
        b.SetTransform(base + tilt * Vector3{0, 0.34f, 0}).AddIcosphere(0.065f, 1, s.belly);
      }
      break;
    case Crest::Fins:
      for (float side : {-1.0f, 1.0f}) {
        b.SetTransform({side * r.x * 0.92f, cy + r.y * 0.1f, -r.z * 0.1f}, Quaternion::Euler(0, 0, -side * 70),
                       {0.25f, 1, 1.2f})
            .AddCone(0.2f, 0.34f, 4, mid);
      }
      b.SetTransform({0, top - 0.02f, -r.z * 0.15f}, Quaternion::Euler(-25, 0, 0), {0.22f, 1, 1.3f})
          .AddCone(0.18f, 0.3f, 4, mid);
      break;
    case Crest::None:
      // A few pebbles on the back instead.
      for (int i = 0; i < 3; ++i) {
        const float a = (35 + i * 30) * Mathf::Deg2Rad;
        b.SetTransform({(i - 1) * r.x * 0.35f, cy + std::cos(a) * r.y * 0.9f, -std::sin(a) * r.z * 0.9f})
            .AddIcosphere(0.09f, 0, Shade(s.body, 0.75f));
      }
      break;
  }
}

// Tails hang from one point at the back, a little below the body's centre and at 92% of its depth,
// so the root is hidden inside the body.
void AddTail(MeshBuilder& b, const SpeciesDef& s, const CreatureShape& sh, float cy) {
  const Vector3 r = sh.body;
  const Vector3 back{0, cy - r.y * 0.2f, -r.z * 0.92f};
  switch (sh.tail) {
    case Tail::None: break;
    case Tail::Stub: b.SetTransform(back).AddIcosphere(0.12f, 1, s.belly); break;
    case Tail::Leaf:
      b.SetTransform(back + Vector3{0, 0.12f, -0.12f}, Quaternion::Euler(-55, 0, 0), {1, 1, 0.3f})
          .AddCone(0.16f, 0.42f, 5, Mix(s.body, Color{0.3f, 0.75f, 0.3f}, 0.5f));
      break;
    case Tail::Flame: {
      const Color hot{1.0f, 0.85f, 0.25f}, fire{1.0f, 0.45f, 0.12f};
      b.SetTransform(back + Vector3{0, 0.08f, -0.1f}, Quaternion::Euler(-40, 0, 0))
          .AddCylinder(0.05f, 0.22f, 5, s.body);
      b.SetTransform(back + Vector3{0, 0.2f, -0.2f}).AddCone(0.14f, 0.34f, 6, fire);
      b.SetTransform(back + Vector3{0, 0.2f, -0.2f}).AddCone(0.08f, 0.24f, 6, hot);
      break;
    }
    case Tail::Fin:
      b.SetTransform(back + Vector3{0, 0.06f, -0.12f}, Quaternion::Euler(-80, 0, 0), {0.2f, 1, 1.4f})
          .AddCone(0.2f, 0.36f, 4, Shade(s.body, 0.8f));
      break;
    case Tail::Bolt: {
      const Color bolt = Mix(s.body, Color{1, 0.95f, 0.3f}, 0.6f);
      // Three boxes pitched -30, 40 and -30 degrees, each higher and further back than the last,
      // make the zigzag.
      b.SetTransform(back + Vector3{0, 0.1f, -0.08f}, Quaternion::Euler(-30, 0, 0)).AddBox({0.07f, 0.2f, 0.07f}, bolt);
      b.SetTransform(back + Vector3{0, 0.22f, -0.16f}, Quaternion::Euler(40, 0, 0)).AddBox({0.08f, 0.2f, 0.08f}, bolt);
      b.SetTransform(back + Vector3{0, 0.34f, -0.22f}, Quaternion::Euler(-30, 0, 0))
          .AddBox({0.16f, 0.24f, 0.06f}, bolt);
      break;
    }
    case Tail::Bushy:
      b.SetTransform(back + Vector3{0, 0.28f, -0.12f}, Quaternion::Euler(-20, 0, 0), {0.8f, 1.3f, 0.8f})
          .AddIcosphere(0.24f, 1, s.belly);
      break;
  }
}

void AddLimbs(MeshBuilder& b, const SpeciesDef& s, const CreatureShape& sh, float cy) {
  const Vector3 r = sh.body;
  const Color foot = Shade(s.body, 0.7f);
  switch (sh.limbs) {
    case Limbs::Four:
      for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
          // A leg is 0.16 + 0.08 = 0.24 tall and centred at half its height, so it stands on y 0
          // and its top reaches past the leg height towards the body.
          const float h = LegHeight(sh.limbs) + 0.08f;
          b.SetTransform({sx * r.x * 0.55f, h * 0.5f, sz * r.z * 0.5f}).AddCylinder(0.1f, h, 6, foot);
        }
      break;
    case Limbs::Two:
      for (float sx : {-1.0f, 1.0f}) {
        b.SetTransform({sx * r.x * 0.45f, 0.07f, r.z * 0.15f}, Quaternion::identity(), {1, 0.6f, 1.3f})
            .AddIcosphere(0.13f, 1, foot);
        // Little arms at the sides.
        b.SetTransform({sx * r.x * 0.95f, cy - r.y * 0.1f, r.z * 0.2f}, Quaternion::Euler(20, 0, sx * 40),
                       {0.7f, 1.2f, 0.7f})
            .AddIcosphere(0.1f, 1, Shade(s.body, 0.85f));
      }
      break;
    case Limbs::None:
    case Limbs::Hover: break;
  }
}

}  // namespace

std::span<const NamedShape> NamedShapes() { return kShapes; }

// The id plays no part: the name alone picks the shape, so a species keeps its body when its id
// changes.
CreatureShape ShapeOf(int, const SpeciesDef& s) {
  for (const NamedShape& n : kShapes)
    if (s.name && std::strcmp(n.species, s.name) == 0) return n.shape;
  // An unknown species still gets a stable shape of its own.
  std::uint32_t h = 2166136261u;
  // FNV-1a over the name's bytes; the cast keeps bytes above 127 from being sign-extended. A null
  // name skips the loop, so unnamed species share one shape.
  for (const char* c = s.name; c && *c; ++c) h = (h ^ static_cast<std::uint8_t>(*c)) * 16777619u;
  CreatureShape sh;
  // The hash is read as mixed-radix digits, so each trait takes its own part: 7 * 5 = 35, 35 * 7 =
  // 245, 245 * 4 = 980. With h = 1000 the digits are 6, 2 and 0, giving radii 0.58, 0.46 and 0.40.
  sh.body = {0.4f + (h % 7) * 0.03f, 0.4f + (h / 7 % 5) * 0.03f, 0.4f + (h / 35 % 7) * 0.04f};
  // Here 1000 / 245 % 4 is 0 and, for the tail, 1000 / 980 % 7 is 1. The moduli match the 4 limb
  // and 7 tail kinds the switches handle; a new kind needs both the modulus and the later divisors
  // changed.
  sh.limbs = static_cast<Limbs>(h / 245 % 4);
  sh.tail = static_cast<Tail>(h / 980 % 7);
  sh.wings = sh.limbs == Limbs::Hover;
  return sh;
}

// Top of the body above the feet, before the species size is applied. Sproutle gives 0.16 + 0.42 *
// 0.92 + 0.42 = 0.9664.
float CrestHeight(const CreatureShape& shape) { return BodyCentre(shape) + shape.body.y; }

// Needs a species with a non-null name, as the name becomes part of the mesh name that
// DressCreature later compares.
std::shared_ptr<Mesh> CreatureMesh(const SpeciesDef& s, const CreatureShape& sh) {
  MeshBuilder b;
  const Vector3 r = sh.body;
  const float cy = BodyCentre(sh);
  // Seeding the bumps from the name gives a species the same surface whenever its mesh is rebuilt;
  // the unsigned arithmetic may wrap without harm.
  std::uint64_t seed = 1;
  for (const char* c = s.name; c && *c; ++c) seed = seed * 31 + static_cast<std::uint8_t>(*c);

  BlobShape body;
  body.radii = r;
  body.subdivisions = 2;
  body.bumpiness = s.crest == Crest::None ? 0.1f : 0.04f;
  body.flattenBottom = sh.limbs == Limbs::None ? 0.3f : 0.12f;
  body.seed = seed;
  body.top = s.body;
  body.bottom = Shade(s.body, 0.8f);
  b.SetTransform({0, cy, 0}).AddBlob(body);

  // The belly bulges out of the front and underside.
  b.SetTransform({0, cy - r.y * 0.25f, r.z * 0.44f}, Quaternion::Euler(-12, 0, 0),
                 {r.x * 0.7f, r.y * 0.62f, r.z * 0.64f})
      .AddSphere(1.0f, 10, 6, s.belly);

  // Big eyes read at phone size: white, pupil, a glint.
  const float eye = 0.13f * sh.eyeSize * (0.8f + 0.4f * r.x);
  for (float side : {-1.0f, 1.0f}) {
    // A unit direction scaled by the three radii lands on the body's ellipsoid, so the eyes sit on
    // the surface whatever its proportions.
    const Vector3 dir = Vector3{side * 0.42f, 0.38f, 0.82f}.normalized();
    const Vector3 at{dir.x * r.x, cy + dir.y * r.y, dir.z * r.z};
    b.SetTransform(at, Quaternion::identity(), {1, 1, 0.6f}).AddSphere(eye, 10, 6, Color::white());
    // The layers must come forward in turn or they vanish inside each other. In eye radii the
    // white ends at 0.6, the pupil at 0.45 + 0.31 = 0.76 and the glint at 0.72 + 0.2 = 0.92.
    b.SetTransform(at + Vector3{side * 0.01f, -0.005f, eye * 0.45f}, Quaternion::identity(), {1, 1, 0.5f})
        .AddSphere(eye * 0.62f, 8, 5, s.eyes);
    b.SetTransform(at + Vector3{-side * eye * 0.2f, eye * 0.3f, eye * 0.72f})
        .AddIcosphere(eye * 0.2f, 0, Color::white());
  }
  // Cheeks give the face some warmth.
  for (float side : {-1.0f, 1.0f}) {
    const Vector3 dir = Vector3{side * 0.62f, 0.05f, 0.78f}.normalized();
    b.SetTransform({dir.x * r.x * 1.0f, cy + dir.y * r.y, dir.z * r.z * 1.0f}, Quaternion::identity(), {1, 0.6f, 0.3f})
        .AddSphere(eye * 0.55f, 8, 4, Mix(s.body, Color{1.0f, 0.45f, 0.5f}, 0.55f));
  }

  AddCrest(b, s, sh, cy);
  AddTail(b, s, sh, cy);
  AddLimbs(b, s, sh, cy);
  return b.Build(std::string("Monster_") + s.name);
}

// Side is -1 or 1. The wing's inner end lies near the origin, so turning the wing object flaps it
// about the shoulder.
std::shared_ptr<Mesh> WingMesh(const SpeciesDef& s, float side) {
  MeshBuilder b;
  // Mirrored in the builder, which keeps the faces outwards (a negative
  // scale on the object would turn them inside out).
  const Color wing = Mix(s.belly, Color::white(), 0.25f);
  // The mirror is multiplied on the left and so applied last, which flips the tilt and offset
  // along with the shape.
  const Matrix4x4 mirror = Matrix4x4::TRS({}, Quaternion::identity(), {side, 1, 1});
  b.SetMatrix(mirror * Matrix4x4::TRS({0.28f, 0.08f, 0}, Quaternion::Euler(0, 0, 20), {0.3f, 0.04f, 0.22f}))
      .AddSphere(1.0f, 10, 5, wing);
  b.SetMatrix(mirror * Matrix4x4::TRS({0.22f, -0.06f, -0.04f}, Quaternion::Euler(0, 0, -15), {0.2f, 0.035f, 0.15f}))
      .AddSphere(1.0f, 8, 4, Shade(wing, 0.9f));
  return b.Build(std::string("Wing_") + s.name);
}

std::shared_ptr<Mesh> CrownMesh() {
  static std::shared_ptr<Mesh> mesh = [] {
    MeshBuilder b;
    const Color gold{1.0f, 0.82f, 0.25f};
    b.SetTransform({0, 0.05f, 0}).AddFrustum(0.16f, 0.19f, 0.1f, 10, gold);
    // Five points 72 degrees apart, at radius 0.17 so that they stand on the rim, each topped by a
    // small ball.
    for (int i = 0; i < 5; ++i) {
      const float a = i * 72 * Mathf::Deg2Rad;
      b.SetTransform({std::sin(a) * 0.17f, 0.16f, std::cos(a) * 0.17f}).AddCone(0.05f, 0.14f, 4, gold);
      b.SetTransform({std::sin(a) * 0.17f, 0.25f, std::cos(a) * 0.17f}).AddIcosphere(0.03f, 0, Color{1, 0.5f, 0.7f});
    }
    return b.Build("SuperEvolveCrown");
  }();
  return mesh;
}

// Adds components to the objects it is given, so call it once for each set; a second call would
// add them again.
void DressCreature(GameObject& model, GameObject& meshChild, GameObject& crest, GameObject& shadow, int id,
                   const SpeciesDef& s) {
  const CreatureShape sh = ShapeOf(id, s);
  // One material per species template; instances copy it when tinted.
  auto material = Material::Create(ShaderKind::Lit, Color::white(), std::string("Monster_") + s.name);
  // The meshes are made once per species and shared by every monster of it.
  static std::vector<std::shared_ptr<Mesh>> bodies, wingsL, wingsR;
  // Negative ids fall back to slot 0. The three lists grow together, so the size check on bodies
  // covers the wings too.
  const std::size_t slot = static_cast<std::size_t>(std::max(id, 0));
  if (bodies.size() <= slot) {
    bodies.resize(slot + 1);
    wingsL.resize(slot + 1);
    wingsR.resize(slot + 1);
  }
  // The name check rebuilds the slot when its id now belongs to another species. A species that
  // changes its looks but not its name and id keeps the mesh already made.
  if (!bodies[slot] || bodies[slot]->name != std::string("Monster_") + s.name) {
    bodies[slot] = CreatureMesh(s, sh);
    wingsL[slot] = WingMesh(s, -1);
    wingsR[slot] = WingMesh(s, 1);
  }
  meshChild.AddComponent<MeshFilter>(bodies[slot]);
  meshChild.AddComponent<MeshRenderer>(material);

  auto* pose = model.AddComponent<CreaturePose>();
  pose->body = Ref<Transform>(meshChild.transform());
  // The size reaches the mesh through the pose, which overwrites this transform's position,
  // rotation and scale; values set on it elsewhere are lost at the next drawn frame.
  pose->bodyScale = s.size;
  pose->hover = sh.limbs == Limbs::Hover ? 0.08f : 0.0f;
  if (sh.wings) {
    const float cy = BodyCentre(sh);
    for (float side : {-1.0f, 1.0f}) {
      GameObject* w = GameObject::Create(side < 0 ? "WingL" : "WingR");
      // Under the mesh child, wings and trail tip follow its hops and lunges and take its size.
      w->transform()->SetParent(meshChild.transform(), false);
      w->transform()->SetLocalPosition({side * sh.body.x * 0.7f, cy + sh.body.y * 0.35f, -sh.body.z * 0.25f});
      w->AddComponent<MeshFilter>(side < 0 ? wingsL[slot] : wingsR[slot]);
      w->AddComponent<MeshRenderer>(material);
      (side < 0 ? pose->wingLeft : pose->wingRight) = Ref<Transform>(w->transform());
    }
  }

  // The swoosh starts at the front of the face.
  GameObject* tip = GameObject::Create("AttackTrail");
  tip->transform()->SetParent(meshChild.transform(), false);
  tip->transform()->SetLocalPosition({0, BodyCentre(sh), sh.body.z * 1.05f});
  auto* trail = tip->AddComponent<TrailRenderer>();
  static auto swooshMaterial = Material::Create(ShaderKind::Additive, Color::white(), "AttackSwoosh");
  trail->SetSharedMaterial(swooshMaterial);
  trail->time = 0.22f;
  trail->minVertexDistance = 0.03f;
  trail->startWidth = 0.45f * sh.body.y * 2;
  trail->endWidth = 0.0f;
  trail->startColor = Color::Lerp(s.belly, Color::white(), 0.5f);
  trail->endColor = Color{s.body.r, s.body.g, s.body.b, 0};
  // Starts silent; LateUpdate turns it on for the middle of an attack.
  trail->emitting = false;
  pose->swoosh = Ref<TrailRenderer>(trail);

  crest.transform()->SetLocalPosition({0, CrestHeight(sh) - 0.02f, 0});
  crest.AddComponent<MeshFilter>(CrownMesh());
  auto crown = Material::Create(ShaderKind::Lit, Color::white(), "SuperEvolveCrown");
  crown->SetColor("_EmissionColor", Color{0.45f, 0.35f, 0.1f});
  crest.AddComponent<MeshRenderer>(crown);

  auto* blob = shadow.AddComponent<BlobShadow>();
  // The wider horizontal radius sets the shadow. The size is multiplied in here because the pose
  // scales the mesh child and not the shadow.
  blob->radius = std::max(sh.body.x, sh.body.z) * 1.05f * s.size;
  blob->opacity = 0.9f;
}

// --- Pose --------------------------------------------------------------------

void CreaturePose::Awake() {
  // The animator must sit on the same object as this component. Without one, LateUpdate still
  // plays the idle breath.
  anim_ = Ref<Animator>(GetComponent<Animator>());
  render_ = gameObject()->world().FindModule<RenderModule>();
  // A stable offset per object keeps a herd from moving in step.
  phase = static_cast<float>(GetInstanceID() % 97) * 0.137f;
}

void CreaturePose::LateUpdate() {
  Transform* t = body.get();
  if (!t) return;
  // The clock runs on before the drawing check, so skipped frames still count and the motion
  // resumes where it would have been.
  time_ += Time::deltaTime();
  // The pose is a function of the clock and the animator alone, and is only
  // looked at: a world that draws nothing skips it and leaves no swoosh.
  if (render_ && !render_->renderingEnabled) {
    if (TrailRenderer* trail = swoosh.get()) trail->emitting = false;
    return;
  }
  // An attack of -1 means none is playing and fails the range tests below.
  float walk = 0, attack = -1, walkPhase = 0;
  if (Animator* a = anim_.get()) {
    const AnimatorPose p = a->GetPose();
    // During a cross-fade both states count. Walk adds up by weight and so fades in and out, while
    // attack takes the state's time alone and plays at full strength.
    for (const AnimatedPose* s : {&p.current, &p.next}) {
      if (!s->valid() || s->weight <= 0) continue;
      if (s->state == "walk") {
        walk += s->weight;
        walkPhase = s->normalizedTime;
      } else if (s->state == "attack") {
        attack = s->normalizedTime;
      }
    }
  }
  const float tau = 2 * Mathf::PI;
  const float breathe = std::sin((time_ + phase) * tau / 1.6f);
  Vector3 pos{0, hover * (1.0f + 0.6f * std::sin((time_ + phase) * tau / 1.3f)), 0};
  Vector3 scale{1, 1, 1};
  Quaternion rot = Quaternion::identity();
  // Idle: a slow breath.
  scale.y += 0.03f * breathe * (1 - walk);
  // The sides shrink by half of what the height gains, which keeps the volume nearly constant:
  // 1.03 * 0.985 * 0.985 is about 0.999.
  scale.x -= 0.015f * breathe * (1 - walk);
  scale.z -= 0.015f * breathe * (1 - walk);
  if (walk > 0) {
    // Two hops per cycle, squashing as it lands.
    const float hop = std::fabs(std::sin(walkPhase * tau));
    // At a quarter of the cycle hop is 1, lifting the body 0.12 and stretching it by 0.04; at a
    // half it is 0 and the body is squashed by 0.04.
    pos.y += walk * hop * 0.12f;
    scale.y += walk * (hop - 0.5f) * 0.08f;
    // The sine keeps its sign here, so the body leans 6 degrees to one side on the first hop and
    // to the other on the second.
    rot = Quaternion::Euler(0, 0, walk * 6.0f * std::sin(walkPhase * tau));
  }
  if (TrailRenderer* trail = swoosh.get()) {
    trail->emitting = attack >= 0.35f && attack <= 0.8f;
    // Widths are in world units: follow the monster's scale (arenas shrink it).
    trail->widthMultiplier = t->lossyScale().x / std::max(bodyScale, 0.01f);
  }
  if (attack >= 0 && attack <= 1) {
    // Wind up, lunge at the hit frame, settle back.
    const float k =
        attack < 0.4f ? -0.25f * std::sin(attack / 0.4f * Mathf::PI) : std::sin((attack - 0.4f) / 0.6f * Mathf::PI);
    // At 0.2 k is -0.25, pulling back 0.0875; at 0.7 it is 1, reaching 0.35 forward with a 12
    // degree pitch. Both halves are 0 at 0.4, so they join without a jump.
    pos.z += 0.35f * k;
    rot = rot * Quaternion::Euler(12.0f * k, 0, 0);
  }
  // The offset is scaled too, so a monster of size 2 hops twice as high and its motion keeps its
  // proportions.
  t->SetLocalPosition(pos * bodyScale);
  t->SetLocalRotation(rot);
  t->SetLocalScale(scale * bodyScale);
  if (wingLeft || wingRight) {
    // Three beats a second, 35 degrees each way. The wings point in opposite directions, so
    // opposite signs raise them together.
    const float flap = 35.0f * std::sin((time_ + phase) * tau * 3.0f);
    if (Transform* w = wingLeft.get()) w->SetLocalRotation(Quaternion::Euler(0, 0, -flap));
    if (Transform* w = wingRight.get()) w->SetLocalRotation(Quaternion::Euler(0, 0, flap));
  }
}

}  // namespace cf::content::visuals
