#include "engine/core/screen.h"

namespace cf::Screen {
namespace {
int g_w = 1248, g_h = 2688;
float g_dpi = 460;
Insets g_insets;
}  // namespace
int width() { return g_w; }
int height() { return g_h; }
float dpi() { return g_dpi; }
void SetSize(int w, int h) {
  g_w = w > 0 ? w : 1;
  g_h = h > 0 ? h : 1;
}
void SetDpi(float d) { g_dpi = d; }
Insets safeInsets() { return g_insets; }
void SetSafeInsets(Insets i) {
  auto clean = [](float v) { return v > 0 ? v : 0.0f; };
  g_insets = {clean(i.left), clean(i.bottom), clean(i.right), clean(i.top)};
}
}  // namespace cf::Screen
