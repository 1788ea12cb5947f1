#include "content/visuals/sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace cf::content::visuals {

namespace {

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }

// Paints every pixel from its centre (x right, y down, in pixels): coverage
// from a signed distance (negative inside) and a grey level.
std::shared_ptr<Sprite> Paint(int w, int h, std::function<float(float, float)> distance,
                              std::function<float(float, float)> shade = {}) {
  auto s = std::make_shared<Sprite>();
  s->width = w;
  s->height = h;
  // Painted when first shown: most pictures belong to menus not open yet.
  s->paint = [w, h, distance = std::move(distance), shade = std::move(shade)](Sprite& sprite) {
    sprite.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        // One pixel of soft edge keeps the outline smooth at any scale.
        const float a = Mathf::Clamp01(0.5f - distance(px, py));
        const float g = shade ? shade(px, py) : 1.0f;
        std::uint8_t* p = &sprite.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
        p[0] = p[1] = p[2] = Byte(g);
        p[3] = Byte(a);
      }
  };
  s->version = 1;
  return s;
}

// Signed distance to a rounded box centred at (cx, cy) with half sizes hx, hy.
float RoundedBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
  const float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

// Signed distance to a closed polygon (negative inside).
float Polygon(float x, float y, const std::vector<Vector2>& pts) {
  float best = 1e9f;
  bool inside = false;
  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const Vector2 a = pts[j], b = pts[i];
    const Vector2 ab = b - a, ap{x - a.x, y - a.y};
    const float t = Mathf::Clamp01(Vector2::Dot(ap, ab) / std::max(1e-6f, Vector2::Dot(ab, ab)));
    best = std::min(best, Vector2::Distance(a + ab * t, {x, y}));
    if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside ? -best : best;
}

}  // namespace

std::shared_ptr<Sprite> Star(int size, float outlineWidth) {
  const float c = size * 0.5f, outer = size * 0.48f, inner = outer * 0.42f;
  std::vector<Vector2> pts;
  for (int i = 0; i < 10; ++i) {
    // Point up (y grows downwards in the picture).
    const float a = -Mathf::PI / 2 + i * Mathf::PI / 5;
    const float r = i % 2 == 0 ? outer : inner;
    pts.push_back({c + r * std::cos(a), c + 0.04f * size + r * std::sin(a)});
  }
  auto s = Paint(size, size, [pts, outlineWidth](float x, float y) {
    const float d = Polygon(x, y, pts);
    return outlineWidth > 0 ? std::max(d, -(d + outlineWidth)) : d;
  });
  s->name = outlineWidth > 0 ? "StarOutline" : "Star";
  return s;
}

std::shared_ptr<Sprite> RoundedPanel(int radius, bool shaded) {
  radius = std::max(radius, 2);
  // Corners plus a few middle pixels that the slicing stretches.
  const int w = 2 * radius + 4, h = 2 * radius + 16;
  const float r = static_cast<float>(radius);
  auto s = Paint(
      w, h, [=](float x, float y) { return RoundedBox(x, y, w * 0.5f, h * 0.5f, w * 0.5f, h * 0.5f, r); },
      [=](float, float y) { return shaded ? 1.0f - 0.16f * (y / h) : 1.0f; });
  const float b = r + 1;
  s->border[0] = s->border[1] = s->border[2] = s->border[3] = b;
  s->name = shaded ? "RoundedButton" : "RoundedPanel";
  return s;
}

std::shared_ptr<Sprite> SoftShadow(int radius) {
  radius = std::max(radius, 4);
  const int blur = radius / 2;
  const int w = 2 * (radius + blur) + 4, h = w + 12;
  const float r = static_cast<float>(radius);
  auto s = std::make_shared<Sprite>();
  s->width = w;
  s->height = h;
  s->pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float d = RoundedBox(x + 0.5f, y + 0.5f, w * 0.5f, h * 0.5f, w * 0.5f - blur, h * 0.5f - blur, r);
      // Smooth fall-off over the blur width outside the box.
      const float t = Mathf::Clamp01(1.0f - (d + blur * 0.5f) / static_cast<float>(blur));
      std::uint8_t* p = &s->pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = p[1] = p[2] = 0;
      p[3] = Byte(t * t * (3 - 2 * t));
    }
  const float b = static_cast<float>(radius + blur) + 1;
  s->border[0] = s->border[1] = s->border[2] = s->border[3] = b;
  s->name = "SoftShadow";
  s->version = 1;
  return s;
}

std::shared_ptr<Sprite> Gear(int size, int teeth) {
  const float c = size * 0.5f;
  const float outer = size * 0.47f, body = size * 0.36f, hole = size * 0.15f;
  const float toothHalf = Mathf::PI / static_cast<float>(teeth) * 0.5f;
  auto s = Paint(size, size, [=](float x, float y) {
    const float dx = x - c, dy = y - c;
    const float d = std::hypot(dx, dy);
    // The angle to the nearest tooth centre, as an arc length at that radius.
    const float step = 2 * Mathf::PI / static_cast<float>(teeth);
    float a = std::atan2(dy, dx);
    a = std::remainder(a, step);
    const float toothWidth = std::fabs(a) - toothHalf;  // negative inside a tooth's angle
    const float toothDist = std::max(d - outer, toothWidth * std::max(d, 1.0f));
    const float wheel = std::min(d - body, toothDist);
    return std::max(wheel, hole - d);
  });
  s->name = "Gear";
  return s;
}

std::shared_ptr<Sprite> Disc(int size, float ringWidth) {
  const float r = size * 0.5f;
  auto s = Paint(size, size, [=](float x, float y) {
    const float d = std::hypot(x - r, y - r) - (r - 0.5f);
    return ringWidth > 0 ? std::max(d, -(d + ringWidth)) : d;
  });
  s->name = ringWidth > 0 ? "Ring" : "Disc";
  return s;
}

std::shared_ptr<Sprite> Gradient(Color bottom, Color top, int height) {
  auto s = std::make_shared<Sprite>();
  s->width = 4;
  s->height = height;
  s->pixels.resize(static_cast<std::size_t>(4 * height) * 4);
  for (int y = 0; y < height; ++y) {
    // Row 0 is the top.
    const Color c = Color::Lerp(top, bottom, (y + 0.5f) / static_cast<float>(height));
    for (int x = 0; x < 4; ++x) {
      std::uint8_t* p = &s->pixels[(static_cast<std::size_t>(y) * 4 + x) * 4];
      p[0] = Byte(c.r);
      p[1] = Byte(c.g);
      p[2] = Byte(c.b);
      p[3] = Byte(c.a);
    }
  }
  s->name = "Gradient";
  s->version = 1;
  return s;
}

}  // namespace cf::content::visuals
