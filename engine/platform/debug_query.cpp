/*
 * Builds the JSON that describes the running game, from the installed provider or else from the
 * frame count and screen size. Provider and counter are shared by the whole process, not kept per
 * world.
 */
#include "engine/platform/debug_query.h"

#include <exception>

#include "engine/core/screen.h"

namespace cf::DebugQuery {

namespace {
Provider& Slot() {
  static Provider p;
  return p;
}
long g_frames = 0;

// Control characters become spaces, so a line break in an exception's text still leaves a valid
// JSON string.
std::string Escape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '"' || c == '\\') {
      o.push_back('\\');
      o.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      o.push_back(' ');
    } else {
      o.push_back(c);
    }
  }
  return o;
}
}  // namespace

void SetProvider(Provider provider) { Slot() = std::move(provider); }

std::string Json() {
  if (Slot()) {
    try {
      return Slot()();
    } catch (const std::exception& e) {
      return std::string("{\"error\":\"") + Escape(e.what()) + "\"}";
    }
  }
  return "{\"frames\":" + std::to_string(g_frames) + ",\"screen\":[" + std::to_string(Screen::width()) + "," +
         std::to_string(Screen::height()) + "]}";
}

void CountFrame() { ++g_frames; }
long frames() { return g_frames; }

}  // namespace cf::DebugQuery
