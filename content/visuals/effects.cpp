/*
 * Turns an effect kind or a portal into configured particle systems. The one-shot bursts and short
 * sprays share one path: a row of numbers in the switch becomes a Spray, AddSpray hands it to
 * Burst for the common settings, then fills in the rest. The stun stars and the portal sparkles
 * loop, so they are set up directly instead. The glow and smoke materials are made once and shared
 * between the systems that use them.
 */
#include "content/visuals/effects.h"

#include <cstdint>
#include <memory>

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace cf::content::visuals {

namespace {

// Built on first use and then shared, so a change to this material shows in each effect that
// glows. Additive blending can only brighten what lies behind it.
std::shared_ptr<Material> Glow() {
  static auto m = Material::Create(ShaderKind::Additive, Color::white(), "FxGlow");
  return m;
}
// A separate material because smoke has to cover the background, which additive blending cannot
// do.
std::shared_ptr<Material> Smoke() {
  static auto m = Material::Create(ShaderKind::Transparent, Color::white(), "FxSmoke");
  return m;
}

// With a count of 0 the system emits nothing until the caller sets a rate. World space leaves
// particles where they were born if the root moves on.
ParticleSystem* Burst(GameObject& root, int count, float duration) {
  auto* ps = root.AddComponent<ParticleSystem>();
  ps->main.loop = false;
  ps->main.duration = duration;
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->emission.rateOverTime = 0;
  if (count > 0) ps->emission.bursts = {ParticleBurst{0, count, 1, 0.01f}};
  ps->shape.shapeType = ParticleShapeType::Sphere;
  ps->colorOverLifetime.enabled = true;
  ps->sizeOverLifetime.enabled = true;
  return ps;
}

// The one-shot bursts and the short sprays differ only in these numbers.
struct Spray {
  // The rows in AddFxParticles fill these fields by position, so inserting or swapping a field
  // means changing those rows too.
  int count;  // a burst of this many, or 0 for a stream of rate a second
  float duration, rate;
  bool smoke;  // drawn with the smoke material instead of the glow
  MinMaxFloat lifetime, speed, size;
  MinMaxColor color;
  float gravity, radius;
};

ParticleSystem* AddSpray(GameObject& root, const Spray& s) {
  ParticleSystem* ps = Burst(root, s.count, s.duration);
  ps->SetSharedMaterial(s.smoke ? Smoke() : Glow());
  // Burst has already set the rate to 0, so a row with rate 0 stays a pure burst. Healing has
  // count 0 and rate 30 over 1 second without looping: about 30 particles, then it stops.
  if (s.rate > 0) ps->emission.rateOverTime = s.rate;
  ps->main.startLifetime = s.lifetime;
  ps->main.startSpeed = s.speed;
  ps->main.startSize = s.size;
  ps->main.startColor = s.color;
  ps->main.gravityModifier = s.gravity;
  ps->shape.radius = s.radius;
  return ps;
}

}  // namespace

// The switch has no default, so a new kind adds nothing to the root until it gets a case here.
void AddFxParticles(GameObject& root, FxKind kind) {
  const auto hex = [](std::uint32_t a, std::uint32_t b) { return MinMaxColor(Color::FromHex(a), Color::FromHex(b)); };
  switch (kind) {
    case FxKind::Hit:
      AddSpray(
          root,
          {16, 0.2f, 0, false, {0.25f, 0.45f}, {3.0f, 5.5f}, {0.12f, 0.28f}, hex(0xffe066, 0xffffff), 0.6f, 0.15f});
      break;
    case FxKind::Death: {
      // Smoke drifts up and swells.
      ParticleSystem* ps = AddSpray(root, {26,
                                           0.3f,
                                           0,
                                           true,
                                           {0.7f, 1.2f},
                                           {0.8f, 2.2f},
                                           {0.35f, 0.7f},
                                           MinMaxColor(Color{0.85f, 0.85f, 0.9f, 0.9f}, Color{1, 1, 1, 0.9f}),
                                           -0.1f,
                                           0.4f});
      // From 0.6 to 1.4 a puff ends about 2.3 times as large as it began.
      ps->sizeOverLifetime.start = 0.6f;
      ps->sizeOverLifetime.end = 1.4f;
      break;
    }
    case FxKind::Stun: {
      // Loops until the monster removes it.
      auto* ps = root.AddComponent<ParticleSystem>();
      // Not built with AddSpray, whose systems do not loop and emit from a sphere in world space.
      ps->SetSharedMaterial(Glow());
      ps->main.loop = true;
      ps->main.duration = 1.0f;
      ps->main.startLifetime = 0.8f;
      ps->main.startSpeed = 0.4f;
      ps->main.startSize = MinMaxFloat(0.14f, 0.22f);
      ps->main.startColor = MinMaxColor(Color::FromHex(0xfff27a), Color::FromHex(0xffb347));
      // Local space carries the stars along with a monster that moves.
      ps->main.simulationSpace = ParticleSimulationSpace::Local;
      // At a life of 0.8 seconds, 12 a second keeps about 10 stars alive.
      ps->emission.rateOverTime = 12;
      ps->shape.shapeType = ParticleShapeType::Circle;
      ps->shape.radius = 0.4f;
      ps->colorOverLifetime.enabled = true;
      break;
    }
    case FxKind::Healing:
      // Sparkles rise.
      AddSpray(root,
               {0, 1.0f, 30, false, {0.6f, 1.0f}, {0.2f, 0.6f}, {0.12f, 0.25f}, hex(0x7dff8a, 0xd8ffd0), -0.2f, 0.5f});
      break;
    case FxKind::Damage:
      AddSpray(root,
               {0, 1.0f, 30, false, {0.5f, 0.9f}, {0.3f, 0.8f}, {0.12f, 0.25f}, hex(0xff5a36, 0xffb347), -0.25f, 0.5f});
      break;
    case FxKind::GoodCapture:
      // A fountain of gold and white stars.
      AddSpray(root,
               {48, 0.4f, 0, false, {0.8f, 1.6f}, {2.0f, 4.5f}, {0.15f, 0.35f}, hex(0xffd23f, 0xffffff), 0.5f, 0.3f});
      break;
    case FxKind::BerryBurst:
      AddSpray(root,
               {22, 0.2f, 0, false, {0.3f, 0.6f}, {1.5f, 3.0f}, {0.1f, 0.22f}, hex(0xd94fd0, 0xffc4f5), 0.4f, 0.2f});
      break;
  }
}

void AddPortalGlow(GameObject& portal, Color accent) {
  GameObject* ring = GameObject::Create("PortalRing");
  ring->transform()->SetParent(portal.transform(), false);
  // One white mesh serves all portals, as the accent comes from the material. Centred at 0.3 and
  // 0.6 high, the wall stands on the ground.
  static auto ringMesh = [] {
    MeshBuilder b;
    b.flatShading = false;
    b.SetTransform({0, 0.3f, 0}).AddCylinder(1.35f, 0.6f, 24, Color{1, 1, 1, 0.14f}, false);
    return b.Build("PortalRing");
  }();
  ring->AddComponent<MeshFilter>(ringMesh);
  // Made per portal, since a shared material would give them all the same accent.
  auto m = Material::Create(ShaderKind::Additive, accent, "PortalRing");
  // Lets the inner side of the wall show as well as the outer one.
  m->doubleSided = true;
  ring->AddComponent<MeshRenderer>(m);

  GameObject* sparks = GameObject::Create("PortalSparkles");
  sparks->transform()->SetParent(portal.transform(), false);
  // Lying flat: the emitter's circle is the ring on the ground.
  sparks->transform()->SetLocalPosition({0, 0.1f, 0});
  sparks->transform()->SetLocalRotation(Quaternion::Euler(-90, 0, 0));
  auto* ps = sparks->AddComponent<ParticleSystem>();
  ps->SetSharedMaterial(Glow());
  ps->main.loop = true;
  ps->main.duration = 2.0f;
  ps->main.startLifetime = MinMaxFloat(1.0f, 1.6f);
  ps->main.startSpeed = MinMaxFloat(0.05f, 0.2f);
  ps->main.startSize = MinMaxFloat(0.12f, 0.26f);
  ps->main.startColor = MinMaxColor(accent, Color::white());
  ps->main.gravityModifier = -0.12f;  // drift up out of the ring
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  // With lives of 1.0 to 1.6 seconds this settles at about 31 sparkles.
  ps->emission.rateOverTime = 24;
  ps->shape.shapeType = ParticleShapeType::Circle;
  ps->shape.radius = 1.2f;
  ps->colorOverLifetime.enabled = true;
  ps->sizeOverLifetime.enabled = true;
}

}  // namespace cf::content::visuals
