#pragma once
#include <string>

namespace cf {

// Whether an address is one the platform may open: http, https or a store
// ("market://") address, or a page of our own site ("privacy.html"), made only
// of the characters an address needs. Anything else is refused, so no text
// can reach the desktop's opener as an option or a command.
bool IsOpenableURL(const std::string& url);

// Makes Application::OpenURL open addresses for real: a new tab in the
// browser; natively the address is printed and handed to the desktop's
// opener (xdg-open) as its only argument, with no shell in between.
void InstallPlatformURLOpener();

}  // namespace cf
