/*
 * Builds low-poly meshes by adding shapes one after another. A generator fills a Part with
 * positions, outward normals, colours, texture coordinates and indices in the shape's own space,
 * then hands it to Emit, which fixes the winding, applies the current matrix and appends to the
 * builder's arrays. Build copies those arrays into a Mesh. The matrix and flatShading are read at
 * the moment a shape is added, so set them before the Add call they are meant for. Disc fills its
 * Mesh directly instead.
 */
#include "engine/render/mesh_builder.h"

#include <cmath>
#include <map>
#include <utility>

#include "engine/core/random.h"

namespace cf {

namespace {

constexpr float kTau = Mathf::PI * 2.0f;

// Normals go through the inverse transpose so non-uniform scale keeps them perpendicular.
Matrix4x4 NormalMatrix(const Matrix4x4& m) {
  Matrix4x4 inv = m.inverse();
  Matrix4x4 t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.at(r, c) = inv.at(c, r);
  return t;
}

// Determinant of the upper-left 3x3 part, which leaves translation out. Its sign tells whether the
// matrix mirrors: a scale of (-1, 1, 1) gives -1, while two negative axes give a positive value.
float Det3(const Matrix4x4& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// Smooth 3D value noise from a seeded lattice, in [-1, 1].
class LatticeNoise {
 public:
  // The table depends on the seed alone, so equal seeds give equal noise.
  explicit LatticeNoise(std::uint64_t seed) {
    Rng rng(seed);
    for (float& v : values_) v = rng.Range(-1.0f, 1.0f);
  }
  float At(Vector3 p) const {
    // floor, not a plain cast, keeps cells even across zero: -0.5 falls in cell -1 with fraction
    // 0.5, where truncation would give cell 0 and fraction -0.5.
    int x0 = static_cast<int>(std::floor(p.x)), y0 = static_cast<int>(std::floor(p.y)),
        z0 = static_cast<int>(std::floor(p.z));
    float fx = Smooth(p.x - x0), fy = Smooth(p.y - y0), fz = Smooth(p.z - z0);
    auto v = [&](int dx, int dy, int dz) { return Value(x0 + dx, y0 + dy, z0 + dz); };
    // Blends the eight cell corners along x, then y, then z. The weights stay within 0 and 1, so
    // the result cannot leave the range of the table values.
    float x00 = Mathf::LerpUnclamped(v(0, 0, 0), v(1, 0, 0), fx);
    float x10 = Mathf::LerpUnclamped(v(0, 1, 0), v(1, 1, 0), fx);
    float x01 = Mathf::LerpUnclamped(v(0, 0, 1), v(1, 0, 1), fx);
    float x11 = Mathf::LerpUnclamped(v(0, 1, 1), v(1, 1, 1), fx);
    return Mathf::LerpUnclamped(Mathf::LerpUnclamped(x00, x10, fy), Mathf::LerpUnclamped(x01, x11, fy), fz);
  }

 private:
  // The slope is zero at t = 0 and t = 1, so neighbouring cells meet without a crease. For
  // example, 0.25 maps to 0.15625 and 0.5 stays 0.5.
  static float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
  float Value(int x, int y, int z) const {
    // The casts to unsigned make negative coordinates and large products wrap, where signed
    // overflow would be undefined. The low eight bits then pick one of the 256 values, so distant
    // lattice points can share a value.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(z) * 83492791u;
    return values_[h & 255u];
  }
  float values_[256];
};

// A unit sphere: since every position has length 1, it also serves as the outward normal at that
// point.
struct IcoMesh {
  std::vector<Vector3> v;
  std::vector<std::uint32_t> idx;
};

// Starts from the 20 faces of an icosahedron and splits each triangle into four per level, giving
// 20 * 4^n triangles and 10 * 4^n + 2 vertices: 12, 42, 162 and so on. Callers clamp the level,
// because level 5 already means 20480 triangles.
IcoMesh MakeIcosphere(int subdivisions) {
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  IcoMesh m;
  m.v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
         {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (Vector3& p : m.v) p = p.normalized();
  m.idx = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4,  11, 10, 2,  10, 7, 6, 7, 1, 8,
           3, 9,  4, 3, 4, 2, 3, 2, 6, 3, 6, 8,  3, 8,  9,  4, 9, 5, 2, 4,  11, 6,  2,  10, 8,  6, 7, 9, 8, 1};
  for (int s = 0; s < subdivisions; ++s) {
    // Remembers the vertex made for each edge in this pass. The two triangles sharing an edge
    // usually name its ends in opposite order, so the key is sorted; without that the midpoint
    // would be created twice and the surface would no longer share vertices.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> mid;
    auto midpoint = [&](std::uint32_t a, std::uint32_t b) {
      auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      // The midpoint of a chord lies inside the sphere, so normalizing pushes it back out to the
      // surface.
      m.v.push_back(((m.v[a] + m.v[b]) * 0.5f).normalized());
      auto id = static_cast<std::uint32_t>(m.v.size() - 1);
      mid.emplace(key, id);
      return id;
    };
    std::vector<std::uint32_t> next;
    next.reserve(m.idx.size() * 4);
    for (std::size_t i = 0; i < m.idx.size(); i += 3) {
      std::uint32_t a = m.idx[i], b = m.idx[i + 1], c = m.idx[i + 2];
      std::uint32_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
      // Three corner triangles and the central one, all wound like the parent.
      std::uint32_t tris[] = {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca};
      next.insert(next.end(), std::begin(tris), std::end(tris));
    }
    m.idx.swap(next);
  }
  return m;
}

// Adds up area-weighted face normals per vertex. A vertex whose sum is zero keeps what n already
// held, so callers fill n first. n must be as long as p, and the indices must be in range because
// they are not checked here.
void RecomputeSmoothNormals(std::vector<Vector3>& n, const std::vector<Vector3>& p,
                            const std::vector<std::uint32_t>& idx) {
  std::vector<Vector3> acc(p.size());
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    Vector3 f = Vector3::Cross(p[idx[i + 1]] - p[idx[i]], p[idx[i + 2]] - p[idx[i]]);
    acc[idx[i]] += f;
    acc[idx[i + 1]] += f;
    acc[idx[i + 2]] += f;
  }
  for (std::size_t i = 0; i < p.size(); ++i) {
    Vector3 v = acc[i].normalized();
    if (v.sqrMagnitude() > 0.0f) n[i] = v;
  }
}

}  // namespace

// One switch for all builders. While it is false, the Add methods here return before generating
// anything and leave the builder as it was.
bool MeshBuilder::geometryWanted_ = true;

// Replaces the current matrix instead of multiplying onto it. Shapes already added keep the
// transform they were emitted with.
MeshBuilder& MeshBuilder::SetMatrix(const Matrix4x4& m) {
  xf_ = m;
  return *this;
}

MeshBuilder& MeshBuilder::SetTransform(Vector3 position, Quaternion rotation, Vector3 scale) {
  return SetMatrix(Matrix4x4::TRS(position, rotation, scale));
}

// The common last step of the generators. The part's position, normal, colour and texture
// coordinate arrays must be equally long, since one index reads them all. forceSmooth keeps the
// part's own vertices and normals even when flatShading is on.
void MeshBuilder::Emit(Part& part, bool forceSmooth) {
  // Orient every triangle along its vertex normals (in the part's own space,
  // where the generators' normals are exact), dropping slivers of no area.
  std::vector<std::uint32_t> idx;
  idx.reserve(part.idx.size());
  for (std::size_t i = 0; i + 2 < part.idx.size(); i += 3) {
    std::uint32_t a = part.idx[i], b = part.idx[i + 1], c = part.idx[i + 2];
    Vector3 f = Vector3::Cross(part.p[b] - part.p[a], part.p[c] - part.p[a]);
    // The limit applies to the squared length of the cross product, which is twice the area, so
    // triangles below an area of about 5e-8 go. This also removes the collapsed triangles at
    // sphere poles. Small shapes scaled up by the matrix are still judged at their unscaled size.
    if (f.sqrMagnitude() < 1e-14f) continue;
    // A negative dot product means the winding faces against the normals. Generators may therefore
    // list triangles in either order, provided their normals point outward.
    if (Vector3::Dot(f, part.n[a] + part.n[b] + part.n[c]) < 0.0f) std::swap(b, c);
    idx.push_back(a);
    idx.push_back(b);
    idx.push_back(c);
  }
  Matrix4x4 nm = NormalMatrix(xf_);
  bool mirrored = Det3(xf_) < 0.0f;
  std::vector<Vector3> wp(part.p.size()), wn(part.n.size());
  for (std::size_t i = 0; i < part.p.size(); ++i) {
    wp[i] = xf_.MultiplyPoint(part.p[i]);
    // The inverse transpose changes lengths under scaling, hence the renormalizing.
    wn[i] = nm.MultiplyVector(part.n[i]).normalized();
  }
  // A mirroring matrix turns every face inside out relative to its transformed normals, so the
  // winding chosen above has to be reversed once more.
  if (mirrored)
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) std::swap(idx[i + 1], idx[i + 2]);

  if (flatShading && !forceSmooth) {
    // Gives each triangle three vertices of its own, because a shared vertex can hold only one
    // normal. An icosahedron thus grows from 12 vertices to 60. The face normal comes from the
    // transformed points after the mirror swap, so it agrees with the final winding.
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
      Vector3 f = Vector3::Cross(wp[idx[i + 1]] - wp[idx[i]], wp[idx[i + 2]] - wp[idx[i]]).normalized();
      for (int k = 0; k < 3; ++k) {
        std::uint32_t s = idx[i + static_cast<std::size_t>(k)];
        positions_.push_back(wp[s]);
        normals_.push_back(f);
        colors_.push_back(part.c[s]);
        uvs_.push_back(part.uv[s]);
        indices_.push_back(static_cast<std::uint32_t>(positions_.size() - 1));
      }
    }
    return;
  }
  // Part indices count from 0, so they are shifted by the number of vertices already present. This
  // must be read before the inserts below.
  auto base = static_cast<std::uint32_t>(positions_.size());
  positions_.insert(positions_.end(), wp.begin(), wp.end());
  normals_.insert(normals_.end(), wn.begin(), wn.end());
  colors_.insert(colors_.end(), part.c.begin(), part.c.end());
  uvs_.insert(uvs_.end(), part.uv.begin(), part.uv.end());
  for (std::uint32_t i : idx) indices_.push_back(base + i);
}

MeshBuilder& MeshBuilder::AddBox(Vector3 size, Color color) {
  if (!geometryWanted_) return *this;
  Part part;
  Vector3 h = size * 0.5f;
  const Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
  for (int a = 0; a < 3; ++a)
    for (float sgn : {1.0f, -1.0f}) {
      Vector3 n = axes[a] * sgn;
      // The next two axes in cyclic order span the face. Both signs use the same corner order,
      // which suits only the positive side; Emit flips the triangles of the negative one.
      Vector3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      Vector3 c = Vector3::Scale(n, h);
      Vector3 du = Vector3::Scale(u, h), dv = Vector3::Scale(v, h);
      std::uint32_t i0 = part.Add(c - du - dv, n, color, {0, 0});
      std::uint32_t i1 = part.Add(c + du - dv, n, color, {1, 0});
      std::uint32_t i2 = part.Add(c + du + dv, n, color, {1, 1});
      std::uint32_t i3 = part.Add(c - du + dv, n, color, {0, 1});
      part.Tri(i0, i1, i2);
      part.Tri(i0, i2, i3);
    }
  Emit(part, true);  // flat already: each face has its own vertices
  return *this;
}

MeshBuilder& MeshBuilder::AddSphere(float radius, int segments, int rings, Color color) {
  if (!geometryWanted_) return *this;
  // Fewer than 3 segments or 2 rings would enclose no volume.
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  Part part;
  for (int r = 0; r <= rings; ++r) {
    float lat = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the top
    // The inclusive bound repeats the first column at the end, so the texture seam has both u = 0
    // and u = 1. With 8 segments a row holds 9 vertices, which is why the index formula below uses
    // segments + 1.
    for (int s = 0; s <= segments; ++s) {
      float lon = kTau * static_cast<float>(s) / static_cast<float>(segments);
      Vector3 n{std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)};
      part.Add(n * radius, n, color,
               {static_cast<float>(s) / static_cast<float>(segments), 1.0f - static_cast<float>(r) / rings});
    }
  }
  auto at = [&](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // In the first and last rows one triangle of each quad collapses at the pole, and Emit drops
      // it.
      part.Tri(at(r, s), at(r + 1, s), at(r + 1, s + 1));
      part.Tri(at(r, s), at(r + 1, s + 1), at(r, s + 1));
    }
  Emit(part);
  return *this;
}

MeshBuilder& MeshBuilder::AddIcosphere(float radius, int subdivisions, Color color) {
  if (!geometryWanted_) return *this;
  IcoMesh ico = MakeIcosphere(Mathf::Clamp(subdivisions, 0, 5));
  Part part;
  for (const Vector3& v : ico.v)
    part.Add(v * radius, v, color, {0.5f + std::atan2(v.z, v.x) / kTau, 0.5f + std::asin(v.y) / Mathf::PI});
  part.idx = std::move(ico.idx);
  Emit(part);
  return *this;
}

MeshBuilder& MeshBuilder::AddCylinder(float radius, float height, int segments, Color color, bool caps) {
  if (!geometryWanted_) return *this;
  return AddFrustum(radius, radius, height, segments, color, caps);
}

// r0 is the bottom radius and r1 the top one, with the shape centred on y = 0. Equal radii give a
// cylinder.
MeshBuilder& MeshBuilder::AddFrustum(float r0, float r1, float height, int segments, Color color, bool caps) {
  if (!geometryWanted_) return *this;
  segments = std::max(segments, 3);
  Part part;
  float y0 = -height * 0.5f, y1 = height * 0.5f;
  // Side normals lean by the slope so smooth shading follows the cone.
  float slope = height > 0 ? (r0 - r1) / height : 0.0f;
  for (int s = 0; s <= segments; ++s) {
    float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
    Vector3 dir{std::cos(a), 0, std::sin(a)};
    // With r0 = 1, r1 = 0 and height 2 the slope is 0.5, so the normal is about 0.894 outward and
    // 0.447 up. A height of zero or less uses slope 0, which avoids the division.
    Vector3 n = Vector3{dir.x, slope, dir.z}.normalized();
    float u = static_cast<float>(s) / static_cast<float>(segments);
    part.Add(dir * r0 + Vector3{0, y0, 0}, n, color, {u, 0});
    part.Add(dir * r1 + Vector3{0, y1, 0}, n, color, {u, 1});
  }
  for (int s = 0; s < segments; ++s) {
    // Vertices were added in bottom and top pairs, so column s starts at 2 * s and its right-hand
    // neighbour two further on.
    auto b0 = static_cast<std::uint32_t>(s * 2), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    part.Tri(b0, t0, t1);
    part.Tri(b0, t1, b1);
  }
  // Caps get their own vertices because their normals point straight up or down; sharing the
  // side's rim would round off the edge.
  if (caps) {
    for (int cap = 0; cap < 2; ++cap) {
      float r = cap == 0 ? r0 : r1;
      // The pointed end of a cone has no area to close.
      if (r <= 0.0f) continue;
      float y = cap == 0 ? y0 : y1;
      Vector3 n = cap == 0 ? Vector3::down() : Vector3::up();
      std::uint32_t centre = part.Add({0, y, 0}, n, color, {0.5f, 0.5f});
      // Index of the cap's first rim vertex, which depends on what was added before it. The rim
      // loop sets it at s = 0.
      std::uint32_t first = 0;
      for (int s = 0; s <= segments; ++s) {
        float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
        std::uint32_t i = part.Add({std::cos(a) * r, y, std::sin(a) * r}, n, color,
                                   {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
        if (s == 0) first = i;
      }
      for (int s = 0; s < segments; ++s)
        part.Tri(centre, first + static_cast<std::uint32_t>(s), first + static_cast<std::uint32_t>(s) + 1);
    }
  }
  Emit(part);
  return *this;
}

MeshBuilder& MeshBuilder::AddCapsule(float radius, float height, int segments, int capRings, Color color) {
  if (!geometryWanted_) return *this;
  segments = std::max(segments, 3);
  capRings = std::max(capRings, 1);
  // Half the length of the straight part. Height 2 with radius 0.5 gives 0.5; a height below twice
  // the radius gives 0, leaving a plain sphere taller than the height asked for.
  float half = std::max(height * 0.5f - radius, 0.0f);
  Part part;
  // A sphere split at the equator, its halves pushed apart by the straight part.
  int rings = capRings * 2 + 1;
  for (int r = 0; r <= rings; ++r) {
    bool upper = r <= capRings;
    // The equator appears twice, once per half. With capRings = 2 the rows r = 0 to 5 use k = 0,
    // 1, 2, 2, 3, 4, and the band between the two equal rows forms the straight wall. If half is 0
    // that band has no area and Emit drops it.
    int k = upper ? r : r - 1;
    float lat = Mathf::PI * static_cast<float>(k) / static_cast<float>(capRings * 2);
    float yOff = upper ? half : -half;
    for (int s = 0; s <= segments; ++s) {
      float lon = kTau * static_cast<float>(s) / static_cast<float>(segments);
      Vector3 n{std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)};
      Vector3 p = n * radius + Vector3{0, yOff, 0};
      part.Add(p, n, color, {static_cast<float>(s) / segments, 0.5f + p.y / std::max(height, 1e-4f)});
    }
  }
  auto at = [&](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      part.Tri(at(r, s), at(r + 1, s), at(r + 1, s + 1));
      part.Tri(at(r, s), at(r + 1, s + 1), at(r, s + 1));
    }
  Emit(part);
  return *this;
}

MeshBuilder& MeshBuilder::AddPlane(Vector2 size, int cellsX, int cellsZ, Color color) {
  if (!geometryWanted_) return *this;
  return AddGrid(
      size, cellsX, cellsZ, [](float, float) { return 0.0f; }, [color](Vector3) { return color; });
}

// Samples the height callback at the grid points in the shape's own coordinates, before the matrix
// applies, then passes the finished point to the colour callback. Empty callbacks mean height 0
// and white. size.y is the extent along z.
MeshBuilder& MeshBuilder::AddGrid(Vector2 size, int cellsX, int cellsZ,
                                  const std::function<float(float, float)>& height,
                                  const std::function<Color(Vector3)>& color) {
  if (!geometryWanted_) return *this;
  cellsX = std::max(cellsX, 1);
  cellsZ = std::max(cellsZ, 1);
  Part part;
  for (int z = 0; z <= cellsZ; ++z)
    for (int x = 0; x <= cellsX; ++x) {
      float u = static_cast<float>(x) / cellsX, v = static_cast<float>(z) / cellsZ;
      float px = (u - 0.5f) * size.x, pz = (v - 0.5f) * size.y;
      Vector3 p{px, height ? height(px, pz) : 0.0f, pz};
      part.Add(p, Vector3::up(), color ? color(p) : Color::white(), {u, v});
    }
  auto at = [&](int x, int z) { return static_cast<std::uint32_t>(z * (cellsX + 1) + x); };
  for (int z = 0; z < cellsZ; ++z)
    for (int x = 0; x < cellsX; ++x) {
      part.Tri(at(x, z), at(x, z + 1), at(x + 1, z + 1));
      part.Tri(at(x, z), at(x + 1, z + 1), at(x + 1, z));
    }
  // Orientation follows "up"; the shading then follows the relief.
  std::vector<std::uint32_t> oriented;
  // If one component of size is negative, the triangles come out facing down. They are turned
  // before the normals are summed, since the sums follow the winding.
  for (std::size_t i = 0; i + 2 < part.idx.size(); i += 3) {
    std::uint32_t a = part.idx[i], b = part.idx[i + 1], c = part.idx[i + 2];
    if (Vector3::Cross(part.p[b] - part.p[a], part.p[c] - part.p[a]).y < 0) std::swap(b, c);
    oriented.insert(oriented.end(), {a, b, c});
  }
  part.idx = std::move(oriented);
  // Replaces the placeholder up normals with those of the relief; a vertex without a usable sum
  // keeps up.
  RecomputeSmoothNormals(part.n, part.p, part.idx);
  Emit(part);
  return *this;
}

// Pushes the points of an icosphere in and out by noise, scales them to the radii and colours them
// by height. The sphere direction d is passed as the normal, so smooth shading ignores the bumps,
// while flat shading uses the real faces.
MeshBuilder& MeshBuilder::AddBlob(const BlobShape& shape) {
  if (!geometryWanted_) return *this;
  IcoMesh ico = MakeIcosphere(Mathf::Clamp(shape.subdivisions, 0, 5));
  LatticeNoise noise(shape.seed);
  Part part;
  // Height below which the shape is squashed. With radii.y = 1, flattenBottom 0.25 gives -0.5, and
  // a point at -0.9 then moves to -0.54. A value of 0 puts the limit at the unbumped lowest point,
  // and 1 puts it at the top.
  float minY = -shape.radii.y * (1.0f - 2.0f * Mathf::Clamp01(shape.flattenBottom));
  for (const Vector3& d : ico.v) {
    // The frequency scales the direction before sampling, so a higher one crosses more lattice
    // cells and gives smaller bumps. A bumpiness of 0.2 keeps the factor between 0.8 and 1.2.
    float bump = 1.0f + shape.bumpiness * noise.At(d * static_cast<float>(std::max(shape.bumpFrequency, 1)) +
                                                   Vector3{17.3f, 5.1f, 9.7f});
    Vector3 p = Vector3::Scale(d, shape.radii) * bump;
    if (p.y < minY) p.y = minY + (p.y - minY) * 0.1f;  // squash the underside nearly flat
    // Taken from the direction, not the displaced point, so bumps and flattening do not shift the
    // gradient. It runs from 0 at the bottom to 1 at the top.
    float h = shape.radii.y > 0 ? (d.y + 1.0f) * 0.5f : 0.5f;
    float t = Mathf::InverseLerp(shape.gradientLow, shape.gradientHigh, h);
    part.Add(p, d, Color::Lerp(shape.bottom, shape.top, t), {0.5f + std::atan2(d.z, d.x) / kTau, h});
  }
  part.idx = std::move(ico.idx);
  Emit(part);
  return *this;
}

MeshBuilder& MeshBuilder::AddMesh(const Mesh& mesh, Color tint) {
  if (!geometryWanted_) return *this;
  // An inconsistent mesh, or one whose CPU copy was released, adds nothing and raises no error.
  // After this check each attribute array is either empty or full length, and the indices can be
  // used unchecked.
  if (!mesh.IsValid()) return *this;
  Part part;
  part.p = mesh.vertices();
  std::size_t n = part.p.size();
  if (mesh.normals().size() == n) {
    part.n = mesh.normals();
  } else {
    // Zero normals are the starting fill; vertices without a usable face sum keep them.
    part.n.assign(n, Vector3{});
    RecomputeSmoothNormals(part.n, part.p, mesh.triangles());
  }
  part.c.resize(n, tint);
  if (mesh.colors().size() == n)
    for (std::size_t i = 0; i < n; ++i) part.c[i] = mesh.colors()[i] * tint;
  // Missing texture coordinates become zeros so that the array still matches the vertex count Emit
  // relies on.
  part.uv = mesh.uv().size() == n ? mesh.uv() : std::vector<Vector2>(n);
  part.idx = mesh.triangles();
  // Normals that agree with the winding leave every triangle as it is.
  Emit(part);
  return *this;
}

// Copies the arrays, so the builder can go on adding shapes and build again without touching
// meshes it already returned.
std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
  auto m = std::make_shared<Mesh>(std::move(name));
  m->SetVertices(positions_);
  m->SetNormals(normals_);
  m->SetColors(colors_);
  m->SetUVs(uvs_);
  m->SetTriangles(indices_);
  return m;
}

// Also resets the matrix, but leaves flatShading as it was set.
void MeshBuilder::Clear() {
  positions_.clear();
  normals_.clear();
  colors_.clear();
  uvs_.clear();
  indices_.clear();
  xf_ = Matrix4x4::identity();
}

std::shared_ptr<Mesh> MeshBuilder::Box(Vector3 size, Color color) {
  return MeshBuilder().AddBox(size, color).Build("Box");
}
std::shared_ptr<Mesh> MeshBuilder::Sphere(float radius, int segments, int rings, Color color) {
  MeshBuilder b;
  // Must be set before the Add call, because Emit decides there whether vertices are shared.
  b.flatShading = false;
  return b.AddSphere(radius, segments, rings, color).Build("Sphere");
}
std::shared_ptr<Mesh> MeshBuilder::Icosphere(float radius, int subdivisions, Color color) {
  return MeshBuilder().AddIcosphere(radius, subdivisions, color).Build("Icosphere");
}
std::shared_ptr<Mesh> MeshBuilder::Cylinder(float radius, float height, int segments, Color color) {
  return MeshBuilder().AddCylinder(radius, height, segments, color).Build("Cylinder");
}
std::shared_ptr<Mesh> MeshBuilder::Cone(float radius, float height, int segments, Color color) {
  return MeshBuilder().AddCone(radius, height, segments, color).Build("Cone");
}
std::shared_ptr<Mesh> MeshBuilder::Capsule(float radius, float height, int segments, int capRings, Color color) {
  MeshBuilder b;
  b.flatShading = false;
  return b.AddCapsule(radius, height, segments, capRings, color).Build("Capsule");
}
std::shared_ptr<Mesh> MeshBuilder::Plane(Vector2 size, int cellsX, int cellsZ, Color color) {
  return MeshBuilder().AddPlane(size, cellsX, cellsZ, color).Build("Plane");
}
std::shared_ptr<Mesh> MeshBuilder::Blob(const BlobShape& shape) { return MeshBuilder().AddBlob(shape).Build("Blob"); }

// A flat fan around one centre vertex, made without a builder, so it ignores geometryWanted_ and
// flatShading.
std::shared_ptr<Mesh> MeshBuilder::Disc(float radius, int segments, Color color, bool softEdge) {
  segments = std::max(segments, 3);
  std::vector<Vector3> p{{0, 0, 0}};
  std::vector<Color> c{color};
  std::vector<Vector2> uv{{0.5f, 0.5f}};
  // Only the rim loses its alpha. Interpolation from the centre to the rim then produces the fade,
  // with no extra rings.
  Color rim = softEdge ? Color{color.r, color.g, color.b, 0.0f} : color;
  for (int s = 0; s < segments; ++s) {
    float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
    p.push_back({std::cos(a) * radius, 0, std::sin(a) * radius});
    c.push_back(rim);
    uv.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  std::vector<std::uint32_t> idx;
  for (int s = 0; s < segments; ++s) {
    // Rim vertices start at 1, after the centre, and the modulo closes the circle: with 8 segments
    // the last triangle joins 8 back to 1.
    auto a = static_cast<std::uint32_t>(1 + s), b = static_cast<std::uint32_t>(1 + (s + 1) % segments);
    // Facing up: Cross(b - a, c - a) must point along +y.
    idx.insert(idx.end(), {0u, b, a});
  }
  auto m = std::make_shared<Mesh>("Disc");
  m->SetVertices(std::move(p));
  // One normal for the centre plus one per rim vertex.
  m->SetNormals(std::vector<Vector3>(static_cast<std::size_t>(segments) + 1, Vector3::up()));
  m->SetColors(std::move(c));
  m->SetUVs(std::move(uv));
  m->SetTriangles(std::move(idx));
  return m;
}

}  // namespace cf
