#pragma once
#include <string>

namespace cf {

// Shows a line in the page's error bar (web build; elsewhere it goes to the log).
void ShowPageError(const std::string& message);

}  // namespace cf
