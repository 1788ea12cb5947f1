/*
 * Builds quads for dynamic batches, answers questions about a collected frame, and keeps the
 * backend that frames are submitted to. The counting functions work from the sizes of the
 * collected lists and draw nothing. NullRenderBackend uses them to record statistics per submitted
 * frame. Graphics holds one shared backend for the process, which is replaced as a whole and is
 * never null.
 */
#include "engine/render/render_backend.h"

#include <algorithm>
#include <cmath>

namespace cf {

void DynamicBatch::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color col) {
  AddQuad(a, b, c, d, col, col, col, col);
}

void DynamicBatch::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color ca, Color cb, Color cc, Color cd) {
  // Indices are relative to the batch, so base must be read before the corners are pushed. The
  // triangles are a b c and a c d; corners must go round the quad in order or the two halves
  // overlap.
  auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.push_back({a, ca, {0, 0}});
  vertices.push_back({b, cb, {1, 0}});
  vertices.push_back({c, cc, {1, 1}});
  vertices.push_back({d, cd, {0, 1}});
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

std::size_t UiDrawList::quadCount() const {
  std::size_t n = 0;
  for (const UiBatch& b : batches) n += b.indices.size() / 6;
  return n;
}

// Searches from the last batch backwards and returns the index of the first one found with an
// opaque quad over the whole width by height area, or -1.
int UiDrawList::CoveringBatch(float width, float height) const {
  for (int k = static_cast<int>(batches.size()) - 1; k >= 0; --k) {
    const UiBatch& b = batches[static_cast<std::size_t>(k)];
    if (b.kind != UiBatchKind::Image || !b.opaqueTexture) continue;
    // A clip width of 0 or less is taken as no clipping; a real clip must contain the whole area.
    if (b.clip.width > 0 && (b.clip.x > 0 || b.clip.y > 0 || b.clip.xMax() < width || b.clip.yMax() < height)) continue;
    // Two triangles on four corners of a box, filling it, in opaque colour.
    for (std::size_t i = 0; i + 6 <= b.indices.size(); i += 6) {
      Vector2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
      bool opaque = true;
      float area = 0;
      for (std::size_t t = 0; t < 6 && opaque; t += 3) {
        Vector2 p[3];
        for (std::size_t c = 0; c < 3; ++c) {
          const std::uint32_t idx = b.indices[i + t + c];
          // A bad index ends the whole search with -1, not just this batch.
          if (idx >= b.vertices.size()) return -1;
          const UiVertex& v = b.vertices[idx];
          opaque = opaque && v.color.a >= 1.0f;
          p[c] = v.position;
          mn = {std::min(mn.x, v.position.x), std::min(mn.y, v.position.y)};
          mx = {std::max(mx.x, v.position.x), std::max(mx.y, v.position.y)};
        }
        area += std::fabs((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y)) * 0.5f;
      }
      if (!opaque || mn.x > 0 || mn.y > 0 || mx.x < width || mx.y < height) continue;
      const float box = (mx.x - mn.x) * (mx.y - mn.y);
      // Comparing areas rejects shapes whose bounding box covers the screen while they do not: a
      // 100 by 50 quad sums to 2500 + 2500 = 5000 and matches its box, a diamond touching the
      // box's edge midpoints gives 2500 and fails.
      if (std::fabs(area - box) <= box * 1e-4f) return k;
    }
  }
  return -1;
}

std::size_t RenderFrame::drawCallCount() const {
  std::size_t n = ui.batches.size();
  for (const RenderView& v : views) n += v.opaque.size() + v.transparent.size() + v.shadows.size() + v.dynamic.size();
  return n;
}

void NullRenderBackend::Submit(const RenderFrame& frame) {
  ++frames_;
  lastDrawCalls_ = frame.drawCallCount();
  totalDrawCalls_ += lastDrawCalls_;
  lastMeshDraws_ = 0;
  for (const RenderView& v : frame.views) lastMeshDraws_ += v.opaque.size() + v.transparent.size();
  // Copies the whole frame, geometry of the dynamic batches included, hence off by default.
  if (keepLastFrame) last_ = frame;
}

namespace {
// The process's one GL context (or none): a window or page has one, whichever
// run draws into it. A world may set its own (tests) through RenderModule.
std::shared_ptr<IRenderBackend>& Slot() {
  static std::shared_ptr<IRenderBackend> b = std::make_shared<NullRenderBackend>();
  return b;
}
}  // namespace

namespace Graphics {
void SetBackend(std::shared_ptr<IRenderBackend> backend) {
  // Null puts the counting backend back, so the slot always holds something to submit to.
  Slot() = backend ? std::move(backend) : std::make_shared<NullRenderBackend>();
}
std::shared_ptr<IRenderBackend> backend() { return Slot(); }
}  // namespace Graphics

}  // namespace cf
