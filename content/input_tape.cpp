/*
 * Turns a recorded run into JSON text and back, and moves that text to and from disk. Save writes
 * what ToJson builds; Load reads a file, parses it and hands the result to FromJson, which checks
 * the version and then fills a local tape section by section. One FieldReader goes through all
 * these steps and keeps the message of the first bad field. The caller's tape is assigned only
 * after every section has passed, so a failed load leaves it as it was.
 */
#include "content/input_tape.h"

#include <cstdio>
#include <filesystem>
#include <limits>

namespace cf::content {

// Events and screens are written as bare arrays, so the position of a value is the format:
// ReadEvents expects these seven and ReadScreens these four in the same order. A touch of finger 0
// at frame 12, phase 0, down at (100, 200), becomes [12, 0, 0, 0, 1, 100.0, 200.0].
Json InputTape::ToJson() const {
  Json j = Json::object();
  j["version"] = kVersion;
  j["seed"] = seed;
  j["settings"] = settings;
  Json ev = Json::array();
  for (const auto& e : events)
    ev.push_back(Json::array({e.frame, static_cast<int>(e.kind), e.id, e.phase, e.down ? 1 : 0, e.x, e.y}));
  j["events"] = std::move(ev);
  // Left out when empty; ReadDeltas takes a missing list as an empty one, which stands for the
  // fixed step.
  if (!deltas.empty()) j["deltas"] = deltas;
  Json sc = Json::array();
  for (const auto& c : screens) sc.push_back(Json::array({c.frame, c.width, c.height, c.dpi}));
  j["screens"] = std::move(sc);
  return j;
}

namespace {

// Reads one field of a tape; the first problem names the field and stops.
class FieldReader {
 public:
  explicit FieldReader(std::string* error) : error_(error) {}
  bool ok() const { return ok_; }

  // Returns false in every case, so a check can report and leave in one statement. Only the first
  // failure writes the message, and a null error pointer just drops it.
  bool Fail(const std::string& field, const std::string& what) {
    if (ok_ && error_) *error_ = "replay field \"" + field + "\" " + what;
    ok_ = false;
    return false;
  }
  // A whole number in [lo, hi]: 600.0, "600" and 1e11 are all refused.
  template <typename T>
  bool Whole(const Json& v, const std::string& field, std::int64_t lo, std::int64_t hi, T* out) {
    if (!ok_) return false;
    bool inRange = false;
    if (v.is_number_unsigned()) {
      // Compared as unsigned, since the value may not fit in 64 signed bits: 18446744073709551615
      // against a hi of 1000 is refused here, where a cast would have made it -1. T must be able
      // to hold lo to hi, because the result is cast to it without another check.
      const std::uint64_t u = v.get<std::uint64_t>();
      inRange = hi >= 0 && u <= static_cast<std::uint64_t>(hi) && (lo <= 0 || u >= static_cast<std::uint64_t>(lo));
    } else if (v.is_number_integer()) {
      inRange = v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi;
    } else {
      return Fail(field, "must be a whole number");
    }
    if (!inRange) return Fail(field, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    *out = static_cast<T>(v.get<std::int64_t>());
    return true;
  }
  bool Number(const Json& v, const std::string& field, float lo, float hi, float* out) {
    if (!ok_) return false;
    if (!v.is_number()) return Fail(field, "must be a number");
    const float f = v.get<float>();
    // Written as a negated test so that NaN, which fails both comparisons, is refused too.
    if (!(f >= lo && f <= hi)) return Fail(field, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    *out = f;
    return true;
  }
  bool Bool(const Json& v, const std::string& field, bool* out) {
    if (!ok_) return false;
    if (!v.is_boolean()) return Fail(field, "must be true or false");
    *out = v.get<bool>();
    return true;
  }
  // An array of at most max entries, each an array of exactly width.
  bool Rows(const Json& v, const std::string& field, std::size_t max, std::size_t width) {
    if (!ok_) return false;
    if (!v.is_array()) return Fail(field, "must be a list");
    if (v.size() > max) return Fail(field, "has more than " + std::to_string(max) + " entries");
    // A width of 0 means the entries are not rows; ReadDeltas passes it because its entries are
    // plain numbers that it checks itself.
    if (width == 0) return true;
    for (std::size_t i = 0; i < v.size(); ++i)
      if (!v[i].is_array() || v[i].size() != width)
        return Fail(field + "[" + std::to_string(i) + "]", "must be a list of " + std::to_string(width) + " numbers");
    return true;
  }

 private:
  std::string* error_;
  bool ok_ = true;
};

// Bounds x and y on both sides of zero, so a point outside the window still loads.
constexpr float kMaxCoordinate = 1e6f;

// The steps of FromJson: each reads its part of the file into t, or fails
// through r with the field that is wrong.
bool ReadVersion(const Json& j, FieldReader& r) {
  // Runs before the other sections so that a tape of another version is reported as that and not
  // as some odd field. A version of 2 passes the range check and gets the second message; 2000
  // already fails the first.
  int version = 0;
  if (!j.contains("version")) return r.Fail("version", "is missing: this is not a replay file");
  if (!r.Whole(j["version"], "version", 0, 1000, &version)) return false;
  if (version != InputTape::kVersion)
    return r.Fail("version", "is " + std::to_string(version) + "; this build reads version " +
                                 std::to_string(InputTape::kVersion));
  return true;
}

// Does not use Whole, whose limits are signed: a seed may use all 64 unsigned bits. Without a seed
// the tape keeps its default of 1.
bool ReadSeed(const Json& j, FieldReader& r, InputTape& t) {
  if (!j.contains("seed")) return true;
  const Json& seed = j["seed"];
  if (!seed.is_number_integer() || (!seed.is_number_unsigned() && seed.get<std::int64_t>() < 0))
    return r.Fail("seed", "must be a whole number from 0 to 18446744073709551615");
  t.seed = seed.get<std::uint64_t>();
  return true;
}

// Each setting is optional, and one that is absent stays absent in the tape instead of getting a
// default here.
bool ReadSettings(const Json& j, FieldReader& r, InputTape& t) {
  if (!j.contains("settings")) return true;
  const Json& s = j["settings"];
  if (!s.is_object()) return r.Fail("settings", "must be an object");
  // Only the settings a replay uses, each of its type; others are dropped.
  if (s.contains("frames")) {
    long frames = 0;
    if (!r.Whole(s["frames"], "settings.frames", 0, InputTape::kMaxFrames, &frames)) return false;
    t.settings["frames"] = frames;
  }
  for (const char* flag : {"autoplay", "fresh_store", "developer"}) {
    bool value = false;
    if (!s.contains(flag)) continue;
    if (!r.Bool(s[flag], std::string("settings.") + flag, &value)) return false;
    t.settings[flag] = value;
  }
  if (s.contains("ads")) {
    const Json& ads = s["ads"];
    // These are the names ParseAdsMode accepts; a new mode has to be added here and in the
    // message, or tapes that use it will not load.
    const bool known = ads.is_string() && (ads == "house" || ads == "none" || ads == "nofill" || ads == "fail");
    if (!known) return r.Fail("settings.ads", "must be \"house\", \"none\", \"nofill\" or \"fail\"");
    t.settings["ads"] = ads;
  }
  return true;
}

// The one list a tape must have. Rows has to pass first, because the loop indexes a[0] to a[6]
// without looking at the size.
bool ReadEvents(const Json& j, FieldReader& r, InputTape& t) {
  if (!j.contains("events")) return r.Fail("events", "is missing");
  const Json& events = j["events"];
  if (!r.Rows(events, "events", InputTape::kMaxEvents, 7)) return false;
  t.events.reserve(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Json& a = events[i];
    const std::string at = "events[" + std::to_string(i) + "]";
    InputEvent e;
    int kind = 0, down = 0;
    // The results of these seven reads are not tested one by one: after a failure the reader
    // ignores further calls, so the single ok() below covers them all before e is used.
    r.Whole(a[0], at + ".frame", 0, InputTape::kMaxFrames, &e.frame);
    // 3 is MouseMove, the last Kind. A new kind needs a higher limit here, or tapes holding it can
    // be saved but not loaded.
    r.Whole(a[1], at + ".kind", 0, 3, &kind);
    r.Whole(a[2], at + ".id", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &e.id);
    // Checked for every kind, so mouse and key events also need a phase in the range of
    // TouchPhase.
    r.Whole(a[3], at + ".phase", 0, static_cast<int>(TouchPhase::Canceled), &e.phase);
    r.Whole(a[4], at + ".down", 0, 1, &down);
    r.Number(a[5], at + ".x", -kMaxCoordinate, kMaxCoordinate, &e.x);
    r.Number(a[6], at + ".y", -kMaxCoordinate, kMaxCoordinate, &e.y);
    if (!r.ok()) return false;
    e.kind = static_cast<InputEvent::Kind>(kind);
    e.down = down != 0;
    // Frames may repeat but not go back: 5, 5, 9 passes, while 5, 9, 7 fails at events[2].frame.
    if (!t.events.empty() && e.frame < t.events.back().frame)
      return r.Fail(at + ".frame", "is before the event ahead of it");
    t.events.push_back(e);
  }
  return true;
}

bool ReadDeltas(const Json& j, FieldReader& r, InputTape& t) {
  if (!j.contains("deltas")) return true;
  const Json& deltas = j["deltas"];
  if (!r.Rows(deltas, "deltas", InputTape::kMaxFrames, 0)) return false;
  t.deltas.reserve(deltas.size());
  for (std::size_t i = 0; i < deltas.size(); ++i) {
    float v = 0;
    if (!r.Number(deltas[i], "deltas[" + std::to_string(i) + "]", 0, 10, &v)) return false;
    // Number accepts both ends of its range, so 10 itself is refused here. The test is on the
    // float: 9.99999999 rounds to 10 and is refused as well.
    if (v == 10) return r.Fail("deltas[" + std::to_string(i) + "]", "must be under 10 seconds");
    t.deltas.push_back(v);
  }
  return true;
}

// Width and height start at 1 and dpi at 0.001, so a loaded screen has no zero to divide by. A
// ScreenChange left at its zero defaults can be saved but will not load.
bool ReadScreens(const Json& j, FieldReader& r, InputTape& t) {
  if (!j.contains("screens")) return true;
  const Json& screens = j["screens"];
  if (!r.Rows(screens, "screens", InputTape::kMaxScreens, 4)) return false;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const Json& a = screens[i];
    const std::string at = "screens[" + std::to_string(i) + "]";
    ScreenChange c;
    r.Whole(a[0], at + ".frame", 0, InputTape::kMaxFrames, &c.frame);
    r.Whole(a[1], at + ".width", 1, 16384, &c.width);
    r.Whole(a[2], at + ".height", 1, 16384, &c.height);
    r.Number(a[3], at + ".dpi", 1e-3f, 1e5f, &c.dpi);
    if (!r.ok()) return false;
    t.screens.push_back(c);
  }
  return true;
}

}  // namespace

bool InputTape::FromJson(const Json& j, InputTape& out, std::string* error) {
  FieldReader r(error);
  if (!j.is_object()) return r.Fail("(top level)", "must be an object: this is not a replay file");
  if (!ReadVersion(j, r)) return false;
  // Starts from a fresh tape, so optional sections that are missing get the defaults and not what
  // out held before.
  InputTape t;
  if (!ReadSeed(j, r, t) || !ReadSettings(j, r, t) || !ReadEvents(j, r, t) || !ReadDeltas(j, r, t) ||
      !ReadScreens(j, r, t))
    return false;
  out = std::move(t);
  return true;
}

bool InputTape::Save(const std::string& path, std::string* error) const {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  const std::string text = DumpJson(ToJson()) + "\n";
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered text may reach the disk only now, so a full disk can show up first in this result.
  // The file is closed even when the write came up short.
  const bool closed = std::fclose(f) == 0;
  if (!(written && closed) && error) *error = "cannot write " + path;
  return written && closed;
}

bool InputTape::Load(const std::string& path, InputTape& out, std::string* error) {
  std::error_code ec;
  // On some systems a folder can be opened for reading and fails only at the first read, so it is
  // asked about first. The error_code overloads keep these calls from throwing.
  if (std::filesystem::is_directory(path, ec)) {
    if (error) *error = "cannot read " + path + ": it is a folder";
    return false;
  }
  const auto size = std::filesystem::file_size(path, ec);
  // If the size cannot be read, the test is skipped and fopen below decides whether the file can
  // be used.
  if (!ec && size > kMaxFileBytes) {
    if (error) *error = path + " is too big for a replay (over " + std::to_string(kMaxFileBytes >> 20) + " MB)";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::string text;
  char chunk[1 << 16];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must be
  // asked before fclose ends the stream.
  const bool readAll = !std::ferror(f);
  std::fclose(f);
  if (!readAll) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  auto j = ParseJson(text);
  if (!j) {
    if (error) *error = path + " is not JSON (or nests deeper than " + std::to_string(kMaxJsonDepth) + " levels)";
    return false;
  }
  if (!FromJson(*j, out, error)) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}

}  // namespace cf::content
