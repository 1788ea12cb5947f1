#pragma once
// A small window into the running game for browser tests and debugging: the
// web module exports cf_debug_json(), which returns DebugQuery::Json().
// The app installs a provider that describes its state as a JSON object; the
// query adds what the host knows: frames drawn, the screen size and the
// buttons a finger could press now.
#include <functional>
#include <string>

namespace cf {

namespace DebugQuery {
using Provider = std::function<std::string()>;
// Replaces the provider (an empty one restores the default).
void SetProvider(Provider provider);
// One JSON object: the provider's members (a provider that throws gives
// "error", one that returns no object gives "provider" with its text), then
// "drawn_frames", "screen" [w, h] in pixels and "buttons": for each button of
// the current world that a tap at its centre would reach, its object's name,
// its centre in screen pixels (origin bottom left), whether it is interactable
// and its "rect" [x, y, w, h] in screen pixels; "dpi" is the screen's.
std::string Json();
// The input tape recorded so far, as JSON text, for a person or a test to
// save from the page (the web module exports cf_tape_json()). Empty when the
// app is not recording.
void SetTapeProvider(Provider provider);
std::string TapeJson();
// Counted by the app loops.
void CountFrame();
long frames();
}  // namespace DebugQuery

}  // namespace cf
