/*
 * Turns a list of points into a camera-facing ribbon, for trails that record their own points and
 * for lines that are given theirs. Step ages and extends a trail's points, stored oldest first, on
 * the trail's own clock; Collect reads them in reverse, so the ribbon starts at the object. Both
 * Collect methods open a dynamic batch and pass it to BuildRibbon with widths scaled by
 * widthMultiplier and colours multiplied by the material's. A trail joins the render module when
 * enabled and leaves it when disabled.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_module.h"

namespace cf {

namespace {

const Material& DefaultLineMaterial() {
  static const std::shared_ptr<Material> m = Material::Create(ShaderKind::Transparent, Color::white(), "Default-Line");
  return *m;
}

// A camera-facing strip through pts; width and colour interpolate from the
// first point to the last by distance along the strip.
void BuildRibbon(const std::vector<Vector3>& pts, bool loop, float w0, float w1, Color c0, Color c1,
                 const RenderView& view, DynamicBatch& out) {
  std::size_t n = pts.size();
  if (n < 2) return;
  std::vector<float> along(n, 0.0f);
  // along[i] is the distance walked from the first point: points at x = 0, 1 and 4 give 0, 1 and
  // 4, so the middle one gets t = 0.25, not 0.5.
  for (std::size_t i = 1; i < n; ++i) along[i] = along[i - 1] + Vector3::Distance(pts[i - 1], pts[i]);
  float total = along[n - 1];
  std::vector<Vector3> side(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Using the neighbours on both sides averages the direction through a corner. An open end
    // stands in for its absent neighbour, while a loop wraps round.
    Vector3 prev = i > 0 ? pts[i - 1] : (loop ? pts[n - 1] : pts[i]);
    Vector3 next = i + 1 < n ? pts[i + 1] : (loop ? pts[0] : pts[i]);
    Vector3 tangent = (next - prev).normalized();
    Vector3 toCam = (view.position - pts[i]).normalized();
    Vector3 s = Vector3::Cross(tangent, toCam).normalized();
    // The cross product vanishes where the strip points straight at the camera or the tangent is
    // zero; the view's right axis keeps the ribbon from collapsing to no width there.
    if (s.sqrMagnitude() < 1e-8f) s = view.right;
    float t = total > 0 ? along[i] / total : 0.0f;
    side[i] = s * (Mathf::LerpUnclamped(w0, w1, t) * 0.5f);
  }
  auto colorAt = [&](std::size_t i) { return Color::Lerp(c0, c1, total > 0 ? along[i] / total : 0.0f); };
  std::size_t segs = loop ? n : n - 1;
  for (std::size_t i = 0; i < segs; ++i) {
    std::size_t j = (i + 1) % n;
    // A loop's closing segment ends at point 0, whose own colour is c0; taking c1 keeps that
    // segment from fading back to the start colour.
    Color ci = colorAt(i), cj = loop && j == 0 ? c1 : colorAt(j);
    out.AddQuad(pts[i] - side[i], pts[i] + side[i], pts[j] + side[j], pts[j] - side[j], ci, ci, cj, cj);
  }
  Vector3 mid = pts[n / 2];
  out.viewDepth = Vector3::Dot(mid - view.position, view.forward);
}

bool PointBounds(const std::vector<Vector3>& pts, float pad, Bounds* out) {
  if (pts.empty()) return false;
  Vector3 mn = pts[0], mx = pts[0];
  for (const Vector3& p : pts) {
    mn = Vector3::Min(mn, p);
    mx = Vector3::Max(mx, p);
  }
  Vector3 e{pad, pad, pad};
  *out = Bounds::FromMinMax(mn - e, mx + e);
  return true;
}

}  // namespace

// ---- Trail -----------------------------------------------------------------------

void TrailRenderer::Clear() {
  points_.clear();
  // Otherwise an autodestruct trail that isn't emitting would take the emptied list for a finished
  // trail and destroy its object on the next Step.
  hadPoints_ = false;
}

Vector3 TrailRenderer::GetPosition(int i) const {
  if (i < 0 || i >= positionCount()) return {};
  return points_[static_cast<std::size_t>(i)].position;
}

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  gameObject()->world().Module<RenderModule>().Add(this);
}

void TrailRenderer::OnDisable() {
  Renderer::OnDisable();
  if (auto* m = gameObject()->world().FindModule<RenderModule>()) m->Remove(this);
}

void TrailRenderer::Step(float dt) {
  clock_ += std::max(dt, 0.0f);
  float life = std::max(time, 0.0f);
  // With time = 1, a point born at clock 2.0 survives at 3.0 and is gone at 3.25.
  points_.erase(std::remove_if(points_.begin(), points_.end(), [&](const Point& p) { return clock_ - p.born > life; }),
                points_.end());
  if (emitting) {
    Vector3 here = transform()->position();
    // An empty trail records a point at once, even standing still. So the list is never empty past
    // this block while emitting, and autodestruct can fire only with emitting off.
    if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance)
      points_.push_back({here, clock_});
  }
  if (!points_.empty()) hadPoints_ = true;
  if (autodestruct && hadPoints_ && points_.empty()) cf::Destroy(gameObject());
}

bool TrailRenderer::LocalBounds(Bounds* out) const {
  std::vector<Vector3> pts;
  pts.reserve(points_.size() + 1);
  for (const Point& p : points_) pts.push_back(p.position);
  pts.push_back(transform()->position());
  // The ribbon reaches half its width to each side, so padding by the larger full width covers it.
  // The live position counts too, because Collect draws up to it while emitting.
  return !points_.empty() && PointBounds(pts, std::max(startWidth, endWidth) * widthMultiplier, out);
}

void TrailRenderer::Collect(RenderCollector& out) {
  // Newest first, with the object's current position as the head.
  std::vector<Vector3> pts;
  pts.reserve(points_.size() + 1);
  Vector3 head = transform()->position();
  if (emitting) pts.push_back(head);
  // Drops a point that coincides with the one before it, as when Step has just recorded the
  // object's current position; a zero-length segment has no direction.
  for (auto it = points_.rbegin(); it != points_.rend(); ++it)
    if (pts.empty() || Vector3::SqrDistance(pts.back(), it->position) > 1e-10f) pts.push_back(it->position);
  if (pts.size() < 2) return;
  const Material* mat = sharedMaterial() ? sharedMaterial().get() : &DefaultLineMaterial();
  Color tint = mat->color();
  DynamicBatch& b = out.AddDynamic(DynamicKind::Trail, mat, DynamicShape::Solid, this);
  BuildRibbon(pts, false, startWidth * widthMultiplier, endWidth * widthMultiplier, startColor * tint, endColor * tint,
              out.view(), b);
}

// ---- Line ------------------------------------------------------------------------

void LineRenderer::SetPositionCount(int n) {
  n = std::max(n, 0);
  Vector3 fill = positions_.empty() ? Vector3::zero() : positions_.back();
  positions_.resize(static_cast<std::size_t>(n), fill);
}

void LineRenderer::SetPosition(int index, Vector3 p) {
  if (index < 0 || index >= positionCount()) return;
  positions_[static_cast<std::size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return positions_[static_cast<std::size_t>(index)];
}

bool LineRenderer::LocalBounds(Bounds* out) const {
  // Needs two points, as Collect does, so a line that draws nothing reports no bounds.
  return positions_.size() >= 2 && PointBounds(positions_, std::max(startWidth, endWidth) * widthMultiplier, out);
}

void LineRenderer::Collect(RenderCollector& out) {
  if (positions_.size() < 2) return;
  // Works on a copy: the ribbon is built against the camera's world position, while positions_
  // must keep its local values for the next frame.
  std::vector<Vector3> pts = positions_;
  if (!useWorldSpace) {
    Matrix4x4 m = transform()->localToWorldMatrix();
    for (Vector3& p : pts) p = m.MultiplyPoint(p);
  }
  const Material* mat = sharedMaterial() ? sharedMaterial().get() : &DefaultLineMaterial();
  Color tint = mat->color();
  DynamicBatch& b = out.AddDynamic(DynamicKind::Line, mat, DynamicShape::Solid, this);
  BuildRibbon(pts, loop, startWidth * widthMultiplier, endWidth * widthMultiplier, startColor * tint, endColor * tint,
              out.view(), b);
}

}  // namespace cf
