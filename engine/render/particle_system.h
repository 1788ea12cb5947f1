#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/render/renderer.h"

namespace cf {

// A value picked at random between min and max for each particle (equal: constant).
struct MinMaxFloat {
  float min = 0, max = 0;
  MinMaxFloat() = default;
  MinMaxFloat(float v) : min(v), max(v) {}
  MinMaxFloat(float a, float b) : min(a), max(b) {}
  float Pick(Rng& rng) const { return min == max ? min : rng.Range(min, max); }
};

// A colour picked at random between two (equal: constant).
struct MinMaxColor {
  Color min = Color::white(), max = Color::white();
  MinMaxColor() = default;
  MinMaxColor(Color c) : min(c), max(c) {}
  MinMaxColor(Color a, Color b) : min(a), max(b) {}
  Color Pick(Rng& rng) const { return min == max ? min : Color::Lerp(min, max, rng.value()); }
  Color color() const { return max; }
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleStopAction { None, Disable, Destroy };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleShapeType { Cone, Sphere, Hemisphere, Box, Circle };

struct ParticleMainModule {
  float duration = 5.0f;
  bool loop = true;
  bool playOnAwake = true;
  float startDelay = 0.0f;
  MinMaxFloat startLifetime = 5.0f;
  MinMaxFloat startSpeed = 5.0f;
  MinMaxFloat startSize = 1.0f;
  MinMaxFloat startRotation = 0.0f;  // degrees, about the view axis
  MinMaxColor startColor = Color::white();
  float gravityModifier = 0.0f;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  float simulationSpeed = 1.0f;
  bool useUnscaledTime = false;
  int maxParticles = 1000;
  // What happens once a played system has no particles left and emits no more.
  ParticleStopAction stopAction = ParticleStopAction::None;
};

struct ParticleBurst {
  float time = 0;  // seconds into the system's cycle
  int count = 10;
  int cycles = 1;
  float repeatInterval = 0.01f;
};

struct ParticleEmissionModule {
  bool enabled = true;
  float rateOverTime = 10.0f;  // particles per second
  std::vector<ParticleBurst> bursts;
};

// Where particles start and which way they fly (shape space: the object's, +z forward).
struct ParticleShapeModule {
  bool enabled = true;
  ParticleShapeType shapeType = ParticleShapeType::Cone;
  float radius = 1.0f;
  float angle = 25.0f;             // cone half angle, degrees
  Vector3 scale = Vector3::one();  // box size
};

struct ParticleColorOverLifetime {
  bool enabled = false;
  Color start = Color::white();  // multiplies the start colour at birth...
  Color end{1, 1, 1, 0};         // ... and at death
};

struct ParticleSizeOverLifetime {
  bool enabled = false;
  float start = 1.0f;
  float end = 0.0f;
};

struct Particle {
  Vector3 position;  // in simulation space
  Vector3 velocity;
  Color startColor;
  float startSize = 1;
  float rotation = 0;
  float lifetime = 1;
  float age = 0;
};

// Emits and simulates camera-facing particles. Simulated once per frame just
// before drawing with the frame's delta time, from its own seeded generator, so
// a run replays exactly. Play and Stop act on child systems too unless told.
class ParticleSystem : public Renderer {
 public:
  ParticleMainModule main;
  ParticleEmissionModule emission;
  ParticleShapeModule shape;
  ParticleColorOverLifetime colorOverLifetime;
  ParticleSizeOverLifetime sizeOverLifetime;
  // Seed of the generator; with useAutoRandomSeed each Play takes a fresh one
  // from the world's render module (deterministic per run), else Play reseeds with randomSeed.
  bool useAutoRandomSeed = true;
  std::uint32_t randomSeed = 0;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Emits count particles now.
  void Emit(int count);
  // Advances the simulation by t seconds (in steps of at most 1/30 s).
  void Simulate(float t, bool withChildren = true, bool restart = false);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
  // Playing, or particles still alive.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }

  void OnEnable() override;
  void OnDisable() override;

  // One simulation step (called by the render module each frame).
  void Step(float dt);

 protected:
  bool LocalBounds(Bounds* out) const override;
  bool BoundsInWorldSpace() const override { return main.simulationSpace == ParticleSimulationSpace::World; }
  void Collect(RenderCollector& out) override;

 private:
  std::vector<ParticleSystem*> Family(bool withChildren);
  void StartPlaying();
  void EmitOne();
  void RunStopAction();
  Rng rng_{1};
  std::vector<Particle> particles_;
  std::vector<int> burstCyclesDone_;
  float time_ = 0;  // into the current cycle
  float delayLeft_ = 0;
  float emitDebt_ = 0;  // fractional particles owed by the rate
  bool playing_ = false, emitting_ = false, paused_ = false;
  bool wasAlive_ = false;
};

}  // namespace cf
