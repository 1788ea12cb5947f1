#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"
#include "engine/storage/json.h"

namespace cf::content {

// Every input event of a run with the frame it was injected before, so a run
// can be played back to the same state.
struct InputEvent {
  enum class Kind : int { Touch = 0, Mouse = 1, Key = 2, MouseMove = 3 };
  long frame = 0;
  Kind kind = Kind::Touch;
  int id = 0;     // finger, or key code
  int phase = 0;  // TouchPhase for touches
  bool down = false;
  float x = 0, y = 0;
  bool operator==(const InputEvent&) const = default;
};

// The screen as it was from a frame on (windows resize, phones turn).
struct ScreenChange {
  long frame = 0;
  int width = 0, height = 0;
  float dpi = 0;
  bool operator==(const ScreenChange&) const = default;
};

// Tapes come from browsers and other machines: outside input. Every field is
// type-checked and sized on reading.
struct InputTape {
  static constexpr int kVersion = 1;
  // Limits on what a tape may hold (46 hours at 60 Hz; 256 MB of text).
  static constexpr long kMaxFrames = 10'000'000;
  static constexpr std::size_t kMaxEvents = 10'000'000;
  static constexpr std::size_t kMaxScreens = 100'000;
  static constexpr std::uintmax_t kMaxFileBytes = 256u << 20;
  std::uint64_t seed = 1;
  // The run's settings (autoplay, seconds, ...), kept for the replay.
  Json settings = Json::object();
  std::vector<InputEvent> events;
  // The time of every frame, for runs not stepped at the fixed step (windows,
  // the browser); empty when every frame took the fixed step.
  std::vector<float> deltas;
  std::vector<ScreenChange> screens;

  Json ToJson() const;
  // False with a message naming the first bad field, for anything that is not a
  // tape of this version within the limits.
  static bool FromJson(const Json& j, InputTape& out, std::string* error);
  bool Save(const std::string& path, std::string* error) const;
  static bool Load(const std::string& path, InputTape& out, std::string* error);
};

}  // namespace cf::content
