#include "engine/render/render_backend.h"

namespace cf {

void DynamicBatch::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color col) { AddQuad(a, b, c, d, col, col, col, col); }

void DynamicBatch::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color ca, Color cb, Color cc, Color cd) {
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
  if (keepLastFrame) last_ = frame;
}

namespace {
std::shared_ptr<IRenderBackend>& Slot() {
  static std::shared_ptr<IRenderBackend> b = std::make_shared<NullRenderBackend>();
  return b;
}
}  // namespace

namespace Graphics {
void SetBackend(std::shared_ptr<IRenderBackend> backend) {
  Slot() = backend ? std::move(backend) : std::make_shared<NullRenderBackend>();
}
std::shared_ptr<IRenderBackend> backend() { return Slot(); }
}  // namespace Graphics

}  // namespace cf
