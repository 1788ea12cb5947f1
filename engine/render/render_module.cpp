/*
 * Gathers what a world's cameras see into a RenderFrame and submits it to a backend. Components
 * register themselves in per-type lists, and hooks in the render phase walk these in turn: camera
 * brains, billboards, effects, then drawing. The earlier hooks settle poses and particles that
 * Collect reads, so their order matters. Collect builds one view per enabled camera; CollectView
 * culls against the frustum, lets each renderer add items through RenderCollector, and sorts the
 * result for drawing. The lists keep registration order, which breaks ties between cameras, lights
 * and equal sort keys.
 */
#include "engine/render/render_module.h"

#include <algorithm>
#include <array>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/render/billboard.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/platform/quality_settings.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/ui_pass.h"
#include "engine/render/virtual_camera.h"

namespace cf {

namespace {

template <typename T>
void AddUnique(std::vector<T*>& v, T* p) {
  // A second registration is ignored, so one removal is enough to take the object out.
  if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
template <typename T>
void RemoveOne(std::vector<T*>& v, T* p) {
  auto it = std::find(v.begin(), v.end(), p);
  // Erasing keeps the others in order, and a pointer that is not listed is no error.
  if (it != v.end()) v.erase(it);
}

struct Plane {
  Vector3 n;
  float d;
};

// Frustum planes of a GL clip-space matrix (-w <= x, y, z <= w), normals inwards.
void FrustumPlanes(const Matrix4x4& m, Plane out[6]) {
  auto row = [&](int r) { return std::array<float, 4>{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
  auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  std::array<float, 4> p[6];
  for (int i = 0; i < 4; ++i) {
    // A point is inside when -w <= x, that is (r3 + r0) * p >= 0, and x <= w gives r3 - r0; y and
    // z follow alike. The planes are in the space the matrix maps from, so a view-projection
    // matrix yields world-space planes.
    p[0][i] = r3[i] + r0[i];
    p[1][i] = r3[i] - r0[i];
    p[2][i] = r3[i] + r1[i];
    p[3][i] = r3[i] - r1[i];
    p[4][i] = r3[i] + r2[i];
    p[5][i] = r3[i] - r2[i];
  }
  for (int k = 0; k < 6; ++k) {
    Vector3 n{p[k][0], p[k][1], p[k][2]};
    float len = n.magnitude();
    if (len < 1e-12f) len = 1;
    out[k] = {n / len, p[k][3] / len};
  }
}

bool BoxInFrustum(const Plane planes[6], const Bounds& b) {
  for (int k = 0; k < 6; ++k) {
    const Plane& p = planes[k];
    // Reach of the box along the plane normal. The box is dropped when even its furthest corner
    // lies behind one plane: with n = (1, 0, 0), d = 5, centre x = -7 and extent 1 the sum is -1,
    // so it is out. A box near a frustum corner may pass although it is outside, which costs a
    // draw but loses nothing visible.
    float r = b.extents.x * std::fabs(p.n.x) + b.extents.y * std::fabs(p.n.y) + b.extents.z * std::fabs(p.n.z);
    if (Vector3::Dot(p.n, b.center) + p.d + r < 0) return false;
  }
  return true;
}

// The range check comes first because shifting a 32-bit value by 32 or more, or by a negative
// count, is undefined. Mask 5 holds layers 0 and 2.
bool InMask(std::uint32_t mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0; }

}  // namespace

// ---- Collector ----------------------------------------------------------------

void RenderCollector::DrawMesh(const std::shared_ptr<const Mesh>& mesh, SubMesh range, const Matrix4x4& model,
                               const Material& m, const Component* source, int sortingOrder) {
  if (!mesh || range.indexCount == 0) return;
  DrawItem d;
  // The item shares ownership of the mesh and copies the material's values, so it stays drawable
  // after the renderer changes or goes away.
  d.mesh = mesh;
  d.range = range;
  d.model = model;
  d.shader = m.shader();
  d.color = m.color();
  d.emission = m.HasProperty("_EmissionColor") ? m.GetColor("_EmissionColor") : Color::black();
  d.texture = m.mainTexture;
  d.queue = m.renderQueue;
  d.sortingOrder = sortingOrder;
  d.fog = m.fog;
  d.doubleSided = m.doubleSided;
  d.source = source;
  Vector3 centre = model.MultiplyPoint(mesh->bounds().center);
  // Distance along the view direction, not from the eye; the transparent sort uses it.
  d.viewDepth = Vector3::Dot(centre - view_.position, view_.forward);
  (m.isTransparent() ? view_.transparent : view_.opaque).push_back(std::move(d));
}

DynamicBatch& RenderCollector::AddDynamic(DynamicKind kind, const Material* m, DynamicShape shape,
                                          const Component* source) {
  // The caller fills in geometry and viewDepth through the returned reference, which is valid
  // until the next AddDynamic grows the vector. Without a material the batch keeps its default
  // shader, texture and queue.
  view_.dynamic.emplace_back();
  DynamicBatch& b = view_.dynamic.back();
  b.kind = kind;
  b.shape = shape;
  b.source = source;
  if (m) {
    b.shader = m->shader();
    b.texture = m->mainTexture;
    b.queue = m->renderQueue;
  }
  return b;
}

// ---- Module -------------------------------------------------------------------

RenderModule::RenderModule(World& w) : world_(w) {
  // Lower numbers run first, and the effects must be stepped before RenderNow at 0 collects them.
  // The ids are kept because the callbacks capture this and have to be removed in the destructor.
  hooks_.push_back(w.AddHook(
      FramePhase::Render, [this] { StepBrains(); }, kBrainHookOrder));
  hooks_.push_back(w.AddHook(
      FramePhase::Render, [this] { StepBillboards(); }, -90));
  hooks_.push_back(w.AddHook(
      FramePhase::Render, [this] { StepEffects(); }, -80));
  hooks_.push_back(w.AddHook(
      FramePhase::Render, [this] { RenderNow(); }, 0));
}

RenderModule::~RenderModule() {
  for (World::HookId id : hooks_) world_.RemoveHook(id);
}

// A backend set on this module wins over the process-wide one.
std::shared_ptr<IRenderBackend> RenderModule::backend() const { return backend_ ? backend_ : Graphics::backend(); }

// The result depends on nothing but the number of earlier calls, so systems started in the same
// order get the same seeds in each run.
std::uint32_t RenderModule::NextSeed() {
  // Spread consecutive counters over the seed space (a fixed integer hash).
  std::uint32_t x = ++seedCounter_ * 0x9E3779B9u;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  // Zero is replaced, so a caller never receives it as a seed.
  return x ? x : 1u;
}

// With several tagged cameras enabled, the one registered first wins.
Camera* RenderModule::mainCamera() const {
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  return nullptr;
}

// The argument's static type picks the list: a ParticleSystem passed as Renderer* lands in
// renderers_, passed as itself in particles_, where StepEffects finds it.
void RenderModule::Add(Renderer* r) { AddUnique(renderers_, r); }
void RenderModule::Remove(Renderer* r) { RemoveOne(renderers_, r); }
void RenderModule::Add(Camera* c) { AddUnique(cameras_, c); }
void RenderModule::Remove(Camera* c) { RemoveOne(cameras_, c); }
void RenderModule::Add(Light* l) { AddUnique(lights_, l); }
void RenderModule::Remove(Light* l) { RemoveOne(lights_, l); }
void RenderModule::Add(BlobShadow* s) { AddUnique(shadows_, s); }
void RenderModule::Remove(BlobShadow* s) { RemoveOne(shadows_, s); }
void RenderModule::Add(Billboard* b) { AddUnique(billboards_, b); }
void RenderModule::Remove(Billboard* b) { RemoveOne(billboards_, b); }
void RenderModule::Add(ParticleSystem* p) { AddUnique(particles_, p); }
void RenderModule::Remove(ParticleSystem* p) { RemoveOne(particles_, p); }
void RenderModule::Add(TrailRenderer* t) { AddUnique(trails_, t); }
void RenderModule::Remove(TrailRenderer* t) { RemoveOne(trails_, t); }
void RenderModule::Add(VirtualCamera* v) { AddUnique(vcams_, v); }
void RenderModule::Remove(VirtualCamera* v) { RemoveOne(vcams_, v); }
void RenderModule::Add(CameraBrain* b) { AddUnique(brains_, b); }
void RenderModule::Remove(CameraBrain* b) { RemoveOne(brains_, b); }

void RenderModule::StepBrains() {
  // A copy, kept between frames so that walking it allocates nothing.
  std::vector<CameraBrain*>& brains = stepBrains_;
  // Updates may register or remove brains, which would invalidate an iteration over brains_
  // itself.
  brains.assign(brains_.begin(), brains_.end());
  for (CameraBrain* b : brains) {
    Ref<CameraBrain> ref(b);
    float dt = b->ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    world_.Guard("CameraBrain", [&] { b->ManualUpdate(dt); });
  }
}

void RenderModule::StepBillboards() {
  // Billboards turn to the main camera, and other cameras see them in that pose. Without a main
  // camera they keep their last rotation.
  Camera* cam = mainCamera();
  if (!cam) return;
  Vector3 p = cam->transform()->position();
  Quaternion q = cam->transform()->rotation();
  std::vector<Billboard*>& list = stepBillboards_;
  list.assign(billboards_.begin(), billboards_.end());
  for (Billboard* b : list) b->Face(p, q);
}

void RenderModule::StepEffects() {
  // Stop actions may disable or destroy systems: walk copies (their storage
  // kept between frames).
  std::vector<Ref<ParticleSystem>>& ps = stepParticles_;
  ps.assign(particles_.begin(), particles_.end());
  for (auto& r : ps)
    if (ParticleSystem* p = r.get()) {
      // With a frame time of 0.02 and simulationSpeed 0.5 the system advances by 0.01.
      float dt = (p->main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) * p->main.simulationSpeed;
      world_.Guard("ParticleSystem", [&] { p->Step(dt); });
    }
  std::vector<Ref<TrailRenderer>>& ts = stepTrails_;
  ts.assign(trails_.begin(), trails_.end());
  const float dt = Time::deltaTime();
  for (auto& r : ts)
    if (TrailRenderer* t = r.get()) world_.Guard("TrailRenderer", [&] { t->Step(dt); });
  // Drops the references now but keeps the storage for the next frame.
  ps.clear();
  ts.clear();
}

LightState RenderModule::CurrentLight() const {
  LightState s;
  s.ambient = settings.ambientLight;
  const Light* best = nullptr;
  // The strongest enabled light is the one used; on equal intensity the earlier registered stays.
  // With none, the defaults of LightState apply and just the direction is normalised.
  for (const Light* l : lights_)
    if (l->isActiveAndEnabled() && (!best || l->intensity > best->intensity)) best = l;
  if (best) {
    s.direction = best->transform()->forward().normalized();
    s.color = best->color;
    s.intensity = best->intensity;
  } else {
    s.direction = s.direction.normalized();
  }
  return s;
}

// Expects visible_ to have been reset by Collect. The camera fields come first because culling,
// depths and the collector all read them from the view.
void RenderModule::CollectView(Camera* cam, RenderView& view, const std::vector<DynamicBatch>& worldUi) {
  Transform* ct = cam->transform();
  view.camera = cam;
  view.view = cam->worldToCameraMatrix();
  view.projection = cam->projectionMatrix();
  view.viewProjection = view.projection * view.view;
  view.position = ct->position();
  view.forward = ct->forward();
  view.up = ct->up();
  view.right = ct->right();
  view.pixelRect = cam->pixelRect();
  // Colour is cleared for SolidColor alone, depth for all flags but Nothing.
  view.clearColor = cam->clearFlags == CameraClearFlags::SolidColor;
  view.clearDepth = cam->clearFlags != CameraClearFlags::Nothing;
  view.background = cam->backgroundColor;
  view.light = CurrentLight();
  view.fog = {settings.fog, settings.fogColor, settings.fogStartDistance, settings.fogEndDistance};

  Plane planes[6];
  FrustumPlanes(view.viewProjection, planes);
  RenderCollector out(view);
  // All the view's ground shadows share this one batch, whichever renderer or BlobShadow they
  // belong to.
  DynamicBatch shadows;
  shadows.kind = DynamicKind::Shadow;
  shadows.shape = DynamicShape::SoftDisc;
  shadows.shader = ShaderKind::Transparent;
  const Color sc = settings.shadowColor;
  const bool shadowsOn = QualitySettings::current().shadows;
  auto disc = [&](Vector3 centre, float radius, float alpha) {
    if (!shadowsOn || radius <= 0 || alpha <= 0) return;
    Bounds b{centre, {radius, 0.05f, radius}};
    if (!BoxInFrustum(planes, b)) return;
    Vector3 c = centre + Vector3{0, 0.02f, 0};  // just above the ground: no z-fighting
    Color col{sc.r, sc.g, sc.b, sc.a * alpha};
    shadows.AddQuad(c + Vector3{-radius, 0, -radius}, c + Vector3{radius, 0, -radius}, c + Vector3{radius, 0, radius},
                    c + Vector3{-radius, 0, radius}, col);
  };
  // Without a height function the ground is taken to be at the point itself, so shadows lie at the
  // object's feet.
  auto ground = [&](Vector3 p) { return settings.groundHeight ? settings.groundHeight(p) : p.y; };

  for (Renderer* r : renderers_) {
    if (!r->isActiveAndEnabled() || !InMask(cam->cullingMask, r->gameObject()->layer)) continue;
    Bounds wb = r->bounds();
    // Done before the object's own frustum test, since its shadow can be in view while the object
    // is not; disc tests the shadow separately. Extents of (0.5, 1, 0.3) give a radius of 0.5 *
    // 0.9 = 0.45.
    if (r->castShadows) {
      Vector3 feet{wb.center.x, wb.center.y - wb.extents.y, wb.center.z};
      disc({feet.x, ground(feet), feet.z}, std::max(wb.extents.x, wb.extents.z) * 0.9f, 1.0f);
    }
    Bounds test = wb;
    // Flat things still need some thickness for the plane tests.
    test.extents = Vector3::Max(test.extents, Vector3{1e-3f, 1e-3f, 1e-3f});
    if (!BoxInFrustum(planes, test)) continue;
    // Set by whichever camera sees the renderer, and not reset between views.
    r->visible_ = true;
    world_.Guard("Renderer.Collect", [&] { r->Collect(out); });
  }
  for (BlobShadow* s : shadows_) {
    if (!s->isActiveAndEnabled() || !InMask(cam->cullingMask, s->gameObject()->layer)) continue;
    Vector3 p = s->transform()->position() + s->offset;
    float g = ground(p);
    float h = std::max(p.y - g, 0.0f);
    // The shadow shrinks to half its size and fades out with height. With fadeHeight 4 and h = 1,
    // k is 0.75: radius times 0.875, opacity times 0.75. At fadeHeight the alpha is 0 and disc
    // skips it; a fadeHeight of 0 or less turns fading off.
    float k = s->fadeHeight > 0 ? Mathf::Clamp01(1.0f - h / s->fadeHeight) : 1.0f;
    disc({p.x, g, p.z}, s->radius * (0.5f + 0.5f * k), s->opacity * k);
  }
  if (!shadows.vertices.empty()) view.shadows.push_back(std::move(shadows));
  for (const DynamicBatch& b : worldUi) {
    if (b.source && !InMask(cam->cullingMask, b.source->gameObject()->layer)) continue;
    // Copied for each view, because the depth set below differs per camera. A batch without a
    // source is placed by its first vertex, so it must not be empty.
    view.dynamic.push_back(b);
    Vector3 anchor = b.source ? b.source->transform()->position() : b.vertices.front().position;
    view.dynamic.back().viewDepth = Vector3::Dot(anchor - view.position, view.forward);
  }

  // Within a queue and sorting order, items are grouped by shader and mesh so that equal state
  // comes together; depth plays no part.
  std::stable_sort(view.opaque.begin(), view.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    if (a.shader != b.shader) return a.shader < b.shader;
    return a.mesh->uniqueId() < b.mesh->uniqueId();
  });
  // Far to near, as blending needs: depth 9 is drawn before depth 3. Queue and sortingOrder still
  // outrank depth.
  std::stable_sort(view.transparent.begin(), view.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.viewDepth > b.viewDepth;
  });
  // Dynamic batches are sorted apart from the meshes and have no sorting order, just queue and
  // depth.
  std::stable_sort(view.dynamic.begin(), view.dynamic.end(), [](const DynamicBatch& a, const DynamicBatch& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    return a.viewDepth > b.viewDepth;
  });
}

RenderFrame RenderModule::Collect() {
  RenderFrame f;
  f.frame = world_.time().frameCount;
  f.width = Screen::width();
  f.height = Screen::height();
  // Reset once ahead of all views, so that afterwards visible_ means seen by at least one camera.
  for (Renderer* r : renderers_) r->visible_ = false;
  std::vector<Camera*> cams;
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled()) cams.push_back(c);
  // Cameras with a lower depth come first in the frame; equal depths keep registration order.
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  UiPassOutput ui;
  // The UI is collected once per frame: its screen part goes to the frame, its world part is
  // offered to every view. With no camera enabled the screen part is still submitted.
  world_.Guard("UI drawing", [&] { CollectUi(world_, ui); });
  f.ui = std::move(ui.screen);
  f.views.resize(cams.size());
  for (std::size_t i = 0; i < cams.size(); ++i) CollectView(cams[i], f.views[i], ui.world);
  return f;
}

void RenderModule::RenderNow() {
  // While rendering is off, last_ and the visible_ flags stay as the last drawn frame left them.
  if (!renderingEnabled) return;
  last_ = Collect();
  if (auto b = backend()) b->Submit(last_);
}

}  // namespace cf
