#include "engine/core/touch_keyboard.h"

namespace cf {
namespace {
TouchScreenKeyboard::Provider g_provider = nullptr;
}
std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const Options& options) {
  if (!g_provider) return nullptr;
  return g_provider(options);
}
void TouchScreenKeyboard::SetProvider(Provider p) { g_provider = p; }
}  // namespace cf
