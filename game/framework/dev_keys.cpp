/*
 * Turns a letter into a key query for the developer shortcuts, and keeps the developer mode flag
 * per world.
 */
#include "game/framework/dev_keys.h"

#include "engine/input/input.h"

namespace cf::DevKeys {
bool Pressed(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return false;
  // Relies on the letter key codes being consecutive: 'c' becomes 'C', which is A plus 2.
  return Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (letter - 'A')));
}
}  // namespace cf::DevKeys

#include "engine/core/world_slot.h"

namespace cf::DevMode {
namespace {
struct Flag {
  bool on = false;
};
}  // namespace
// The world is tested first, so asking without one gives false.
bool On() { return World::CurrentOrNull() && PerWorld<Flag>().on; }
void Set(bool on) { PerWorld<Flag>().on = on; }
}  // namespace cf::DevMode
