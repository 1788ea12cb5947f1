#pragma once

namespace cf {

// The developer shortcuts (letter keys) polled by a few components. Reads the
// input layer's key state for this frame.
namespace DevKeys {
bool Pressed(char letter);
}

}  // namespace cf
