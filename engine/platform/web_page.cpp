/*
 * Reports an error to the user: the web build hands it to the page's cfShowError function if there
 * is one, else to the browser's console.
 */
#include "engine/platform/web_page.h"

#include "engine/core/log.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// clang-format off
EM_JS(void, cf_js_show_error, (const char* message), {
  var m = UTF8ToString(message);
  if (typeof cfShowError === 'function') cfShowError(m); else console.error(m);
});
// clang-format on
#endif

namespace cf {

#if defined(__EMSCRIPTEN__)
void ShowPageError(const std::string& message) { cf_js_show_error(message.c_str()); }
#else
void ShowPageError(const std::string& message) { Debug::LogError(message); }
#endif

}  // namespace cf
