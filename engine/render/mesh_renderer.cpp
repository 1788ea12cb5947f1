#include "engine/render/mesh_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/render_module.h"

namespace cf {

bool MeshRenderer::LocalBounds(Bounds* out) const {
  auto* f = GetComponent<MeshFilter>();
  if (!f || !f->sharedMesh() || f->sharedMesh()->vertexCount() == 0) return false;
  *out = f->sharedMesh()->bounds();
  return true;
}

void MeshRenderer::Collect(RenderCollector& out) {
  auto* f = GetComponent<MeshFilter>();
  if (!f) return;
  std::shared_ptr<const Mesh> mesh = f->sharedMesh();
  if (!mesh || mesh->triangleCount() == 0) return;
  const auto& mats = sharedMaterials();
  if (mats.empty()) return;
  Matrix4x4 model = transform()->localToWorldMatrix();
  int subs = mesh->subMeshCount();
  // Material i draws sub-mesh i; extra materials draw the last sub-mesh again
  // (an overlay) and sub-meshes without a material are not drawn.
  for (std::size_t m = 0; m < mats.size(); ++m)
    if (mats[m])
      out.DrawMesh(mesh, mesh->GetSubMesh(std::min(static_cast<int>(m), subs - 1)), model, *mats[m], this,
                   sortingOrder);
}

}  // namespace cf
