#include "engine/core/touch_keyboard.h"

#include "engine/core/world.h"

namespace cf {
namespace {
// Each run has its own provider, so a test's keyboard never reaches the next test.
struct KeyboardProvider : WorldModule {
  explicit KeyboardProvider(World&) {}
  TouchScreenKeyboard::Provider provider = nullptr;
};
}  // namespace
std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const Options& options) {
  auto provider = World::Current().Module<KeyboardProvider>().provider;
  return provider ? provider(options) : nullptr;
}
void TouchScreenKeyboard::SetProvider(Provider p) { World::Current().Module<KeyboardProvider>().provider = p; }
}  // namespace cf
