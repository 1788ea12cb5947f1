#include "engine/platform/url_opener.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace cf {

bool IsOpenableURL(const std::string& url) {
  if (url.empty() || url.size() > 2048) return false;
  for (char c : url) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  for (const char* scheme : {"https://", "http://", "market://"})
    if (url.rfind(scheme, 0) == 0) return url.size() > std::string_view(scheme).size();
  // A page beside ours: a plain relative path.
  return url.find(':') == std::string::npos && url[0] != '/' && url[0] != '-' && url.find("..") == std::string::npos;
}

namespace {
void Open(const std::string& url) {
  if (!IsOpenableURL(url)) {
    Debug::LogWarning("[Application] refused to open a malformed address");
    return;
  }
#if defined(__EMSCRIPTEN__)
  // clang-format off
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
  // clang-format on
#else
  std::printf("open %s\n", url.c_str());
  std::fflush(stdout);
  // A relative page exists only on the web site.
  if (url.find("://") == std::string::npos) return;
  char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
  // Openers that finished are reaped here, never waited for: some stay up
  // as long as the browser they started, and the frame must go on.
  static std::vector<pid_t> running;
  std::erase_if(running, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Debug::LogWarning("[Application] no desktop opener (xdg-open) for " + url);
    return;
  }
  running.push_back(pid);
#endif
}
}  // namespace

void InstallPlatformURLOpener() { Application::SetOpenURLHandler(Open); }

}  // namespace cf
