/*
 * Spawns, ages, moves and draws particles as camera-facing quads. Play, Stop and Pause set the
 * flags playing_, emitting_ and paused_; Step reads them, ages what exists, pays out the emission
 * rate and the bursts through EmitOne, and runs the stop action once the system has died out.
 * Collect turns the survivors in particles_ into one dynamic batch per view. Random draws come
 * from rng_, which StartPlaying reseeds, so a run repeats as long as the draws keep their order.
 * The simulation space settles whether the object's scale is applied at birth (World) or when
 * drawing (Local).
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_module.h"
#include "engine/platform/quality_settings.h"

namespace cf {

namespace {
const Material& DefaultParticleMaterial() {
  static const std::shared_ptr<Material> m =
      Material::Create(ShaderKind::Transparent, Color::white(), "Default-Particle");
  return *m;
}
// Absolute values keep the size positive under a mirrored scale: (1, -2, 3) gives 2.
float MeanScale(Vector3 s) { return (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f; }
}  // namespace

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
  if (!withChildren) return {this};
  return gameObject()->GetComponentsInChildren<ParticleSystem>(false);
}

// A paused system resumes where it was, with its time, bursts and generator untouched. One still
// playing is left alone, even if it has stopped emitting and waits for its last particles.
void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* p : Family(withChildren)) {
    if (p->paused_) {
      p->paused_ = false;
      p->playing_ = true;
      continue;
    }
    if (!p->playing_) p->StartPlaying();
  }
}

// Resets the cycle but not particles_, so leftovers of an earlier run live on beside the new ones.
void ParticleSystem::StartPlaying() {
  playing_ = true;
  emitting_ = true;
  paused_ = false;
  time_ = 0;
  delayLeft_ = main.startDelay;
  emitDebt_ = 0;
  burstCyclesDone_.assign(emission.bursts.size(), 0);
  std::uint32_t seed = randomSeed;
  if (useAutoRandomSeed) seed = gameObject()->world().Module<RenderModule>().NextSeed();
  rng_.Seed(seed);
  wasAlive_ = true;
}

// Without the clear, living particles go on ageing in Step, and the stop action runs when the last
// one is gone.
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  for (ParticleSystem* p : Family(withChildren)) {
    p->playing_ = false;
    p->emitting_ = false;
    p->paused_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) p->particles_.clear();
  }
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* p : Family(withChildren))
    if (p->playing_) {
      p->paused_ = true;
      p->playing_ = false;
    }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* p : Family(withChildren)) p->particles_.clear();
}

// Works on a stopped system too; setting wasAlive_ lets Step run the stop action after these
// particles die.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
  if (count > 0) wasAlive_ = true;
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
  for (ParticleSystem* p : Family(withChildren)) {
    if (restart) {
      p->particles_.clear();
      p->StartPlaying();
    } else if (!p->playing_ && !p->paused_ && p->particles_.empty()) {
      p->StartPlaying();
    }
    // Step returns at once while paused_ is set, so the pause is lifted for the loop and put back
    // afterwards.
    bool wasPaused = p->paused_;
    p->paused_ = false;
    if (wasPaused) p->playing_ = true;
    float left = t;
    while (left > 1e-6f) {
      // Short steps keep motion and emission close to a normal run: t = 0.05 becomes one step of
      // 0.0333 and one of about 0.0167.
      float dt = std::min(left, 1.0f / 30.0f);
      p->Step(dt);
      left -= dt;
    }
    if (wasPaused) {
      p->paused_ = true;
      p->playing_ = false;
    }
  }
}

void ParticleSystem::EmitOne() {
  // At the cap the request is dropped, not queued.
  if (static_cast<int>(particles_.size()) >= std::max(main.maxParticles, 0)) return;
  Vector3 pos, dir = Vector3::forward();
  if (shape.enabled) {
    float r = std::max(shape.radius, 0.0f);
    switch (shape.shapeType) {
      case ParticleShapeType::Cone: {
        float th = rng_.Range(0.0f, Mathf::PI * 2.0f);
        // The square root spreads a uniform draw evenly over the disc instead of crowding the
        // centre. The tilt grows with the same rho: a draw of 0.25 gives rho 0.5, so with a 25
        // degree angle the particle starts at half the radius and leans out 12.5 degrees.
        float rho = std::sqrt(rng_.value());
        pos = Vector3{std::cos(th), std::sin(th), 0} * (rho * r);
        float a = Mathf::Clamp(shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad * rho;
        dir = Vector3{std::cos(th) * std::sin(a), std::sin(th) * std::sin(a), std::cos(a)};
        break;
      }
      case ParticleShapeType::Sphere:
      case ParticleShapeType::Hemisphere: {
        dir = rng_.onUnitSphere();
        // Folding z to the front half keeps the number of random draws the same as for the sphere.
        if (shape.shapeType == ParticleShapeType::Hemisphere) dir.z = std::fabs(dir.z);
        pos = dir * (r * rng_.value());
        break;
      }
      case ParticleShapeType::Box:
        pos = Vector3{rng_.Range(-0.5f, 0.5f) * shape.scale.x, rng_.Range(-0.5f, 0.5f) * shape.scale.y,
                      rng_.Range(-0.5f, 0.5f) * shape.scale.z};
        break;
      case ParticleShapeType::Circle: {
        float th = rng_.Range(0.0f, Mathf::PI * 2.0f);
        dir = {std::cos(th), std::sin(th), 0};
        pos = dir * (r * std::sqrt(rng_.value()));
        break;
      }
    }
  }
  Particle p;
  // The floor keeps the division by lifetime in Collect away from zero. The picks below draw from
  // rng_ in a fixed order, and equal min and max draw nothing, so reordering them or widening a
  // constant changes what a given seed produces.
  p.lifetime = std::max(main.startLifetime.Pick(rng_), 1e-3f);
  float speed = main.startSpeed.Pick(rng_);
  p.startSize = main.startSize.Pick(rng_);
  p.rotation = main.startRotation.Pick(rng_);
  p.startColor = main.startColor.Pick(rng_);
  if (main.simulationSpace == ParticleSimulationSpace::World) {
    Transform* t = transform();
    p.position = t->TransformPoint(pos);
    p.velocity = t->TransformDirection(dir) * (speed * MeanScale(t->lossyScale()));
    // World particles take the object's scale here once and keep it; Collect therefore uses a
    // scale of 1 for them.
    p.startSize *= MeanScale(t->lossyScale());
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

void ParticleSystem::Step(float dt) {
  if (paused_ || dt < 0) return;
  // Age and move what exists, then emit: a particle shows where it was born.
  Vector3 g{0, -9.81f * main.gravityModifier * dt, 0};
  if (main.simulationSpace == ParticleSimulationSpace::Local && main.gravityModifier != 0) {
    // Gravity pulls down in the world, whatever the object's rotation.
    g = transform()->InverseTransformDirection(g);
  }
  // Compacts in place: w never passes i, so no unread particle is overwritten, and the survivors
  // stay in birth order.
  std::size_t w = 0;
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity += g;
    p.position += p.velocity * dt;
    particles_[w++] = p;
  }
  particles_.resize(w);

  if (playing_ && emitting_) {
    float emitDt = dt;
    if (delayLeft_ > 0) {
      delayLeft_ -= dt;
      // The part of the step left after the delay still emits: with 0.02 s to wait and dt = 0.03,
      // emitDt is 0.01.
      emitDt = delayLeft_ < 0 ? -delayLeft_ : 0.0f;
    }
    if (emitDt > 0) {
      float t1 = time_ + emitDt;
      if (emission.enabled) {
        // Lower quality levels thin the effects out.
        const float scale = QualitySettings::current().particleScale;
        // The fraction is carried between steps: a rate of 10 at 1/30 s adds a third of a
        // particle, so about one appears every third step. Particles refused by the cap are still
        // paid off here.
        emitDebt_ += std::max(emission.rateOverTime, 0.0f) * scale * emitDt;
        int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        for (int i = 0; i < n; ++i) EmitOne();
        if (burstCyclesDone_.size() != emission.bursts.size()) burstCyclesDone_.resize(emission.bursts.size(), 0);
        for (std::size_t b = 0; b < emission.bursts.size(); ++b) {
          const ParticleBurst& burst = emission.bursts[b];
          // Catches up on all cycles due before t1. A burst at time 0 with 3 cycles 0.01 apart is
          // due at 0, 0.01 and 0.02, so a first step of 0.033 fires all three.
          while (burstCyclesDone_[b] < std::max(burst.cycles, 1)) {
            float at = burst.time + static_cast<float>(burstCyclesDone_[b]) * burst.repeatInterval;
            if (at >= t1) break;
            // A positive count keeps at least one particle at low quality: 1 at scale 0.25 rounds
            // to 0 and is raised to 1.
            const int count = burst.count > 0 ? std::max(1, static_cast<int>(std::lround(burst.count * scale))) : 0;
            for (int i = 0; i < count; ++i) EmitOne();
            ++burstCyclesDone_[b];
          }
        }
      }
      time_ = t1;
      // The minimum also keeps fmod from dividing by zero.
      float dur = std::max(main.duration, 0.05f);
      if (time_ >= dur) {
        if (main.loop) {
          time_ = std::fmod(time_, dur);
          std::fill(burstCyclesDone_.begin(), burstCyclesDone_.end(), 0);
        } else {
          time_ = dur;
          emitting_ = false;
        }
      }
    }
  }
  // A finished one-shot counts as playing until its last particle has died.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
  if (wasAlive_ && !IsAlive()) {
    // Cleared before the action, so it runs once per life even if the action disables the object
    // and re-enters OnDisable.
    wasAlive_ = false;
    RunStopAction();
  }
}

void ParticleSystem::RunStopAction() {
  switch (main.stopAction) {
    case ParticleStopAction::None: break;
    case ParticleStopAction::Disable: gameObject()->SetActive(false); break;
    case ParticleStopAction::Destroy: cf::Destroy(gameObject()); break;
  }
}

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
  gameObject()->world().Module<RenderModule>().Add(this);
  // OnDisable resets the flags, so with playOnAwake each enabling starts a new run.
  if (main.playOnAwake && !playing_) StartPlaying();
}

void ParticleSystem::OnDisable() {
  Renderer::OnDisable();
  if (auto* m = gameObject()->world().FindModule<RenderModule>()) m->Remove(this);
  playing_ = emitting_ = paused_ = false;
  particles_.clear();
  // Being disabled is not dying out: the stop action must not fire for it later.
  wasAlive_ = false;
}

bool ParticleSystem::LocalBounds(Bounds* out) const {
  if (particles_.empty()) return false;
  Vector3 mn = particles_[0].position, mx = mn;
  float size = 0;
  for (const Particle& p : particles_) {
    mn = Vector3::Min(mn, p.position);
    mx = Vector3::Max(mx, p.position);
    size = std::max(size, p.startSize);
  }
  // Positions are centres, so the box grows by half the largest start size.
  Vector3 pad{size * 0.5f, size * 0.5f, size * 0.5f};
  *out = Bounds::FromMinMax(mn - pad, mx + pad);
  return true;
}

void ParticleSystem::Collect(RenderCollector& out) {
  if (particles_.empty()) return;
  const Material* mat = sharedMaterial() ? sharedMaterial().get() : &DefaultParticleMaterial();
  DynamicShape shapeKind = mat->mainTexture ? DynamicShape::Solid : DynamicShape::SoftDisc;
  DynamicBatch& b = out.AddDynamic(DynamicKind::Particles, mat, shapeKind, this);
  const RenderView& v = out.view();
  bool local = main.simulationSpace == ParticleSimulationSpace::Local;
  Matrix4x4 m = transform()->localToWorldMatrix();
  float scale = local ? MeanScale(transform()->lossyScale()) : 1.0f;
  Color tint = mat->color();
  b.vertices.reserve(particles_.size() * 4);
  b.indices.reserve(particles_.size() * 6);
  for (const Particle& p : particles_) {
    float life = Mathf::Clamp01(p.age / p.lifetime);
    float size = p.startSize * scale;
    if (sizeOverLifetime.enabled) size *= Mathf::LerpUnclamped(sizeOverLifetime.start, sizeOverLifetime.end, life);
    Color c = p.startColor * tint;
    if (colorOverLifetime.enabled) c = c * Color::Lerp(colorOverLifetime.start, colorOverLifetime.end, life);
    Vector3 wp = local ? m.MultiplyPoint(p.position) : p.position;
    float h = size * 0.5f;
    float rot = p.rotation * Mathf::Deg2Rad;
    // Turns the camera's right and up by the particle's rotation: at 90 degrees r points along up
    // and u along minus right.
    Vector3 r = (v.right * std::cos(rot) + v.up * std::sin(rot)) * h;
    Vector3 u = (v.up * std::cos(rot) - v.right * std::sin(rot)) * h;
    b.AddQuad(wp - r - u, wp + r - u, wp + r + u, wp - r + u, c);
  }
  // The whole batch sorts by one depth: the object's origin in local space, otherwise the oldest
  // particle, which exists because of the early return.
  Vector3 centre = local ? m.MultiplyPoint(Vector3::zero()) : particles_[0].position;
  b.viewDepth = Vector3::Dot(centre - v.position, v.forward);
}

}  // namespace cf
