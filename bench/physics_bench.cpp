// Cost of the physics step (contacts gathered and delivered) with 100, 1,000 and
// 10,000 colliders in a 200 x 200 map, against testing every pair, and the
// cost of the queries game code makes every frame. In a fixed map the contacts
// grow with the square of the count; the same-density runs show the cost per
// collider on its own.
//
// Step timings are of PhysicsWorld::Step() alone (the moves made before it are
// not timed); counters give the contacts, the colliders re-tested and the
// pairs the broad phase proposed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"

namespace {

using namespace cf;

constexpr float kMapSize = 200.0f;

// A map's worth of colliders: spheres, boxes and capsules of character and prop
// sizes, a tenth of them triggers, a third with a (kinematic) body.
struct Scene {
  World world{11};
  std::vector<Transform*> movers;
  std::vector<Vector3> velocity;

  float size;

  Scene(int count, float movingShare, float mapSize = kMapSize) : size(mapSize) {
    Rng& rng = world.random();
    for (int i = 0; i < count; ++i) {
      GameObject* g = GameObject::Create("c");
      g->transform()->SetPosition({rng.Range(0.0f, size), rng.Range(0.0f, 1.0f), rng.Range(0.0f, size)});
      g->transform()->SetRotation(Quaternion::Euler(0, rng.Range(0.0f, 360.0f), 0));
      float kind = rng.Range(0.0f, 1.0f);
      Collider* c;
      if (kind < 0.6f)
        c = g->AddComponent<SphereCollider>(rng.Range(0.3f, 1.0f));
      else if (kind < 0.85f)
        c = g->AddComponent<BoxCollider>(Vector3{rng.Range(0.5f, 2.0f), 1.0f, rng.Range(0.5f, 2.0f)});
      else
        c = g->AddComponent<CapsuleCollider>(rng.Range(0.3f, 0.6f), rng.Range(1.0f, 3.0f), 1);
      c->isTrigger = rng.Range(0, 10) == 0;
      if (rng.Range(0, 3) == 0) g->AddComponent<Rigidbody>()->isKinematic = true;
      if (rng.Range(0.0f, 1.0f) < movingShare) {
        movers.push_back(g->transform());
        velocity.push_back({rng.Range(-0.05f, 0.05f), 0, rng.Range(-0.05f, 0.05f)});
      }
    }
    world.Tick(1.0f / 60.0f);  // the first step inserts everything
  }

  // A little move for every mover, bouncing off the map's edges.
  void Move() {
    for (std::size_t i = 0; i < movers.size(); ++i) {
      Vector3 p = movers[i]->localPosition() + velocity[i];
      if (p.x < 0 || p.x > size) velocity[i].x = -velocity[i].x;
      if (p.z < 0 || p.z > size) velocity[i].z = -velocity[i].z;
      movers[i]->SetLocalPosition(p);
    }
  }
};

// mapSize 0: the map grows with the count, keeping the density of 10,000 in 200 x 200.
void Step(benchmark::State& state, PhysicsWorld::BroadPhase mode, float movingShare, float mapSize = kMapSize) {
  auto count = static_cast<int>(state.range(0));
  if (mapSize <= 0) mapSize = kMapSize * std::sqrt(static_cast<float>(count) / 10000.0f);
  Scene scene(count, movingShare, mapSize);
  PhysicsWorld& pw = scene.world.Module<PhysicsWorld>();
  pw.SetBroadPhase(mode);
  double contacts = 0, moved = 0, candidates = 0, events = 0;
  for (auto _ : state) {
    scene.Move();
    auto t0 = std::chrono::steady_clock::now();
    pw.Step();
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    contacts += pw.stats().contacts;
    moved += pw.stats().moved;
    candidates += static_cast<double>(pw.stats().candidates);
    events += pw.stats().enters + pw.stats().exits;
  }
  auto n = static_cast<double>(state.iterations());
  state.counters["contacts"] = contacts / n;
  state.counters["moved"] = moved / n;
  state.counters["candidates"] = candidates / n;
  state.counters["events"] = events / n;
}

BENCHMARK_CAPTURE(Step, grid, PhysicsWorld::BroadPhase::Grid, 1.0f)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Step, all_pairs, PhysicsWorld::BroadPhase::AllPairs, 1.0f)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// Same density at every count: the cost per collider should hold.
BENCHMARK_CAPTURE(Step, grid_same_density, PhysicsWorld::BroadPhase::Grid, 1.0f, 0.0f)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// A map where most things stand still: only what moved is re-tested.
BENCHMARK_CAPTURE(Step, grid_tenth_moving, PhysicsWorld::BroadPhase::Grid, 0.1f)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One query per iteration on a still map; with auto sync the query first checks
// every collider for a move, which is most of its cost on a large map.
void Overlap(benchmark::State& state, bool autoSync) {
  Scene scene(static_cast<int>(state.range(0)), 0.0f);
  Physics::SetAutoSyncTransforms(autoSync);
  Rng& rng = scene.world.random();
  std::vector<Collider*> buffer(8);
  long found = 0;
  for (auto _ : state) {
    Vector3 at{rng.Range(0.0f, kMapSize), 0.5f, rng.Range(0.0f, kMapSize)};
    found += Physics::OverlapSphereNonAlloc(at, 3.0f, buffer);
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK_CAPTURE(Overlap, auto_sync, true)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Overlap, no_sync, false)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void Ray(benchmark::State& state, bool autoSync) {
  Scene scene(static_cast<int>(state.range(0)), 0.0f);
  Physics::SetAutoSyncTransforms(autoSync);
  Rng& rng = scene.world.random();
  long hits = 0;
  for (auto _ : state) {
    Vector3 at{rng.Range(0.0f, kMapSize), 0.5f, rng.Range(0.0f, kMapSize)};
    Vector3 dir{rng.Range(-1.0f, 1.0f), 0, rng.Range(-1.0f, 1.0f)};
    RaycastHit hit;
    hits += Physics::Raycast(at, dir, hit, 50.0f) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK_CAPTURE(Ray, auto_sync, true)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Ray, no_sync, false)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
