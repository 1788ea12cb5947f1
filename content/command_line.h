#pragma once
// The game's command line, read as outside input: every value fully parsed and
// in range, or an error naming the flag.
#include <cstdint>
#include <optional>
#include <string>

#include "content/bot/autoplay_bot.h"
#include "content/input_tape.h"
#include "content/screenshot_visit.h"

namespace cf::content {

struct CommandLine {
  bool headless = false;
  long frames = -1;     // -1: not given
  double seconds = -1;  // -1: not given
  bool summary = false;
  std::uint64_t seed = 1;
  std::string store;  // empty: the default place
  bool help = false;
  bool listSaveKeys = false;
  bool autoplay = false;
  BotStyle botStyle;  // --bot NAME also turns the bot on
  std::optional<ScreenshotVisit> visit;
  bool check = false;
  bool dev = false;  // developer overlays
  std::string record;
  std::string replay;
  std::string screenshot;
  long screenshotFrame = 0;
  std::string ads = "house";  // house, none, nofill or fail
  int memoryMb = 0;           // a pretend device's memory (0: the machine's)
};

// The most memory --memory may pretend: 1 TB.
inline constexpr int kMaxMemoryMb = 1 << 20;

// The longest run a command line or a tape may ask for: 46 hours at 60 Hz.
inline constexpr long kMaxRunFrames = InputTape::kMaxFrames;

// Reads argv[1..argc-1]. Valued flags take "--flag VALUE" or "--flag=VALUE";
// the last of a repeated flag wins. False with *error for anything else.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string* error);

// The exit codes of the game: a command line it cannot use, a file it cannot
// use (a tape, a save that is not ours), progress that could not be saved.
inline constexpr int kExitBadFile = 1;
inline constexpr int kExitBadCommandLine = 2;
inline constexpr int kExitWritesLost = 4;

// Every key the game keeps in its store, one "KEY<tab>number|text" line each
// (families with their members), for tools that make or damage saves.
std::string SaveKeyList();

}  // namespace cf::content
