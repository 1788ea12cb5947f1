/*
 * Builds the mesh of a sprite or plain colour in a rectangle. PopulateMesh takes the rectangle
 * from GetDrawingRect and the colour from renderColor, then hands both to the builder for the
 * image's type: one quad, a grid of up to nine quads, or a partly filled shape. Radial fills are
 * reduced by AddFilled to a centre, a start angle and a signed sweep, which AddSector turns into a
 * triangle fan clipped to the rectangle.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"

namespace cf {

void Image::SetFillAmount(float v) { fillAmount_ = Mathf::Clamp01(v); }

void Image::SetNativeSize() {
  if (!sprite) return;
  auto* rt = rectTransform();
  Vector2 s{static_cast<float>(sprite->width), static_cast<float>(sprite->height)};
  // Bringing both anchors together makes sizeDelta the full size rather than an offset from a
  // stretched parent area.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta(s);
}

Rect Image::GetDrawingRect() const {
  auto* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) return {};
  Rect r = rt->rect();
  if (!preserveAspect || !sprite || sprite->width <= 0 || sprite->height <= 0 || r.width <= 0 || r.height <= 0 ||
      (type != Type::Simple && type != Type::Filled))
    return r;
  float spriteRatio = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
  float rectRatio = r.width / r.height;
  Vector2 pv = rt->pivot();
  // The side that is too long is cut and the slack is shared out by the pivot. A 200x100 sprite in
  // a 100x100 rectangle gets height 50, and with pivot y 0.5 it moves up by 25.
  if (spriteRatio > rectRatio) {
    float h = r.width / spriteRatio;
    r.y += (r.height - h) * pv.y;
    r.height = h;
  } else {
    float w = r.height * spriteRatio;
    r.x += (r.width - w) * pv.x;
    r.width = w;
  }
  return r;
}

void Image::PopulateMesh(UIMesh& mesh) const {
  Rect r = GetDrawingRect();
  Color c = renderColor();
  switch (type) {
    case Type::Sliced: AddSliced(mesh, r, c); break;
    case Type::Filled: AddFilled(mesh, r, c); break;
    default: AddQuad(mesh, r, Rect{0, 0, 1, 1}, c); break;
  }
}

void Image::AddSliced(UIMesh& mesh, Rect r, Color c) const {
  const bool hasBorder =
      sprite && sprite->width > 0 && sprite->height > 0 &&
      (sprite->border[0] > 0 || sprite->border[1] > 0 || sprite->border[2] > 0 || sprite->border[3] > 0);
  if (!hasBorder) {
    AddQuad(mesh, r, Rect{0, 0, 1, 1}, c);
    return;
  }
  // Borders are stored in the order left, bottom, right, top. At 200 pixels per unit the factor is
  // 0.5, so a border of 20 is drawn 10 wide.
  const float unit = sprite->pixelsPerUnit > 0 ? 100.0f / sprite->pixelsPerUnit : 1.0f;
  float l = sprite->border[0] * unit, b = sprite->border[1] * unit, rt = sprite->border[2] * unit,
        t = sprite->border[3] * unit;
  // A rectangle smaller than its borders shrinks them in proportion.
  if (l + rt > r.width && l + rt > 0) {
    // Borders of 30 and 10 in a width of 20 give k = 0.5, so they become 15 and 5 and the middle
    // column has no width. The uvs below still use the unshrunk borders, which squeezes the whole
    // border art into the smaller space.
    float k = r.width / (l + rt);
    l *= k;
    rt *= k;
  }
  if (b + t > r.height && b + t > 0) {
    float k = r.height / (b + t);
    b *= k;
    t *= k;
  }
  const float sw = static_cast<float>(sprite->width), sh = static_cast<float>(sprite->height);
  const float xs[4] = {r.x, r.x + l, r.xMax() - rt, r.xMax()};
  const float ys[4] = {r.y, r.y + b, r.yMax() - t, r.yMax()};
  const float us[4] = {0, sprite->border[0] / sw, 1 - sprite->border[2] / sw, 1};
  const float vs[4] = {0, sprite->border[1] / sh, 1 - sprite->border[3] / sh, 1};
  for (int yi = 0; yi < 3; ++yi)
    for (int xi = 0; xi < 3; ++xi) {
      if (xi == 1 && yi == 1 && !fillCenter) continue;
      AddQuad(mesh, Rect{xs[xi], ys[yi], xs[xi + 1] - xs[xi], ys[yi + 1] - ys[yi]},
              Rect{us[xi], vs[yi], us[xi + 1] - us[xi], vs[yi + 1] - vs[yi]}, c);
    }
}

void Image::AddFilled(UIMesh& mesh, Rect r, Color c) const {
  const float f = fillAmount_;
  if (f <= 0) return;
  switch (fillMethod) {
    case FillMethod::Horizontal: {
      float w = r.width * f;
      bool fromRight = fillOrigin == 1;
      Rect q{fromRight ? r.xMax() - w : r.x, r.y, w, r.height};
      // The uv range is cut on the same side as the quad, so the sprite is revealed, not squashed:
      // at f = 0.25 from the right, u runs from 0.75 to 1.
      Rect uv{fromRight ? 1 - f : 0, 0, f, 1};
      AddQuad(mesh, q, uv, c);
      return;
    }
    case FillMethod::Vertical: {
      float h = r.height * f;
      bool fromTop = fillOrigin == 1;
      Rect q{r.x, fromTop ? r.yMax() - h : r.y, r.width, h};
      Rect uv{0, fromTop ? 1 - f : 0, 1, f};
      AddQuad(mesh, q, uv, c);
      return;
    }
    default: break;
  }
  // Angles run counter-clockwise from the positive x axis. cwStart is where a clockwise fill
  // begins and range is the angle of a full one.
  const float deg = Mathf::Deg2Rad;
  Vector2 centre;
  float cwStart = 0, range = 0;
  // Wraps any origin into 0..3, negative ones included: 5 becomes 1 and -1 becomes 3.
  const int o = ((fillOrigin % 4) + 4) % 4;
  if (fillMethod == FillMethod::Radial90) {
    const Vector2 corners[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    const float starts[4] = {90, 0, -90, 180};
    centre = corners[o];
    cwStart = starts[o] * deg;
    range = 90 * deg;
  } else if (fillMethod == FillMethod::Radial180) {
    const Vector2 mids[4] = {
        {r.center().x, r.y}, {r.x, r.center().y}, {r.center().x, r.yMax()}, {r.xMax(), r.center().y}};
    const float starts[4] = {180, 90, 0, -90};
    centre = mids[o];
    cwStart = starts[o] * deg;
    range = 180 * deg;
  } else {
    const float starts[4] = {-90, 0, 90, 180};
    centre = r.center();
    cwStart = starts[o] * deg;
    range = 360 * deg;
  }
  if (f >= 1.0f) {
    AddQuad(mesh, r, Rect{0, 0, 1, 1}, c);
    return;
  }
  // A counter-clockwise fill starts at the opposite end of the range. For the bottom-left corner
  // at half fill, clockwise covers 90 down to 45 degrees, the other way 0 up to 45.
  if (fillClockwise)
    AddSector(mesh, r, centre, cwStart, -f * range, c);
  else
    AddSector(mesh, r, centre, cwStart - range, f * range, c);
}

// The part of r swept by a ray from centre turning from startRad by sweepRad, as a triangle fan.
void Image::AddSector(UIMesh& mesh, Rect r, Vector2 centre, float startRad, float sweepRad, Color c) const {
  const float twoPi = 2 * Mathf::PI;
  const float sign = sweepRad < 0 ? -1.0f : 1.0f;
  const float span = std::fabs(sweepRad);
  // Offsets from the start angle at which the fan needs a rim vertex: both ends, plus each corner
  // strictly between them, since a straight edge would otherwise cut that corner off. From the
  // bottom-left of a square, clockwise at 0.75 fill, they are 0, 45 and 67.5 degrees, giving two
  // triangles.
  std::vector<float> rel{0.0f, span};
  const Vector2 corners[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
  for (const Vector2& k : corners) {
    Vector2 d = k - centre;
    // A corner that coincides with the centre has no direction to measure.
    if (d.sqrMagnitude() < 1e-8f) continue;
    float a = std::atan2(d.y, d.x);
    float x = std::fmod((a - startRad) * sign, twoPi);
    // fmod keeps the sign of its input, so negative offsets are moved into the positive turn.
    if (x < 0) x += twoPi;
    if (x > 1e-5f && x < span - 1e-5f) rel.push_back(x);
  }
  std::sort(rel.begin(), rel.end());
  auto uvOf = [&](Vector2 p) {
    return Vector2{r.width > 0 ? (p.x - r.x) / r.width : 0, r.height > 0 ? (p.y - r.y) / r.height : 0};
  };
  // Follows the ray from the centre to the nearest rectangle side it heads towards. Near-zero
  // components are left out to avoid dividing by them.
  auto boundary = [&](float angle) {
    Vector2 d{std::cos(angle), std::sin(angle)};
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (r.xMax() - centre.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.x - centre.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.yMax() - centre.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.y - centre.y) / d.y);
    if (t > 1e29f || t < 0) t = 0;
    return centre + d * t;
  };
  auto ci = mesh.AddVertex(ToScreen(centre), uvOf(centre), c);
  std::uint32_t prev = 0;
  for (std::size_t i = 0; i < rel.size(); ++i) {
    Vector2 p = boundary(startRad + sign * rel[i]);
    auto vi = mesh.AddVertex(ToScreen(p), uvOf(p), c);
    if (i > 0) mesh.AddTriangle(ci, prev, vi);
    prev = vi;
  }
}

}  // namespace cf
