/*
 * Collects counters and frame times for a run and writes events as one JSON object per line.
 * Update feeds the frame totals, AddCustomEvent feeds the counters, and OnGameFinished gathers
 * both into the closing event. Every event passes through LogEvent, which hands the line to the
 * sink, the file, both or neither. The output path is read once, in Awake, so it must be set
 * before then, while the sink is looked up for each event and can change at any time.
 */
#include "game/services/analytics_manager.h"

#include <cmath>

#include "engine/core/world_slot.h"
#include "game/services/ads_manager.h"
#include "game/services/nv_manager.h"

namespace cf {

namespace {
// Where a run's events go, kept by its world.
struct AnalyticsOutput {
  std::string path;
  std::function<void(const std::string&)> sink;
};
AnalyticsOutput& Output() { return PerWorld<AnalyticsOutput>(); }

int MeanFps(long frames, double seconds) {
  if (frames <= 0 || seconds <= 0) return 0;
  // Rounds to the nearest whole number, so 150 frames in 2.6 seconds, about 57.7, give 58.
  return static_cast<int>(std::lround(static_cast<double>(frames) / seconds));
}
}  // namespace

void AnalyticsManager::SetOutputPath(std::string path) { Output().path = std::move(path); }
void AnalyticsManager::SetSink(std::function<void(const std::string&)> sink) { Output().sink = std::move(sink); }

void AnalyticsManager::Awake() {
  if (NVManager::instance) NVManager::instance->analyticsManager = Ref<AnalyticsManager>(this);
  const std::string& path = Output().path;
  if (!path.empty()) {
    // Append mode keeps the events of earlier runs. If opening fails, the run goes on without a
    // file.
    _file.reset(std::fopen(path.c_str(), "a"));
    if (!_file) Debug::LogWarning("[Analytics Manager] cannot write events to " + path);
  }
}

void AnalyticsManager::OnDestroy() { _file.reset(); }

void AnalyticsManager::Update() {
  double dt = Time::unscaledDeltaTime();
  // A step without elapsed time would add a frame but no seconds and push the mean up.
  if (dt <= 0) return;
  _frames++;
  _seconds += dt;
  auto* nv = NVManager::instance.get();
  // Ad frames are counted in both pairs of totals, which lets GetFpsNoAds obtain its figures by
  // subtraction.
  if (nv && nv->adsManager && nv->adsManager->IsInterstitialOrRewardedVisible()) {
    _framesAds++;
    _secondsAds += dt;
  }
}

void AnalyticsManager::AddCustomEvent(int key, int amount) {
  // The key indexes a fixed array, so anything outside 0 to 63 is logged and dropped.
  if (key < 0 || key >= CUSTOM_EVENT_COUNT) {
    Debug::Log(
        "[Analytics Manager] The custom event ID  you are trying to send is out of bounds. Please have it between 0 "
        "and 63 included");
    return;
  }
  _custom[static_cast<std::size_t>(key)] += amount;
}

std::int64_t AnalyticsManager::GetCustomEvent(int key) const {
  return key >= 0 && key < CUSTOM_EVENT_COUNT ? _custom[static_cast<std::size_t>(key)] : 0;
}

int AnalyticsManager::GetFps() const { return MeanFps(_frames, _seconds); }
// With 600 frames in 10 seconds, 60 of them during 2 seconds of ads, the overall mean is 60, the
// ad mean is 30, and this one is 540 / 8 = 67.5, rounded to 68.
int AnalyticsManager::GetFpsNoAds() const { return MeanFps(_frames - _framesAds, _seconds - _secondsAds); }
int AnalyticsManager::GetFpsAds() const { return MeanFps(_framesAds, _secondsAds); }

void AnalyticsManager::LogEvent(const std::string& name, Json params) {
  Json line = Json::object();
  line["event"] = name;
  line["time"] = static_cast<float>(Time::unscaledTimeAsDouble());
  line["params"] = std::move(params);
  std::string text = DumpJson(line);
  // Counts every event logged, even when there is neither a sink nor a file.
  ++_events;
  if (const auto& sink = Output().sink) sink(text);
  if (_file) {
    std::fputs(text.c_str(), _file.get());
    std::fputc('\n', _file.get());
    // Flushed after each line, so events already logged are not left in the program's buffer if it
    // stops abruptly.
    std::fflush(_file.get());
  }
}

void AnalyticsManager::OnGameStarted(int level) {
  Json p = Json::object();
  p["level"] = level;
  LogEvent("game_start", std::move(p));
}

void AnalyticsManager::OnGameFinished(int level, bool levelComplete, int score, float seconds) {
  Json p = Json::object();
  p["level"] = level;
  p["complete"] = levelComplete;
  p["score"] = score;
  p["seconds"] = seconds;
  p["fps"] = GetFps();
  Json custom = Json::object();
  // Only counters that are not zero are written, so a run without custom events has an empty
  // object here. A counter raised and lowered back to zero is left out as well.
  for (int i = 0; i < CUSTOM_EVENT_COUNT; ++i)
    if (_custom[static_cast<std::size_t>(i)] != 0)
      custom["custom_event_" + std::to_string(i)] = _custom[static_cast<std::size_t>(i)];
  p["custom"] = std::move(custom);
  LogEvent("game_end", std::move(p));
}

}  // namespace cf
