/*
 * Holds triangle geometry in parallel arrays and tracks when a GPU copy would be stale. Setters
 * replace one array at a time and end in Touch, which bumps the version and clears the released
 * flag, so the arrays may disagree in length until the last one is set. IsValid reports such a
 * mismatch. ReleaseCpuData empties the arrays but first saves the counts that later queries rely
 * on.
 */
#include "engine/render/mesh.h"

#include <atomic>

namespace cf {

// The atomic counter lets meshes be created on several threads without sharing an id. Counting
// starts at 1.
std::uint64_t Mesh::NextUid() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

void Mesh::SetVertices(std::vector<Vector3> v) {
  vertices_ = std::move(v);
  RecalculateBounds();
  Touch();
}
void Mesh::SetNormals(std::vector<Vector3> n) {
  normals_ = std::move(n);
  Touch();
}
void Mesh::SetColors(std::vector<Color> c) {
  colors_ = std::move(c);
  Touch();
}
void Mesh::SetUVs(std::vector<Vector2> uv) {
  uv_ = std::move(uv);
  Touch();
}
void Mesh::SetTriangles(std::vector<std::uint32_t> indices) {
  indices_ = std::move(indices);
  // Old ranges described the previous index list, so call SetSubMeshes after SetTriangles, not
  // before.
  subMeshes_.clear();
  Touch();
}
void Mesh::SetSubMeshes(std::vector<SubMesh> subMeshes) {
  subMeshes_ = std::move(subMeshes);
  Touch();
}
void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  colors_.clear();
  uv_.clear();
  indices_.clear();
  subMeshes_.clear();
  bounds_ = {};
  Touch();
}

void Mesh::ReleaseCpuData() {
  // A second pass would overwrite the saved counts with the sizes of the emptied arrays.
  if (released_) return;
  releasedVertices_ = vertices_.size();
  releasedIndices_ = indices_.size();
  // swap, not clear: clear keeps the capacity.
  std::vector<Vector3>().swap(vertices_);
  std::vector<Vector3>().swap(normals_);
  std::vector<Color>().swap(colors_);
  std::vector<Vector2>().swap(uv_);
  std::vector<std::uint32_t>().swap(indices_);
  released_ = true;
}

std::size_t Mesh::cpuBytes() const {
  return vertices_.capacity() * sizeof(Vector3) + normals_.capacity() * sizeof(Vector3) +
         colors_.capacity() * sizeof(Color) + uv_.capacity() * sizeof(Vector2) +
         indices_.capacity() * sizeof(std::uint32_t) + subMeshes_.capacity() * sizeof(SubMesh);
}

SubMesh Mesh::GetSubMesh(int i) const {
  // Without explicit ranges the whole list is one sub-mesh, whatever i is. A released mesh answers
  // from the saved count.
  if (subMeshes_.empty()) return {0, static_cast<std::uint32_t>(released_ ? releasedIndices_ : indices_.size())};
  if (i < 0 || i >= static_cast<int>(subMeshes_.size())) return {};
  return subMeshes_[static_cast<std::size_t>(i)];
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  Vector3 mn = vertices_[0], mx = vertices_[0];
  for (const Vector3& v : vertices_) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  bounds_ = Bounds::FromMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size());
  for (std::size_t i = 0; i + 2 < indices_.size(); i += 3) {
    std::uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
    // A triangle with a bad index is skipped whole, and the loop bound ignores an incomplete last
    // triple.
    if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) continue;
    // The cross product's length is twice the area: larger faces weigh more.
    Vector3 f = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    n[a] += f;
    n[b] += f;
    n[c] += f;
  }
  for (Vector3& v : n) v = v.normalized();
  normals_ = std::move(n);
  Touch();
}

bool Mesh::IsValid(std::string* why) const {
  auto fail = [&](const std::string& m) {
    if (why) *why = m;
    return false;
  };
  if (released_) return fail("the CPU copy was released after upload");
  std::size_t nv = vertices_.size();
  if (!normals_.empty() && normals_.size() != nv) return fail("normal count differs from vertex count");
  if (!colors_.empty() && colors_.size() != nv) return fail("colour count differs from vertex count");
  if (!uv_.empty() && uv_.size() != nv) return fail("uv count differs from vertex count");
  if (indices_.size() % 3 != 0) return fail("index count is not a multiple of 3");
  for (std::uint32_t i : indices_)
    if (i >= nv) return fail("index out of range");
  // Ranges may overlap or leave gaps; each must only end inside the list and hold whole triangles.
  for (const SubMesh& s : subMeshes_)
    if (static_cast<std::size_t>(s.indexStart) + s.indexCount > indices_.size() || s.indexCount % 3 != 0)
      return fail("sub-mesh range outside the index list");
  return true;
}

}  // namespace cf
