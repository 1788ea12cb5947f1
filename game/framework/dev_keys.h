#pragma once

namespace cf {

// The developer shortcuts (letter keys) polled by a few components. Reads the
// input layer's key state for this frame.
namespace DevKeys {
bool Pressed(char letter);
}

}  // namespace cf

namespace cf {

// Developer mode (--dev natively, ?dev on the web page): shows the quality
// and scene overlays. Kept per world, so a test session never leaks it.
namespace DevMode {
bool On();
void Set(bool on);
}  // namespace DevMode

}  // namespace cf
