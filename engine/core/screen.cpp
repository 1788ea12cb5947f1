#include "engine/core/screen.h"

#include <atomic>
#include <cstdint>

#include "engine/core/world.h"

namespace cf::Screen {
namespace {
// Bumped whenever a world's screen goes away, so no thread keeps a pointer to it.
std::atomic<std::uint64_t> g_screensGone{0};

// Each world has its own screen: a run that turns or resizes it leaves the
// next run (the next test) on the portrait reference.
struct ScreenState : WorldModule {
  explicit ScreenState(World&) {}
  ~ScreenState() override { g_screensGone.fetch_add(1, std::memory_order_relaxed); }
  int w = 1248, h = 2688;
  float dpi = 460;
  Insets insets;
};

// The UI asks for the screen many times a frame: the last world's screen is
// kept, and dropped when any screen is destroyed (a new world may reuse the address).
struct LastScreen {
  const World* world = nullptr;
  ScreenState* state = nullptr;
  std::uint64_t gone = 0;
};
thread_local LastScreen t_last;

ScreenState& State() {
  World& w = World::Current();
  const std::uint64_t gone = g_screensGone.load(std::memory_order_relaxed);
  if (t_last.world == &w && t_last.gone == gone) return *t_last.state;
  ScreenState& s = w.Module<ScreenState>();
  t_last = {&w, &s, gone};
  return s;
}
}  // namespace
int width() { return State().w; }
int height() { return State().h; }
float dpi() { return State().dpi; }
void SetSize(int w, int h) {
  State().w = w > 0 ? w : 1;
  State().h = h > 0 ? h : 1;
}
void SetDpi(float d) { State().dpi = d; }
Insets safeInsets() { return State().insets; }
void SetSafeInsets(Insets i) {
  auto clean = [](float v) { return v > 0 ? v : 0.0f; };
  State().insets = {clean(i.left), clean(i.bottom), clean(i.right), clean(i.top)};
}
}  // namespace cf::Screen
