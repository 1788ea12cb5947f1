#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/asset.h"

namespace cf {

// A range of the index list drawn with one material (material i draws sub-mesh i).
struct SubMesh {
  std::uint32_t indexStart = 0;
  std::uint32_t indexCount = 0;
};

// Triangle geometry: positions, normals, vertex colours, texture coordinates and
// indices. A triangle (a, b, c) faces the side of Cross(b - a, c - a): in our
// left-handed frame that is clockwise seen from the front, and back faces are
// culled. Attribute arrays are
// either empty or as long as the position array. Setters bump version(), which
// tells GPU backends to upload again.
class Mesh : public Asset {
 public:
  Mesh() = default;
  explicit Mesh(std::string meshName) { name = std::move(meshName); }

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<std::uint32_t>& triangles() const { return indices_; }
  const std::vector<SubMesh>& subMeshes() const { return subMeshes_; }

  void SetVertices(std::vector<Vector3> v);
  void SetNormals(std::vector<Vector3> n);
  void SetColors(std::vector<Color> c);
  void SetUVs(std::vector<Vector2> uv);
  // Replaces the index list; the mesh then has one sub-mesh covering it all.
  void SetTriangles(std::vector<std::uint32_t> indices);
  // Splits the index list into ranges; they must lie inside it.
  void SetSubMeshes(std::vector<SubMesh> subMeshes);
  void Clear();

  int vertexCount() const { return static_cast<int>(released_ ? releasedVertices_ : vertices_.size()); }
  int triangleCount() const { return static_cast<int>((released_ ? releasedIndices_ : indices_.size()) / 3); }
  int subMeshCount() const { return subMeshes_.empty() ? 1 : static_cast<int>(subMeshes_.size()); }
  // The index range of sub-mesh i (the whole list when there are no explicit ranges).
  SubMesh GetSubMesh(int i) const;

  // Local-space box around every vertex; kept up to date by SetVertices.
  const Bounds& bounds() const { return bounds_; }
  void RecalculateBounds();
  // Smooth normals: each vertex gets the area-weighted mean of its faces' normals.
  void RecalculateNormals();

  // Checks the arrays agree (sizes, indices in range). Fills *why on failure.
  bool IsValid(std::string* why = nullptr) const;

  // Frees the CPU copy of the geometry once a GPU holds it (the browser's
  // renderer does: nothing reads a drawn mesh back). Counts, sub-mesh ranges
  // and bounds stay; the arrays read as empty and IsValid() is false until
  // new data is set, which makes the mesh whole again.
  void ReleaseCpuData();
  bool cpuDataReleased() const { return released_; }
  // Bytes the CPU copy holds now.
  std::size_t cpuBytes() const;

  std::uint32_t version() const { return version_; }
  // A process-unique id; backends key their GPU copies by it.
  std::uint64_t uniqueId() const { return uid_; }

 private:
  void Touch() {
    ++version_;
    released_ = false;
  }
  std::vector<Vector3> vertices_, normals_;
  std::vector<Color> colors_;
  std::vector<Vector2> uv_;
  std::vector<std::uint32_t> indices_;
  std::vector<SubMesh> subMeshes_;
  Bounds bounds_;
  bool released_ = false;
  std::size_t releasedVertices_ = 0, releasedIndices_ = 0;
  std::uint32_t version_ = 1;
  std::uint64_t uid_ = NextUid();
  static std::uint64_t NextUid();
};

}  // namespace cf
