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
}  // namespace Debug

}  // namespace cf
