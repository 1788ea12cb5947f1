#pragma once
#include <cstddef>
#include <memory>

#include "engine/render/render_queue.h"

namespace cf {

// Draws collected frames. The GLES3 backend draws into the current GL context;
// the null backend only counts, for headless runs and tests.
class IRenderBackend {
 public:
  virtual ~IRenderBackend() = default;
  // Called once per frame from FramePhase::Render with everything to draw.
  virtual void Submit(const RenderFrame& frame) = 0;
  virtual const char* name() const = 0;
};

class NullRenderBackend : public IRenderBackend {
 public:
  void Submit(const RenderFrame& frame) override;
  const char* name() const override { return "null"; }

  std::size_t frames() const { return frames_; }
  // Draw calls of the last frame and in total.
  std::size_t lastDrawCalls() const { return lastDrawCalls_; }
  std::size_t totalDrawCalls() const { return totalDrawCalls_; }
  // Mesh draw items of the last frame (opaque and transparent, every view).
  std::size_t lastMeshDraws() const { return lastMeshDraws_; }
  // Keeps a copy of the last frame when asked (tests look inside).
  bool keepLastFrame = false;
  const RenderFrame& lastFrame() const { return last_; }

 private:
  std::size_t frames_ = 0, lastDrawCalls_ = 0, totalDrawCalls_ = 0, lastMeshDraws_ = 0;
  RenderFrame last_;
};

// The process-wide backend worlds submit to unless they have their own.
// Starts as a NullRenderBackend; the platform layer installs the GL one.
namespace Graphics {
void SetBackend(std::shared_ptr<IRenderBackend> backend);
std::shared_ptr<IRenderBackend> backend();
}  // namespace Graphics

}  // namespace cf
