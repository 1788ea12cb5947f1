#include "game/framework/dev_keys.h"

#include "engine/input/input.h"

namespace cf::DevKeys {
bool Pressed(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return false;
  return Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (letter - 'A')));
}
}  // namespace cf::DevKeys
