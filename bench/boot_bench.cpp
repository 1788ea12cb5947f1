// Headless boot to the first frame: store, services root, main scene, one Tick.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "content/session.h"
#include "engine/core/log.h"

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

}  // namespace

BENCHMARK_MAIN();
