#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/storage/json.h"

namespace cf {

// Play analytics: per-run custom counters, frame-rate means, and events written
// as JSON lines (to a file beside the store natively, or to a sink).
class AnalyticsManager : public Component {
 public:
  static constexpr int CUSTOM_EVENT_COUNT = 64;

  int executionOrder() const override { return -15; }
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Keys 0..63 add amount to the run's counter "custom_event_" + key.
  void AddCustomEvent(int key, int amount);
  std::int64_t GetCustomEvent(int key) const;
  // Whole mean frames per second of the run; 0 before any frame.
  int GetFps() const;
  int GetFpsNoAds() const;
  int GetFpsAds() const;

  void LogEvent(const std::string& name, Json params = Json::object());
  void OnGameStarted(int level);
  void OnGameFinished(int level, bool levelComplete, int score, float seconds);

  // Where the current world's events go: a file path (appended), or a sink
  // for tests. Set on the run's world before its services root wakes.
  static void SetOutputPath(std::string path);
  static void SetSink(std::function<void(const std::string& line)> sink);
  std::size_t eventCount() const { return _events; }

 private:
  std::array<std::int64_t, CUSTOM_EVENT_COUNT> _custom{};
  long _frames = 0, _framesAds = 0;
  double _seconds = 0, _secondsAds = 0;
  std::size_t _events = 0;
  // stdio, not a stream: iostreams would add their locale code to the web download.
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> _file;
};

}  // namespace cf
