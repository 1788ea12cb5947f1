/*
 * Gives callers the header's version constant through a plain function.
 */
#include "game/base/version.h"

namespace cf::game {
const char* Version() { return kVersion; }
}  // namespace cf::game
