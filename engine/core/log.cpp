/*
 * Sends messages of all levels through Write, which counts them, drops those below the minimum
 * level and hands the rest to the sink, or to stderr when none is set.
 */
#include "engine/core/log.h"

#include <array>
#include <cstdio>
#include <string>

namespace cf::Debug {
namespace {
Sink g_sink;
LogLevel g_min = LogLevel::Info;
std::array<long, 3> g_counts{};
}  // namespace

void Write(LogLevel level, std::string_view msg) {
  // Counted before the filter, so Count includes messages that were not shown. The level is used
  // as an index and must lie in 0 to 2.
  g_counts[static_cast<int>(level)]++;
  if (level < g_min) return;
  if (g_sink) {
    g_sink(level, msg);
    return;
  }
  static const char* kTags[] = {"", "warning: ", "error: "};
  // The explicit length is needed because a string_view need not end in a null character.
  std::fprintf(stderr, "%s%.*s\n", kTags[static_cast<int>(level)], static_cast<int>(msg.size()), msg.data());
}
void Log(std::string_view msg) { Write(LogLevel::Info, msg); }
void LogWarning(std::string_view msg) { Write(LogLevel::Warning, msg); }
void LogError(std::string_view msg) { Write(LogLevel::Error, msg); }
// Returns the previous sink so that a caller can put it back later.
Sink SetSink(Sink sink) {
  Sink old = std::move(g_sink);
  g_sink = std::move(sink);
  return old;
}
void SetMinLevel(LogLevel level) { g_min = level; }
long Count(LogLevel level) { return g_counts[static_cast<int>(level)]; }
void ResetCounts() { g_counts = {}; }
void MissingReference(std::string_view what, std::string_view file, int line) {
  Write(LogLevel::Warning,
        "[MISSING] " + std::string(what) + " is missing at " + std::string(file) + ":" + std::to_string(line));
}
}  // namespace cf::Debug
