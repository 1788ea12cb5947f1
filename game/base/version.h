#pragma once

namespace cf::game {
// Shown in the summary line and the settings panel.
inline constexpr const char* kVersion = "0.1.0";
const char* Version();
}  // namespace cf::game
