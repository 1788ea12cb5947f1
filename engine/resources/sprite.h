#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/asset.h"

namespace cf {

// A 2D picture for the UI: its size in pixels and, when the content drew it,
// RGBA8 pixels (row 0 at the top). Border is the nine-slice inset in pixels
// (left, bottom, right, top).
class Sprite : public Asset {
 public:
  int width = 0;
  int height = 0;
  // Mutable so that a sprite painted on first use can fill them in then.
  mutable std::vector<std::uint8_t> pixels;
  float border[4] = {0, 0, 0, 0};
  float pixelsPerUnit = 100.0f;
  // Bumped when the pixels change, so a renderer can re-upload them.
  std::uint32_t version = 0;

  // A picture drawn by code can wait until it is first shown (most menus are
  // not on the first screen): `paint` fills `pixels` then. Readers and
  // writers of `pixels` call EnsurePixels() first.
  mutable std::function<void(Sprite&)> paint;
  void EnsurePixels() const {
    if (!paint) return;
    auto p = std::move(paint);
    paint = nullptr;
    p(const_cast<Sprite&>(*this));
  }
  // One more step after the painting, or now when it has been painted.
  void ThenPaint(std::function<void(Sprite&)> more) {
    if (!paint) {
      more(*this);
      return;
    }
    paint = [first = std::move(paint), more = std::move(more)](Sprite& s) {
      first(s);
      more(s);
    };
  }
};

}  // namespace cf
