#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/light.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_queue.h"

namespace cf {

class Renderer;
class Camera;
class Light;
class BlobShadow;
class Billboard;
class ParticleSystem;
class TrailRenderer;
class VirtualCamera;
class CameraBrain;
class Material;

// What a renderer adds its geometry to, for one camera view.
class RenderCollector {
 public:
  explicit RenderCollector(RenderView& view) : view_(view) {}
  const RenderView& view() const { return view_; }
  // Queues a mesh range with a material (opaque or transparent list by its shader).
  void DrawMesh(const std::shared_ptr<const Mesh>& mesh, SubMesh range, const Matrix4x4& model, const Material& m,
                const Component* source, int sortingOrder = 0);
  // A new batch of world-space triangles, drawn with the material's shader and colour.
  DynamicBatch& AddDynamic(DynamicKind kind, const Material* m, DynamicShape shape, const Component* source);

 private:
  RenderView& view_;
};

// The world's render layer: registries of cameras, renderers, lights and
// effects, and the per-frame work in FramePhase::Render:
//   order -100 camera brains, -90 billboards, -80 particles and trails,
//   0 collection into a RenderFrame and Submit to the backend.
class RenderModule : public WorldModule {
 public:
  // Render-phase hook orders: the brains pose the cameras first; a hook that
  // places things against this frame's camera goes between them and the billboards.
  static constexpr int kBrainHookOrder = -100;
  static constexpr int kCameraPosedHookOrder = -95;

  explicit RenderModule(World& w);
  ~RenderModule() override;

  RenderSettings settings;

  // This world's backend; null uses Graphics::backend().
  void SetBackend(std::shared_ptr<IRenderBackend> b) { backend_ = std::move(b); }
  std::shared_ptr<IRenderBackend> backend() const;

  // First enabled camera tagged "MainCamera" (in enable order), else null.
  Camera* mainCamera() const;
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  const std::vector<VirtualCamera*>& virtualCameras() const { return vcams_; }

  // Builds the frame without submitting it (tests, debugging).
  RenderFrame Collect();
  // The last frame collected in the render phase.
  const RenderFrame& lastFrame() const { return last_; }
  // Off: the render phase skips collection and submission (the simulation still runs).
  bool renderingEnabled = true;

  // Seeds for particle systems, deterministic per world.
  std::uint32_t NextSeed();
  std::uint64_t NextActivationStamp() { return ++stamp_; }

  // Registration, from the components' OnEnable / OnDisable.
  void Add(Renderer* r);
  void Remove(Renderer* r);
  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(Light* l);
  void Remove(Light* l);
  void Add(BlobShadow* s);
  void Remove(BlobShadow* s);
  void Add(Billboard* b);
  void Remove(Billboard* b);
  void Add(ParticleSystem* p);
  void Remove(ParticleSystem* p);
  void Add(TrailRenderer* t);
  void Remove(TrailRenderer* t);
  void Add(VirtualCamera* v);
  void Remove(VirtualCamera* v);
  void Add(CameraBrain* b);
  void Remove(CameraBrain* b);

 private:
  void StepBrains();
  void StepBillboards();
  void StepEffects();
  void RenderNow();
  void CollectView(Camera* cam, RenderView& view, const std::vector<DynamicBatch>& worldUi);
  LightState CurrentLight() const;

  World& world_;
  std::vector<World::HookId> hooks_;
  std::shared_ptr<IRenderBackend> backend_;
  std::vector<Renderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<BlobShadow*> shadows_;
  std::vector<Billboard*> billboards_;
  std::vector<ParticleSystem*> particles_;
  std::vector<TrailRenderer*> trails_;
  std::vector<VirtualCamera*> vcams_;
  std::vector<CameraBrain*> brains_;
  // The walks' copies, kept so that a frame allocates none.
  std::vector<CameraBrain*> stepBrains_;
  std::vector<Billboard*> stepBillboards_;
  std::vector<Ref<ParticleSystem>> stepParticles_;
  std::vector<Ref<TrailRenderer>> stepTrails_;
  RenderFrame last_;
  std::uint32_t seedCounter_ = 0;
  std::uint64_t stamp_ = 0;
};

}  // namespace cf
