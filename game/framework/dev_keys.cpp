#include "game/framework/dev_keys.h"

namespace cf::DevKeys {
// Wired to the input layer's keys once it lands.
bool Pressed(char) { return false; }
}  // namespace cf::DevKeys
