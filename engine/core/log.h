#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace cf {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

// The game's log. Lines go to stderr unless a test or the app installs a sink;
// counts per level are kept for run summaries.
namespace Debug {
void Log(std::string_view msg);
void LogWarning(std::string_view msg);
void LogError(std::string_view msg);
void Write(LogLevel level, std::string_view msg);

using Sink = std::function<void(LogLevel, std::string_view)>;
// Replaces the output; returns the previous sink. An empty sink restores stderr.
Sink SetSink(Sink sink);
// Lines below this level are neither printed nor passed to the sink (still counted).
void SetMinLevel(LogLevel level);
long Count(LogLevel level);
void ResetCounts();
// One warning line: what is missing, and the source file and line that needed it.
void MissingReference(std::string_view what, std::string_view file, int line);
}  // namespace Debug

}  // namespace cf

// Returns from the calling function (with the value after ref, if any) when
// ref is empty, after a warning that names it with its file and line: for a
// reference the wiring or the content must provide. Where empty is an ordinary
// state (no target yet, an object gone since a callback was queued) test it
// plainly, and keep per-frame steps quiet too.
//   CF_FAIL_NULL(_audioSourceMusics);
//   CF_FAIL_NULL(_rc, nullptr);
#define CF_FAIL_NULL(ref, ...)                                 \
  do {                                                         \
    if (!(ref)) {                                              \
      ::cf::Debug::MissingReference(#ref, __FILE__, __LINE__); \
      return __VA_ARGS__;                                      \
    }                                                          \
  } while (0)
