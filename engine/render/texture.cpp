/*
 * Holds an image as RGBA bytes, four per pixel and row after row, converting to and from float
 * colours at each pixel access. The constructor takes a fresh id from one atomic counter and fills
 * the image. Fill raises the version itself while SetPixel leaves it alone, so a run of pixel
 * writes must end with Apply before backends notice it.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace cf {

namespace {
// Clamps first, since a rounded value above 255 would wrap in the cast; 0.5 gives 127.5 and rounds
// to 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }
std::atomic<std::uint64_t> g_nextTextureId{1};
}  // namespace

Texture2D::Texture2D(int width, int height, Color fill)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), uid_(g_nextTextureId++) {
  pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
  Fill(fill);
}

Color Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  // Texel centres lie at half steps: with width 4, u = 0.5 gives fx = 1.5, an even mix of columns
  // 1 and 2. At u = 0 fx is -0.5, and px clamps column -1 to 0.
  float fx = Mathf::Clamp01(u) * static_cast<float>(width_) - 0.5f;
  float fy = Mathf::Clamp01(v) * static_cast<float>(height_) - 0.5f;
  int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  auto px = [&](int x, int y) { return GetPixel(Mathf::Clamp(x, 0, width_ - 1), Mathf::Clamp(y, 0, height_ - 1)); };
  Color a = Color::Lerp(px(x0, y0), px(x0 + 1, y0), tx);
  Color b = Color::Lerp(px(x0, y0 + 1), px(x0 + 1, y0 + 1), tx);
  return Color::Lerp(a, b, ty);
}

void Texture2D::Fill(Color c) {
  std::uint8_t b[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  // One pixel, then copies of what is filled so far: a few block copies
  // rather than a loop over every byte (every new texture and atlas is filled).
  std::uint8_t* d = pixels_.data();
  const std::size_t size = pixels_.size();
  if (size >= 4) std::memcpy(d, b, 4);
  for (std::size_t done = 4; done < size;) {
    // n never exceeds done, so source and destination don't overlap, as memcpy requires.
    const std::size_t n = std::min(done, size - done);
    std::memcpy(d + done, d, n);
    done += n;
  }
  ++version_;
}

}  // namespace cf
