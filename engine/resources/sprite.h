#pragma once
#include <cstdint>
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
  std::vector<std::uint8_t> pixels;
  float border[4] = {0, 0, 0, 0};
  float pixelsPerUnit = 100.0f;
  // Bumped when the pixels change, so a renderer can re-upload them.
  std::uint32_t version = 0;
};

}  // namespace cf
