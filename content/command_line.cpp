/*
 * Turns the program's arguments into a CommandLine, or stops at the first bad one with a message.
 * ParseCommandLine walks the arguments once: it splits off an inline value, sets a switch or
 * fetches the value, then checks that value by the flag's own rule. Numbers go through two strict
 * helpers that refuse trailing text and out-of-range values and write their result only on
 * success.
 */
#include "content/command_line.h"

#include "content/bot/novice_bot.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace cf::content {

namespace {

// A whole decimal number, nothing before or after it.
bool ParseWhole(const std::string& text, unsigned long long max, unsigned long long* out) {
  // Twenty digits are enough for the largest 64-bit value, 18446744073709551615; longer text is
  // refused even if it is only leading zeros.
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // strtoull sets errno on overflow but never clears it, so a stale ERANGE would refuse a good
  // number.
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  // On overflow strtoull returns the largest value, which would pass the max test for --seed:
  // 99999999999999999999 is caught only by ERANGE.
  if (errno == ERANGE || *end || v > max) return false;
  *out = v;
  return true;
}

// A finite decimal number in [0, max].
bool ParseSeconds(const std::string& text, double max, double* out) {
  // Plain decimal only: strtod would also take hex, "nan" and "inf".
  if (text.empty() || text.find_first_not_of("+-0123456789.eE") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The character filter still lets malformed text through: "5e" stops at the "e" and "+-"
  // converts nothing, so both leave *end non-zero. "1e999" is caught by ERANGE.
  if (errno == ERANGE || *end || !std::isfinite(v) || v < 0 || v > max) return false;
  *out = v;
  return true;
}

}  // namespace

// Options are stored as they are read, so after a failure the struct keeps those before the bad
// one. A repeated option overwrites the earlier value. The error pointer may be null.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& a, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  const std::string frameRange = "a whole number from 0 to " + std::to_string(kMaxRunFrames);
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i] ? argv[i] : "";
    std::string value;
    bool inlineValue = false;
    // Only the first "=" splits, so "--store=a=b" gives the value "a=b". The value is copied
    // before the flag is cut short.
    if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = flag.substr(eq + 1);
      flag.resize(eq);
      inlineValue = true;
    }
    bool* toggle = flag == "--headless"               ? &a.headless
                   : flag == "--summary"              ? &a.summary
                   : flag == "--autoplay"             ? &a.autoplay
                   : flag == "--check"                ? &a.check
                   : flag == "--dev"                  ? &a.dev
                   : flag == "--help" || flag == "-h" ? &a.help
                   : flag == "--list-save-keys"       ? &a.listSaveKeys
                                                      : nullptr;
    if (toggle) {
      if (inlineValue) return fail(flag + " takes no value");
      *toggle = true;
      continue;
    }
    static const char* const kValued[] = {"--frames", "--seconds", "--store",      "--seed",
                                          "--record", "--replay",  "--screenshot", "--screenshot-frame",
                                          "--visit",  "--bot",     "--ads",        "--memory"};
    // Checked before a value is fetched, so a mistyped last option is reported as unknown, not as
    // lacking a value.
    bool valued = false;
    for (const char* v : kValued) valued = valued || flag == v;
    if (!valued) return fail("unknown option " + flag);
    if (!inlineValue) {
      if (i + 1 >= argc) return fail(flag + " needs a value");
      // The next argument is taken whatever it looks like: "--store --dev" makes "--dev" the path.
      // The increment keeps the loop from reading it again as an option.
      value = argv[++i] ? argv[i] : "";
    }
    unsigned long long whole = 0;
    if (flag == "--frames") {
      if (!ParseWhole(value, kMaxRunFrames, &whole))
        return fail("--frames needs " + frameRange + ", not \"" + value + "\"");
      a.frames = static_cast<long>(whole);
    } else if (flag == "--screenshot-frame") {
      if (!ParseWhole(value, kMaxRunFrames, &whole))
        return fail("--screenshot-frame needs " + frameRange + ", not \"" + value + "\"");
      a.screenshotFrame = static_cast<long>(whole);
    } else if (flag == "--seconds") {
      const double max = static_cast<double>(kMaxRunFrames) / 60.0;
      if (!ParseSeconds(value, max, &a.seconds))
        return fail("--seconds needs a number of seconds from 0 to " + std::to_string(static_cast<long>(max)) +
                    ", not \"" + value + "\"");
    } else if (flag == "--visit") {
      a.visit = ScreenshotVisit::Parse(value);
      if (!a.visit) return fail("--visit wants MAP:X:Z, not \"" + value + "\"");
    } else if (flag == "--bot") {
      auto style = BotStyleNamed(value);
      if (!style) return fail("--bot wants expert or novice, not \"" + value + "\"");
      a.botStyle = *style;
      // Choosing a bot also turns autoplay on, so --autoplay isn't needed beside it.
      a.autoplay = true;
    } else if (flag == "--ads") {
      if (value != "house" && value != "none" && value != "nofill" && value != "fail")
        return fail("--ads wants house, none, nofill or fail, not \"" + value + "\"");
      a.ads = value;
    } else if (flag == "--memory") {
      if (!ParseWhole(value, kMaxMemoryMb, &whole) || whole == 0)
        return fail("--memory needs megabytes from 1 to " + std::to_string(kMaxMemoryMb) + ", not \"" + value + "\"");
      a.memoryMb = static_cast<int>(whole);
    } else if (flag == "--seed") {
      if (!ParseWhole(value, std::numeric_limits<std::uint64_t>::max(), &whole))
        return fail("--seed needs a whole number from 0 to 18446744073709551615, not \"" + value + "\"");
      a.seed = whole;
    } else {
      // Paths: an empty one would silently mean the default save or nothing at all.
      if (value.empty()) return fail(flag + " needs a path, not an empty value");
      // The screenshot path is the fallback: a flag added to kValued without a branch of its own
      // would land there.
      std::string& slot = flag == "--store"    ? a.store
                          : flag == "--record" ? a.record
                          : flag == "--replay" ? a.replay
                                               : a.screenshot;
      slot = value;
    }
  }
  return true;
}

}  // namespace cf::content
