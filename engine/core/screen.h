#pragma once

namespace cf {

// The drawable surface in pixels. Headless runs use the portrait reference size.
namespace Screen {
int width();
int height();
float dpi();
void SetSize(int w, int h);
void SetDpi(float dpi);
}  // namespace Screen

}  // namespace cf
