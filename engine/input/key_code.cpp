/*
 * Turns key codes into names and back through one table, indexed by the enum's integer value. Both
 * directions read that table, so they stay inverse only while its order matches KeyCode.
 */
#include "engine/input/key_code.h"

#include <array>
#include <string>

namespace cf {

namespace {
// A name's position must equal its enum value: A is 1 and Z is 26, so Alpha0 sits at 27. A key
// inserted into KeyCode needs its name at the same place here, or later names shift.
const std::array<std::string_view, kKeyCodeCount>& Names() {
  // clang-format off
  static const std::array<std::string_view, kKeyCodeCount> names = {
      "None",
      "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
      "V", "W", "X", "Y", "Z",
      "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
      "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
      "Escape", "Space", "Return", "KeypadEnter", "Backspace", "Tab", "Delete", "Insert", "Home", "End", "PageUp",
      "PageDown",
      "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
      "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
      "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
      "Minus", "Equals", "Plus", "Comma", "Period", "Slash", "Backslash", "Semicolon", "Quote", "BackQuote",
      "LeftBracket", "RightBracket",
  };
  // clang-format on
  return names;
}
}  // namespace

std::string_view KeyCodeName(KeyCode k) {
  int i = static_cast<int>(k);
  if (i <= 0 || i >= kKeyCodeCount) return "None";
  return Names()[static_cast<std::size_t>(i)];
}

KeyCode KeyCodeFromName(std::string_view name) {
  const auto& n = Names();
  // Skips index 0, since "None" and unknown names both end at the return below. The match is
  // exact, including case.
  for (int i = 1; i < kKeyCodeCount; ++i)
    if (n[static_cast<std::size_t>(i)] == name) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

}  // namespace cf
