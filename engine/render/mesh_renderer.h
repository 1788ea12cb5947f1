#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace cf {

// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
 public:
  MeshFilter() = default;
  explicit MeshFilter(std::shared_ptr<Mesh> m) : mesh_(std::move(m)) {}
  std::shared_ptr<Mesh> sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }
  // The same mesh as sharedMesh (meshes here are not copied per object).
  std::shared_ptr<Mesh> mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }

 private:
  std::shared_ptr<Mesh> mesh_;
};

// Draws the sibling MeshFilter's mesh; material i draws sub-mesh i.
class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }

 protected:
  bool LocalBounds(Bounds* out) const override;
  void Collect(RenderCollector& out) override;
};

}  // namespace cf
