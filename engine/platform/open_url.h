#pragma once
// Opening a web address from the game: in the browser a new tab, on a desktop
// the desktop's opener (xdg-open), headless only a log line. Only plain http(s)
// addresses are opened; anything else is refused with a log line.
#include <string>

namespace cf {

// True for "https://..." or "http://..." with no spaces, quotes or control characters.
bool IsPlainWebAddress(const std::string& url);
// True for a page shipped beside the game on its web site ("privacy.html"):
// a bare file name of letters, digits, '-' and '_' ending in ".html". The
// browser opens it in a new tab; elsewhere it is only logged.
bool IsOwnSitePage(const std::string& url);
// Sets Application::OpenURL's handler for the shell this build runs in, in the current world.
void InstallUrlOpener();

}  // namespace cf
