#pragma once
// Procedural meshes for the low-poly look: primitives and blob shapes with
// vertex colours, combined into one mesh through a placement transform.
//
//   MeshBuilder b;
//   b.AddBlob({.radii = {0.5f, 0.4f, 0.5f}, .seed = 7, .top = green, .bottom = yellow});
//   b.SetTransform({0, 0.5f, 0.3f}).AddCone(0.1f, 0.3f, 6, Color::white());
//   std::shared_ptr<Mesh> m = b.Build("Monster7");
//
// Shapes are centred on the origin of their placement: boxes and spheres on
// their middle, cylinders, cones and capsules stand along +y with their middle
// at the origin, planes lie in x/z facing +y. Triangles face outwards.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace cf {

// A rounded lump: an icosphere with per-axis radii, seeded radial noise and a
// flattened underside, coloured by a vertical gradient.
struct BlobShape {
  Vector3 radii{0.5f, 0.5f, 0.5f};
  int subdivisions = 2;         // 0: 20 faces, each step multiplies by 4
  float bumpiness = 0.08f;      // radial noise, as a fraction of the radius
  int bumpFrequency = 3;        // lumps around the shape
  float flattenBottom = 0.15f;  // fraction of the height squashed flat at the bottom
  std::uint64_t seed = 1;
  Color top = Color::white();
  Color bottom = Color::white();
  float gradientLow = 0.0f;   // normalised height (0 bottom, 1 top) where the gradient starts
  float gradientHigh = 1.0f;  // ... and where it ends
};

class MeshBuilder {
 public:
  // Faceted shading: every triangle gets its own vertices and its face normal.
  bool flatShading = true;

  MeshBuilder() = default;

  // Placement of the parts added next (position, rotation, scale).
  MeshBuilder& SetMatrix(const Matrix4x4& m);
  MeshBuilder& SetTransform(Vector3 position, Quaternion rotation = Quaternion::identity(),
                            Vector3 scale = Vector3::one());
  MeshBuilder& ResetTransform() { return SetMatrix(Matrix4x4::identity()); }

  MeshBuilder& AddBox(Vector3 size, Color color);
  // A UV sphere: `segments` around, `rings` from pole to pole.
  MeshBuilder& AddSphere(float radius, int segments, int rings, Color color);
  MeshBuilder& AddIcosphere(float radius, int subdivisions, Color color);
  MeshBuilder& AddCylinder(float radius, float height, int segments, Color color, bool caps = true);
  // A cut cone; bottomRadius at -height/2, topRadius at +height/2 (0 makes a point).
  MeshBuilder& AddFrustum(float bottomRadius, float topRadius, float height, int segments, Color color,
                          bool caps = true);
  MeshBuilder& AddCone(float radius, float height, int segments, Color color) {
    return AddFrustum(radius, 0.0f, height, segments, color);
  }
  // Total height includes both caps; height below 2 * radius is raised to it.
  MeshBuilder& AddCapsule(float radius, float height, int segments, int capRings, Color color);
  MeshBuilder& AddPlane(Vector2 size, int cellsX, int cellsZ, Color color);
  // A plane whose vertices are raised by height(x, z) and coloured by color(p) (local x, z, p).
  MeshBuilder& AddGrid(Vector2 size, int cellsX, int cellsZ, const std::function<float(float, float)>& height,
                       const std::function<Color(Vector3)>& color);
  MeshBuilder& AddBlob(const BlobShape& shape);
  // Another mesh, its vertex colours multiplied by tint (white where it has none).
  MeshBuilder& AddMesh(const Mesh& mesh, Color tint = Color::white());

  // Runs that draw nothing (headless) turn geometry off for the process: every
  // Add does nothing and Build hands out empty, named meshes, so maps and
  // monsters cost neither the vertex work nor the memory.
  static void SetGeometryWanted(bool wanted) { geometryWanted_ = wanted; }
  static bool geometryWanted() { return geometryWanted_; }

  int vertexCount() const { return static_cast<int>(positions_.size()); }
  int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
  std::shared_ptr<Mesh> Build(std::string name = "Mesh") const;
  void Clear();

  // One-shape meshes.
  static std::shared_ptr<Mesh> Box(Vector3 size = Vector3::one(), Color color = Color::white());
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16, int rings = 10,
                                      Color color = Color::white());
  static std::shared_ptr<Mesh> Icosphere(float radius = 0.5f, int subdivisions = 1, Color color = Color::white());
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 12,
                                        Color color = Color::white());
  static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f, int segments = 12,
                                    Color color = Color::white());
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 12, int capRings = 4,
                                       Color color = Color::white());
  static std::shared_ptr<Mesh> Plane(Vector2 size = {10, 10}, int cellsX = 1, int cellsZ = 1,
                                     Color color = Color::white());
  static std::shared_ptr<Mesh> Blob(const BlobShape& shape);
  // A flat disc facing +y (blob shadows, markers); colour fades to clear at the rim when soft.
  static std::shared_ptr<Mesh> Disc(float radius = 0.5f, int segments = 16, Color color = Color::white(),
                                    bool softEdge = false);

 private:
  static bool geometryWanted_;
  struct Part {
    std::vector<Vector3> p, n;
    std::vector<Color> c;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> idx;
    std::uint32_t Add(Vector3 pos, Vector3 nor, Color col, Vector2 t) {
      p.push_back(pos);
      n.push_back(nor);
      c.push_back(col);
      uv.push_back(t);
      return static_cast<std::uint32_t>(p.size() - 1);
    }
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c2) {
      idx.push_back(a);
      idx.push_back(b);
      idx.push_back(c2);
    }
  };
  // Places a part through the transform, orients its triangles along its
  // normals, drops degenerate ones and appends it (faceted when asked).
  void Emit(Part& part, bool forceSmooth = false);

  Matrix4x4 xf_;
  std::vector<Vector3> positions_, normals_;
  std::vector<Color> colors_;
  std::vector<Vector2> uvs_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace cf
