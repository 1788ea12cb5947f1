#pragma once
// A small window into the running game for browser tests and debugging: the
// web module exports cf_debug_json(), which returns DebugQuery::Json().
// The app installs a provider that describes its state as a JSON object.
#include <functional>
#include <string>

namespace cf {

namespace DebugQuery {
using Provider = std::function<std::string()>;
// Replaces the provider (an empty one restores the default).
void SetProvider(Provider provider);
// The provider's JSON, or {"frames":N,"screen":[w,h]} without one. A provider
// that throws gives {"error":"..."}.
std::string Json();
// Counted by the app loops.
void CountFrame();
long frames();
}  // namespace DebugQuery

}  // namespace cf
