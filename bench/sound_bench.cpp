// The game's synthesised sounds: how long making all of them takes, how much
// PCM they hold, and a boot that has to make them (the first boot of a process).
#include <benchmark/benchmark.h>

#include "content/content.h"
#include "content/session.h"
#include "content/sounds.h"
#include "engine/core/log.h"

namespace {

void BM_SynthesizeAllSounds(benchmark::State& state) {
  std::size_t bytes = 0, clips = 0;
  double seconds = 0;
  for (auto _ : state) {
    bytes = clips = 0;
    seconds = 0;
    for (const auto& name : cf::content::SoundEffectNames()) {
      auto clip = cf::content::SynthesizeEffect(name);
      bytes += clip->memoryBytes();
      seconds += clip->length();
      ++clips;
    }
    for (const auto& name : cf::content::MusicNames()) {
      auto clip = cf::content::SynthesizeMusic(name);
      bytes += clip->memoryBytes();
      seconds += clip->length();
      ++clips;
    }
  }
  state.counters["clips"] = static_cast<double>(clips);
  state.counters["pcm_bytes"] = static_cast<double>(bytes);
  state.counters["audio_seconds"] = seconds;
}
BENCHMARK(BM_SynthesizeAllSounds)->Unit(benchmark::kMillisecond);

// Boot to the first frame with every clip still to be made, as a fresh process
// boots (each session's world registers its clips anew).
void BM_BootWithFreshSounds(benchmark::State& state) {
  cf::Debug::SetMinLevel(cf::LogLevel::Error);
  for (auto _ : state) {
    cf::content::GameSession s;
    cf::content::SessionOptions o;
    std::string err;
    if (!s.Boot(o, &err)) state.SkipWithError(err.c_str());
    s.Tick();
    benchmark::DoNotOptimize(s.frames());
    state.PauseTiming();
    s.Quit();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BootWithFreshSounds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
