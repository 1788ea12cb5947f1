#pragma once
#include <string_view>

namespace cf {

// Keys the platform can report. Names follow the usual engine spelling so
// developer shortcuts port as they read.
// clang-format off
enum class KeyCode : int {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  Escape, Space, Return, KeypadEnter, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  Minus, Equals, Plus, Comma, Period, Slash, Backslash, Semicolon, Quote, BackQuote,
  LeftBracket, RightBracket,
  Count
};
// clang-format on

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

// "A", "Alpha3", "F10", "Escape"...; "None" for anything out of range.
std::string_view KeyCodeName(KeyCode k);
// Inverse of KeyCodeName; KeyCode::None when unknown.
KeyCode KeyCodeFromName(std::string_view name);

}  // namespace cf
