#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/asset.h"

namespace cf {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Clamp, Repeat };

// An RGBA8 image in memory, row 0 at the bottom. Content draws icons and
// sprites into one; backends upload it when version() changes (Apply()).
class Texture2D : public Asset {
 public:
  Texture2D(int width, int height, Color fill = Color::clear());

  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Clamp;

  // Out-of-range reads give clear, writes are ignored.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Bilinear sample at normalised coordinates (clamped).
  Color GetPixelBilinear(float u, float v) const;
  void Fill(Color c);
  // Marks the pixels changed so backends upload them again.
  void Apply() { ++version_; }

  const std::vector<std::uint8_t>& rgba() const { return pixels_; }
  std::vector<std::uint8_t>& mutableRgba() { return pixels_; }
  std::uint32_t version() const { return version_; }
  std::uint64_t uniqueId() const { return uid_; }

 private:
  int width_, height_;
  std::vector<std::uint8_t> pixels_;
  std::uint32_t version_ = 1;
  std::uint64_t uid_;
};

}  // namespace cf
