#pragma once
// What one frame asks the backend to draw: per camera a view with its draw
// items (meshes), dynamic geometry (particles, trails, lines, blob shadows),
// then the screen-space UI. Collected once per frame in FramePhase::Render.
// Pointers to components are for inspection during Submit only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace cf {

class Camera;
class Component;

struct DrawItem {
  std::shared_ptr<const Mesh> mesh;
  SubMesh range;
  Matrix4x4 model;
  ShaderKind shader = ShaderKind::Lit;
  Color color = Color::white();
  Color emission = Color::black();
  std::shared_ptr<Texture2D> texture;
  int queue = RenderQueue::Geometry;
  int sortingOrder = 0;  // within a queue, lower first
  bool fog = true;
  bool doubleSided = false;
  float viewDepth = 0;  // distance along the camera's forward axis, for sorting
  const Component* source = nullptr;
};

struct DynamicVertex {
  Vector3 position;
  Color color;
  Vector2 uv;
};

enum class DynamicKind { Particles, Trail, Line, Shadow, WorldUi };
// Solid quads; quads whose uv (0..1) square is shaded as a soft round spot;
// text glyphs whose texture alpha is a distance field.
enum class DynamicShape { Solid, SoftDisc, Text };

// World-space triangles built on the CPU each frame.
struct DynamicBatch {
  DynamicKind kind = DynamicKind::Particles;
  ShaderKind shader = ShaderKind::Transparent;
  DynamicShape shape = DynamicShape::Solid;
  std::shared_ptr<Texture2D> texture;
  int queue = RenderQueue::Transparent;
  float viewDepth = 0;
  std::vector<DynamicVertex> vertices;
  std::vector<std::uint32_t> indices;
  const Component* source = nullptr;
  // Adds a quad from four corners in order (uv 0,0 / 1,0 / 1,1 / 0,1), both faces visible.
  void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color col);
  void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color ca, Color cb, Color cc, Color cd);
};

struct LightState {
  Vector3 direction{0.3f, -0.8f, 0.5f};  // where the light travels (unit)
  Color color = Color::white();
  float intensity = 1.0f;
  Color ambient{0.45f, 0.45f, 0.5f, 1.0f};
};

struct FogState {
  bool enabled = false;
  Color color{0.7f, 0.8f, 0.9f, 1.0f};
  float start = 30.0f;
  float end = 120.0f;
};

struct RenderView {
  const Camera* camera = nullptr;
  Matrix4x4 view, projection, viewProjection;
  Vector3 position, forward, up, right;
  // Pixels, bottom-left origin.
  Rect pixelRect;
  bool clearColor = true;
  bool clearDepth = true;
  Color background = Color::black();
  LightState light;
  FogState fog;
  std::vector<DrawItem> opaque;       // by queue, then grouped by state
  std::vector<DynamicBatch> shadows;  // blob shadows, drawn right after opaque things
  std::vector<DrawItem> transparent;  // by queue, then far to near
  std::vector<DynamicBatch> dynamic;  // by queue, then far to near (after transparent meshes)
};

// Screen-space triangles in pixels (bottom-left origin), one batch per texture run.
struct UiVertex {
  Vector2 position;
  Vector2 uv;
  Color color;
};

enum class UiBatchKind { Image, Text };

struct UiBatch {
  UiBatchKind kind = UiBatchKind::Image;
  std::shared_ptr<Texture2D> texture;  // null: plain colour
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  // Scissor rectangle in pixels (masks); width 0 means none.
  Rect clip;
  // Every texel is opaque (or there is no texture): a quad of opaque colour hides what is under it.
  bool opaqueTexture = false;
};

struct UiDrawList {
  std::vector<UiBatch> batches;
  std::size_t quadCount() const;
  // The last batch holding an opaque quad over the whole width x height
  // screen, or -1: nothing drawn before it can show (a full-screen menu over
  // the map), so a backend may skip the 3D views and the batches before it.
  int CoveringBatch(float width, float height) const;
};

struct RenderFrame {
  long frame = 0;
  int width = 0, height = 0;
  std::vector<RenderView> views;
  UiDrawList ui;
  // One per draw item, dynamic batch and UI batch.
  std::size_t drawCallCount() const;
};

}  // namespace cf
