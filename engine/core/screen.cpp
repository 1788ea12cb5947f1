#include "engine/core/screen.h"

#include "engine/core/world.h"

namespace cf::Screen {
namespace {
// Each world has its own screen: a run that turns or resizes it leaves the
// next run (the next test) on the portrait reference.
struct ScreenState : WorldModule {
  explicit ScreenState(World&) {}
  int w = 1248, h = 2688;
  float dpi = 460;
  Insets insets;
};
ScreenState& State() { return World::Current().Module<ScreenState>(); }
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
