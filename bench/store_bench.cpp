// Latency of one preference write to the file-backed SQLite store (WAL,
// synchronous=NORMAL), the cost every setter of the game pays on the frame it
// runs. Each write is timed on its own so the tail shows in p99 and p99.9 (WAL
// checkpoints used to land inside writes; the store now runs them on a thread).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/backends/sqlite/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "cf_store_bench_XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

double Percentile(std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0.0;
  std::size_t index = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(index, sorted.size() - 1)];
}

std::unique_ptr<cf::SqliteStore> OpenIn(const TempDir& dir, benchmark::State& state) {
  std::string error;
  std::unique_ptr<cf::SqliteStore> store = cf::SqliteStore::Open((dir.path() / "bench.db").string(), &error);
  if (!store) state.SkipWithError(error.c_str());
  return store;
}

// range(0): bytes in the value (a short name vs. a saved roster); range(1):
// microseconds between writes (0: back to back, the worst case; the game
// writes a few times a minute, a paced run is nearer to it).
void BM_SqliteSetString(benchmark::State& state) {
  const auto gap = std::chrono::microseconds(state.range(1));
  TempDir dir;
  std::unique_ptr<cf::SqliteStore> store = OpenIn(dir, state);
  if (!store) return;
  std::string value(static_cast<std::size_t>(state.range(0)), 'v');
  std::vector<double> micros;
  micros.reserve(1 << 16);
  std::size_t n = 0;
  // The log's size, looked at every 256 writes: it must stop growing.
  const fs::path wal = dir.path() / "bench.db-wal";
  std::uintmax_t walMax = 0;
  for (auto _ : state) {
    if (n % 256 == 0) {
      std::error_code ec;
      walMax = std::max(walMax, fs::exists(wal, ec) ? fs::file_size(wal, ec) : 0);
    }
    value[0] = static_cast<char>('a' + n++ % 26);  // a real change every time
    auto start = std::chrono::steady_clock::now();
    bool ok = store->SetString("GAMESAVE1", value);
    auto end = std::chrono::steady_clock::now();
    if (!ok) {
      state.SkipWithError(store->lastError().c_str());
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    if (gap.count() > 0) {
      state.PauseTiming();
      std::this_thread::sleep_for(gap);
      state.ResumeTiming();
    }
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = Percentile(micros, 0.50);
  state.counters["p99_us"] = Percentile(micros, 0.99);
  state.counters["p999_us"] = Percentile(micros, 0.999);
  state.counters["max_us"] = micros.empty() ? 0.0 : micros.back();
  state.counters["writes"] = static_cast<double>(micros.size());
  state.counters["wal_max_mb"] = static_cast<double>(walMax) / (1 << 20);
  state.counters["restarts"] = static_cast<double>(store->restartCount());
  state.counters["held"] = static_cast<double>(store->heldCallCount());
  state.counters["checkpoints"] = static_cast<double>(store->checkpointCount());
  state.counters["over_2ms"] =
      static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 2000.0));
  // Every write committed: a fresh connection reads the last value back.
  std::string error;
  auto again = cf::SqliteStore::Open((dir.path() / "bench.db").string(), &error);
  state.counters["committed"] = again && again->GetString("GAMESAVE1", "") == value ? 1 : 0;
  state.SetItemsProcessed(static_cast<std::int64_t>(micros.size()));
}
BENCHMARK(BM_SqliteSetString)
    ->Args({16, 0})
    ->Args({2048, 0})
    ->Args({2048, 1000})
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);
// A long back-to-back run: the log must stay bounded however long it goes.
BENCHMARK(BM_SqliteSetString)
    ->Name("BM_SqliteSetString_long")
    ->Args({2048, 0})
    ->Iterations(200000)
    ->Unit(benchmark::kMicrosecond);

// For scale: reading the same key back.
void BM_SqliteGetString(benchmark::State& state) {
  TempDir dir;
  std::unique_ptr<cf::SqliteStore> store = OpenIn(dir, state);
  if (!store) return;
  store->SetString("GAMESAVE1", std::string(static_cast<std::size_t>(state.range(0)), 'v'));
  for (auto _ : state) benchmark::DoNotOptimize(store->GetString("GAMESAVE1", ""));
}
BENCHMARK(BM_SqliteGetString)->Arg(16)->Arg(2048)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
