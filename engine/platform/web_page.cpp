#include "engine/platform/web_page.h"

#include "engine/core/log.h"

namespace cf {

#if !defined(__EMSCRIPTEN__)
void ShowPageError(const std::string& message) { Debug::LogError(message); }
#endif

}  // namespace cf
