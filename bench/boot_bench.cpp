// Headless boot to the first frame: store, services root, main scene, one Tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "content/session.h"
#include "content/visuals/map_dressing.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/mesh_builder.h"

namespace {

void BootToFirstFrame(benchmark::State& state, bool fileStore) {
  cf::Debug::SetMinLevel(cf::LogLevel::Error);
  auto dir = std::filesystem::temp_directory_path() / "cf_boot_bench";
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(dir / "b.db");
    std::filesystem::remove(dir / "b.db-wal");
    std::filesystem::remove(dir / "b.db-shm");
    state.ResumeTiming();
    cf::content::GameSession s;
    cf::content::SessionOptions o;
    o.storePath = fileStore ? (dir / "b.db").string() : ":memory:";
    o.analyticsPath = (dir / "analytics.jsonl").string();
    std::string err;
    if (!s.Boot(o, &err)) state.SkipWithError(err.c_str());
    s.Tick();
    benchmark::DoNotOptimize(s.frames());
    state.PauseTiming();
    s.Quit();
    state.ResumeTiming();
  }
  state.SetLabel(fileStore ? "sqlite file store" : "memory store");
}

void BM_BootMemoryStore(benchmark::State& s) { BootToFirstFrame(s, false); }
void BM_BootFileStore(benchmark::State& s) { BootToFirstFrame(s, true); }
BENCHMARK(BM_BootMemoryStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BootFileStore)->Unit(benchmark::kMillisecond);

// The meadow's first visit with meshes made, as a window or the browser makes
// them (headless runs make none): the slowest frame from boot until the map
// is loaded and dressed. Meshes are made once per process, so each process
// measures one visit: run it with a filter, once per figure wanted.
// range(0): 1 makes the dressing on a thread (native windows), 0 on the frames (the browser).
void BM_MeadowFirstVisit(benchmark::State& state) {
  cf::Debug::SetMinLevel(cf::LogLevel::Error);
  cf::MeshBuilder::SetGeometryWanted(true);
  cf::content::visuals::SetDressingThreaded(state.range(0) != 0);
  auto dir = std::filesystem::temp_directory_path() / "cf_boot_bench";
  std::filesystem::create_directories(dir);
  double worst = 0, total = 0;
  long frames = 0;
  for (auto _ : state) {
    cf::content::GameSession s;
    cf::content::SessionOptions o;
    o.storePath = ":memory:";
    o.analyticsPath = (dir / "analytics.jsonl").string();
    std::string err;
    if (!s.Boot(o, &err)) state.SkipWithError(err.c_str());
    // The first frame boots the home screen; the map's load starts there.
    s.Tick();
    auto& scenes = s.world().scenes();
    for (int f = 0; f < 5000 && (f < 5 || scenes.busy() || scenes.deferredWorkCount() > 0); ++f) {
      auto t0 = std::chrono::steady_clock::now();
      s.Tick();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      worst = std::max(worst, ms);
      total += ms;
      ++frames;
    }
    s.Quit();
  }
  state.counters["max_frame_ms"] = worst;
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["total_ms"] = total;
  state.SetLabel(state.range(0) ? "dressing on a thread" : "dressing on the frames");
  cf::MeshBuilder::SetGeometryWanted(false);
}
BENCHMARK(BM_MeadowFirstVisit)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
