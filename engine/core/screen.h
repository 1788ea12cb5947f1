#pragma once

namespace cf {

// The drawable surface in pixels, one per world (the current one is read and
// set). Headless runs use the portrait reference size.
namespace Screen {
int width();
int height();
float dpi();
void SetSize(int w, int h);
void SetDpi(float dpi);
// Screen pixels along each edge covered by a notch, rounded corners or the
// system's bars (the page's safe-area insets on the web; 0 elsewhere).
struct Insets {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool operator==(const Insets&) const = default;
};
Insets safeInsets();
void SetSafeInsets(Insets insets);
}  // namespace Screen

}  // namespace cf
