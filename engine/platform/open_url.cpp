/*
 * Installs the handler that opens addresses for the game. It sorts each one in order: a bare page
 * name goes to a new tab on the web and to the log elsewhere, then whatever fails the web address
 * test is refused with a warning, and the rest go to a tab or to xdg-open.
 */
#include "engine/platform/open_url.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/world.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <thread>
extern char** environ;
#endif

namespace cf {

bool IsPlainWebAddress(const std::string& url) {
  const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  if (!scheme || url.size() > 2048) return false;
  // Unsigned, so UTF-8 bytes from 0x80 up don't turn negative and fail the <= 0x20 test.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '`') return false;
  return true;
}

bool IsOwnSitePage(const std::string& url) {
  const std::string ext = ".html";
  // The length test comes first: a shorter url would make the unsigned subtraction wrap.
  if (url.size() <= ext.size() || url.size() > 64 || url.compare(url.size() - ext.size(), ext.size(), ext) != 0)
    return false;
  // Checks only the stem, 7 characters for "privacy.html"; a slash or second dot fails.
  for (std::size_t i = 0; i + ext.size() < url.size(); ++i) {
    const char c = url[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  }
  return true;
}

#if defined(__EMSCRIPTEN__)
// clang-format off
EM_JS(void, cf_js_open_tab, (const char* url), { window.open(UTF8ToString(url), '_blank', 'noopener'); });
// clang-format on
#endif

void InstallUrlOpener() {
  Application::SetOpenURLHandler([](const std::string& url) {
    // Must precede the web address test, which would refuse a page name for having no scheme.
    if (IsOwnSitePage(url)) {
#if defined(__EMSCRIPTEN__)
      cf_js_open_tab(url.c_str());
#else
      Debug::Log("[Application] " + url + " is a page of the game's web site");
#endif
      return;
    }
    if (!IsPlainWebAddress(url)) {
      Debug::LogWarning("[Application] refused to open \"" + url + "\": not a plain web address");
      return;
    }
#if defined(__EMSCRIPTEN__)
    cf_js_open_tab(url.c_str());
#else
    std::printf("[Application] open URL %s\n", url.c_str());
    std::fflush(stdout);
    // The address goes as one argument, never through a shell; the frame does
    // not wait for the opener.
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
      Debug::LogWarning("[Application] no desktop opener (xdg-open) for " + url);
      return;
    }
    // Reaps the opener when it exits, so no zombie process is left; pid is captured by value
    // because the handler returns first.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
#endif
  });
}

}  // namespace cf
