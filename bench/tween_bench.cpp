// Per-frame cost of the tween step: many transforms tweening at once, the way
// a busy menu or a battle with many monsters has them. Also counts heap
// allocations made during the steps (the step should make none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tweens.h"

namespace {
std::atomic<long> g_allocs{0};
}  // namespace

// Counting replacements of the global allocator (malloc underneath both, so
// GCC's new/free pairing warning does not apply).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace cf;

constexpr float kDt = 1.0f / 60.0f;

std::vector<GameObject*> MakeObjects(int n) {
  std::vector<GameObject*> v;
  v.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v.push_back(GameObject::Create("t"));
  return v;
}

// Endless yoyo moves: every tween does work every frame and none finishes.
void BM_StepMoves(benchmark::State& state) {
  World world(1);
  const int n = static_cast<int>(state.range(0));
  for (GameObject* go : MakeObjects(n))
    DOMove(go->transform(), {1, 2, 3}, 1.5f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
  TweenManager& m = world.Module<TweenManager>();
  m.Step(kDt, kDt);  // first step reads the start values
  long allocs = 0;
  for (auto _ : state) {
    long before = g_allocs.load(std::memory_order_relaxed);
    m.Step(kDt, kDt);
    allocs += g_allocs.load(std::memory_order_relaxed) - before;
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["allocs_per_step"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
}
BENCHMARK(BM_StepMoves)->Arg(100)->Arg(1000)->Arg(10000);

// Rotations, scales and single-axis moves mixed, as a scene has them.
void BM_StepMixed(benchmark::State& state) {
  World world(1);
  const int n = static_cast<int>(state.range(0));
  auto objs = MakeObjects(n);
  for (int i = 0; i < n; ++i) {
    Transform* t = objs[static_cast<std::size_t>(i)]->transform();
    switch (i % 4) {
      case 0:
        DORotate(t, {0, 360, 0}, 5, RotateMode::WorldAxisAdd).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
        break;
      case 1: DOScale(t, 1.5f, 0.5f).SetLoops(-1, LoopType::Yoyo); break;
      case 2: DOLocalMoveY(t, 2, 0.8f).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo); break;
      default: DOJump(t, {3, 0, 3}, 1, 2, 1.2f).SetLoops(-1, LoopType::Yoyo); break;
    }
  }
  TweenManager& m = world.Module<TweenManager>();
  m.Step(kDt, kDt);
  long allocs = 0;
  for (auto _ : state) {
    long before = g_allocs.load(std::memory_order_relaxed);
    m.Step(kDt, kDt);
    allocs += g_allocs.load(std::memory_order_relaxed) - before;
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["allocs_per_step"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
}
BENCHMARK(BM_StepMixed)->Arg(1000);

// A whole short tween: made, run to its end over 6 frames, dropped.
void BM_TweenLifetime(benchmark::State& state) {
  World world(1);
  GameObject* go = GameObject::Create("t");
  TweenManager& m = world.Module<TweenManager>();
  for (auto _ : state) {
    DOMoveX(go->transform(), 1, 0.1f).OnComplete([] {});
    for (int f = 0; f < 6; ++f) m.Step(kDt, kDt);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TweenLifetime);

}  // namespace

BENCHMARK_MAIN();
