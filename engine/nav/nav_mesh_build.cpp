// Building a NavMeshData: weld points, triangulate each walkable polygon,
// improve the triangles with Delaunay flips, merge them into convex polygons,
// link neighbours (shared edges and edges that overlap along a line), and
// index the polygons in a grid.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_triangulation.h"

namespace cf {

using navgeom::Point2;
using navgeom::Ring;
using navgeom::Triangle;

// The corners run counter-clockwise seen with x to the right and z up, the winding under which
// Cross2 is positive and AddPoly's edge normals point inward.
std::vector<Vector3> NavMeshBuildPolygon::Rectangle(float minX, float minZ, float maxX, float maxZ, float y) {
  return {{minX, y, minZ}, {maxX, y, minZ}, {maxX, y, maxZ}, {minX, y, maxZ}};
}

std::vector<Vector3> NavMeshBuildPolygon::Circle(float x, float z, float radius, int sides, float y) {
  // Fewer than three sides enclose nothing, and two would make the cosine below zero and the
  // radius infinite. At three sides the cosine is 0.5, so the corners sit at twice the asked
  // radius.
  sides = std::max(3, sides);
  // Corners sit on the circumscribed circle so the edges clear the true circle.
  float r = radius / std::cos(Mathf::PI / static_cast<float>(sides));
  std::vector<Vector3> out;
  for (int i = 0; i < sides; ++i) {
    float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(sides);
    out.push_back({x + r * std::cos(a), y, z + r * std::sin(a)});
  }
  return out;
}

namespace {

// The key is directed: a fills the high half and b the low, so (1, 2) gives 0x100000002 and (2, 1)
// gives 0x200000001. Neighbours are found by looking up the reversed key.
std::uint64_t EdgeKey(int a, int b) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// Joins points closer than the weld distance into one vertex.
class Welder {
 public:
  // The floor keeps the inverse finite. With a weld distance of 0, points at the same place still
  // join.
  explicit Welder(float dist) : dist_(std::max(dist, 1e-6f)), inv_(1.0f / std::max(dist, 1e-6f)) {}

  // Returns the index of a vertex within the weld distance, or adds one. Cells are as wide as that
  // distance, so a match lies at most one cell away on each axis, hence the 27 lookups. With a
  // distance of 0.1, x = 0.09 and x = 0.11 fall in cells 0 and 1 and still join. The first match
  // found wins, not the nearest, and the vertex keeps the place of the point that created it.
  int Add(Vector3 p) {
    long long cx = Cell(p.x), cy = Cell(p.y), cz = Cell(p.z);
    float d2 = dist_ * dist_;
    for (long long x = cx - 1; x <= cx + 1; ++x)
      for (long long y = cy - 1; y <= cy + 1; ++y)
        for (long long z = cz - 1; z <= cz + 1; ++z) {
          auto it = cells_.find(Key(x, y, z));
          if (it == cells_.end()) continue;
          for (int i : it->second)
            if (Vector3::SqrDistance(verts[static_cast<std::size_t>(i)], p) <= d2) return i;
        }
    int id = static_cast<int>(verts.size());
    verts.push_back(p);
    cells_[Key(cx, cy, cz)].push_back(id);
    return id;
  }

  std::vector<Vector3> verts;

 private:
  // Floor keeps the cells equally wide across zero; a plain cast would put both -0.5 and 0.5 into
  // cell 0.
  long long Cell(float v) const { return static_cast<long long>(std::floor(v * inv_)); }
  static std::uint64_t Key(long long x, long long y, long long z) {
    // Each axis keeps 21 bits, so cells 2097152 apart on an axis share a key. Add measures the
    // real distance before joining, so such a clash costs time but joins nothing wrongly.
    auto u = [](long long v) { return static_cast<std::uint64_t>(v) & 0x1fffffULL; };
    return u(x) | (u(y) << 21) | (u(z) << 42);
  }
  float dist_, inv_;
  std::unordered_map<std::uint64_t, std::vector<int>> cells_;
};

struct Plane {
  double a = 0, b = 0, c = 0;  // y = a x + b z + c
  bool ok = false;
};

// Sums the normal over all edges (Newell's method), so corners in a straight line do no harm, and
// puts the plane through the mean of the corners. Winding does not matter, as the sign cancels in
// the divisions. Corners (0,0,0), (1,1,0), (0,0,1) give the normal (1,-1,0), so a = 1, b = 0, c =
// 0: the slope y = x.
Plane PlaneOf(const std::vector<int>& vs, const std::vector<Vector3>& verts) {
  double nx = 0, ny = 0, nz = 0, cx = 0, cy = 0, cz = 0;
  std::size_t n = vs.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3& p = verts[static_cast<std::size_t>(vs[i])];
    const Vector3& q = verts[static_cast<std::size_t>(vs[(i + 1) % n])];
    nx += (static_cast<double>(p.y) - q.y) * (static_cast<double>(p.z) + q.z);
    ny += (static_cast<double>(p.z) - q.z) * (static_cast<double>(p.x) + q.x);
    nz += (static_cast<double>(p.x) - q.x) * (static_cast<double>(p.y) + q.y);
    cx += p.x;
    cy += p.y;
    cz += p.z;
  }
  Plane pl;
  // ny is twice the area seen from above. Near zero the polygon is vertical or collapsed and has
  // no height per (x, z), so ok stays false.
  if (std::fabs(ny) < 1e-12) return pl;
  cx /= static_cast<double>(n);
  cy /= static_cast<double>(n);
  cz /= static_cast<double>(n);
  pl.a = -nx / ny;
  pl.b = -nz / ny;
  pl.c = cy - pl.a * cx - pl.b * cz;
  pl.ok = true;
  return pl;
}

// Twice the signed area of a, b, c in the ground plane: positive for a left turn, zero on a
// straight line. (0,0), (1,0), (1,1) gives 1. Doubles limit the cancellation in the differences.
double Cross2(const Vector3& a, const Vector3& b, const Vector3& c) {
  return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.z) - a.z) -
         (static_cast<double>(b.z) - a.z) * (static_cast<double>(c.x) - a.x);
}

struct BuildPoly {
  std::vector<int> v;
  int area = 0;
  // Goes up each time this polygon absorbs another, which marks the queued candidates built on its
  // old shape as stale.
  int version = 0;
  // Cleared when another polygon absorbs this one. The slot stays in the list so that the indices
  // held by owner_ and by queued candidates keep their meaning.
  bool alive = true;
};

class Merger {
 public:
  Merger(std::vector<BuildPoly>& polys, const std::vector<Vector3>& verts, int maxVerts, float planeTol)
      : polys_(polys), verts_(verts), maxVerts_(maxVerts), planeTol_(planeTol) {}

  // Greedy merging. All edges must be registered before the first candidates are pushed, since a
  // candidate needs the owner of the opposite edge. A pair that fails is dropped and comes back
  // only when one of the two changes shape. Each merge retires one polygon, so the loop ends.
  void Run() {
    for (int p = 0; p < static_cast<int>(polys_.size()); ++p) AddEdges(p);
    for (int p = 0; p < static_cast<int>(polys_.size()); ++p) PushCandidates(p);
    while (!queue_.empty()) {
      Candidate c = queue_.top();
      queue_.pop();
      BuildPoly &A = polys_[static_cast<std::size_t>(c.a)], &B = polys_[static_cast<std::size_t>(c.b)];
      // The queue cannot remove entries from its middle, so outdated ones are dropped here as they
      // surface.
      if (!A.alive || !B.alive || A.version != c.va || B.version != c.vb) continue;
      std::vector<int> merged;
      if (!TryMerge(A, B, c.u, c.v, merged)) continue;
      // Both removals must come before A.v is replaced, because RemoveEdges walks the corners the
      // polygon has now. The shared edge disappears this way, and AddEdges then puts B's outer
      // edges under A's index.
      RemoveEdges(c.a);
      RemoveEdges(c.b);
      A.v = std::move(merged);
      ++A.version;
      B.alive = false;
      AddEdges(c.a);
      PushCandidates(c.a);
    }
  }

  // Polygon owning directed edge a->b, or -1; edges claimed twice own nothing.
  int Owner(int a, int b) const {
    auto it = owner_.find(EdgeKey(a, b));
    return it == owner_.end() ? -1 : it->second;
  }

 private:
  struct Candidate {
    double len2;
    int a, b, va, vb, u, v;
    // The tied fields are swapped between the two sides because the queue pops its greatest
    // element: of two candidates with len2 = 4, one with a = 1 comes out before one with a = 3.
    bool operator<(const Candidate& o) const {
      // Longest shared edge first; ties by polygon order so builds repeat exactly.
      return std::tie(len2, o.a, o.b, o.u, o.v) < std::tie(o.len2, a, b, u, v);
    }
  };

  void AddEdges(int p) {
    const auto& v = polys_[static_cast<std::size_t>(p)].v;
    for (std::size_t i = 0; i < v.size(); ++i) {
      auto key = EdgeKey(v[i], v[(i + 1) % v.size()]);
      auto [it, fresh] = owner_.emplace(key, p);
      if (!fresh && it->second != p) {
        it->second = -1;  // two polygons claim one edge: overlapping input
        contested_.insert(key);
      }
    }
  }
  void RemoveEdges(int p) {
    const auto& v = polys_[static_cast<std::size_t>(p)].v;
    for (std::size_t i = 0; i < v.size(); ++i) {
      auto key = EdgeKey(v[i], v[(i + 1) % v.size()]);
      // A contested edge keeps its -1 entry for good. If it were erased, one of the overlapping
      // polygons could claim it again after a merge and be joined across it.
      if (contested_.count(key)) continue;
      auto it = owner_.find(key);
      if (it != owner_.end() && it->second == p) owner_.erase(it);
    }
  }
  void PushCandidates(int p) {
    const BuildPoly& P = polys_[static_cast<std::size_t>(p)];
    for (std::size_t i = 0; i < P.v.size(); ++i) {
      int u = P.v[i], w = P.v[(i + 1) % P.v.size()];
      // Polygons wound the same way walk their common edge in opposite directions, so the
      // neighbour across u->w owns w->u. Areas must match because a merged polygon carries just
      // one.
      int q = Owner(w, u);
      if (q < 0 || q == p || polys_[static_cast<std::size_t>(q)].area != P.area) continue;
      const Vector3 &a = verts_[static_cast<std::size_t>(u)], &b = verts_[static_cast<std::size_t>(w)];
      double dx = static_cast<double>(a.x) - b.x, dz = static_cast<double>(a.z) - b.z;
      queue_.push(Candidate{dx * dx + dz * dz, p, q, P.version, polys_[static_cast<std::size_t>(q)].version, u, w});
    }
  }

  // Tests whether A and B can become one convex, flat polygon across A's edge u->v, building the
  // corner list in out. The list is meaningful only when the result is true, as a later test may
  // fail after it is filled.
  bool TryMerge(const BuildPoly& A, const BuildPoly& B, int u, int v, std::vector<int>& out) const {
    int na = static_cast<int>(A.v.size()), nb = static_cast<int>(B.v.size());
    // The two shared corners are counted in both polygons: two triangles make 3 + 3 - 2 = 4
    // corners.
    if (na + nb - 2 > maxVerts_) return false;
    int ia = -1, ib = -1;
    for (int i = 0; i < na; ++i)
      if (A.v[static_cast<std::size_t>(i)] == u && A.v[static_cast<std::size_t>((i + 1) % na)] == v) ia = i;
    for (int i = 0; i < nb; ++i)
      if (B.v[static_cast<std::size_t>(i)] == v && B.v[static_cast<std::size_t>((i + 1) % nb)] == u) ib = i;
    if (ia < 0 || ib < 0) return false;
    // A from v round to u, then B's corners strictly between u and v.
    out.clear();
    // Example: A = [0,1,2] and B = [2,1,3] share u = 1, v = 2, so ia = 1 and ib = 0. A yields 2,
    // 0, 1, B adds 3, and [2,0,1,3] keeps the winding.
    for (int k = 1; k <= na; ++k) out.push_back(A.v[static_cast<std::size_t>((ia + k) % na)]);
    for (int k = 2; k < nb; ++k) out.push_back(B.v[static_cast<std::size_t>((ib + k) % nb)]);
    int n = static_cast<int>(out.size());
    // Polygons that also touch elsewhere would repeat a corner.
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (out[static_cast<std::size_t>(i)] == out[static_cast<std::size_t>(j)]) return false;
    // Only the corners at u and v change their angle; both must stay convex.
    for (int i = 0; i < n; ++i) {
      int c = out[static_cast<std::size_t>(i)];
      if (c != u && c != v) continue;
      const Vector3& p0 = verts_[static_cast<std::size_t>(out[static_cast<std::size_t>((i + n - 1) % n)])];
      const Vector3& p1 = verts_[static_cast<std::size_t>(c)];
      const Vector3& p2 = verts_[static_cast<std::size_t>(out[static_cast<std::size_t>((i + 1) % n)])];
      double len = std::hypot(static_cast<double>(p1.x) - p0.x, static_cast<double>(p1.z) - p0.z) *
                   std::hypot(static_cast<double>(p2.x) - p1.x, static_cast<double>(p2.z) - p1.z);
      // Dividing the cross product by len would give the sine of the turn, so the tolerance does
      // not depend on the polygon's size. Straight corners pass; only a real right turn rejects
      // the merge.
      if (Cross2(p0, p1, p2) < -1e-9 * len) return false;
    }
    // Merged polygons keep a single plane, so heights stay exact.
    Plane pl = PlaneOf(A.v, verts_);
    if (!pl.ok) return false;
    for (int i : B.v) {
      const Vector3& p = verts_[static_cast<std::size_t>(i)];
      // The distance is measured vertically, from B's corners to A's plane.
      if (std::fabs(pl.a * p.x + pl.b * p.z + pl.c - p.y) > planeTol_) return false;
    }
    return true;
  }

  std::vector<BuildPoly>& polys_;
  const std::vector<Vector3>& verts_;
  int maxVerts_;
  float planeTol_;
  // Directed edge to the index of the polygon that has it, or -1 once two different polygons have
  // claimed it.
  std::unordered_map<std::uint64_t, int> owner_;
  std::unordered_set<std::uint64_t> contested_;
  std::priority_queue<Candidate> queue_;
};

// An outline's finite points in the ground plane, each welded to its vertex.
Ring ToRing(const std::vector<Vector3>& pts, Welder& weld) {
  Ring r;
  r.reserve(pts.size());
  for (const Vector3& p : pts) {
    // Points that are not finite are dropped before welding, since turning them into a cell number
    // would be undefined. The ring closes over the gap and may end up shorter than the outline,
    // even empty.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    r.push_back(Point2{p.x, p.z, weld.Add(p)});
  }
  return r;
}

// Welding may move points onto each other; use the welded places.
void SnapToWelded(Ring& r, const Welder& weld) {
  for (Point2& p : r) {
    // A point may have joined a vertex up to the weld distance away. Triangulating from the
    // vertex's own place keeps the triangles consistent with the positions that end up in the
    // mesh.
    const Vector3& v = weld.verts[static_cast<std::size_t>(p.index)];
    p.x = v.x;
    p.z = v.z;
  }
}

// Directed edges by the live polygon that owns them; an edge claimed twice is contested.
struct EdgeOwners {
  std::unordered_map<std::uint64_t, int> owner;
  std::unordered_set<std::uint64_t> contested;
};

// The mesh's box, grown corner by corner.
struct Extent {
  // The box starts inside out so that the first corner sets both ends. Without polygons it stays
  // that way, which is why SetBounds checks for an empty mesh first.
  float minX = INFINITY, minY = INFINITY, minZ = INFINITY, maxX = -INFINITY, maxY = -INFINITY, maxZ = -INFINITY;
};

}  // namespace

class NavMeshDataBuilder {
 public:
  static void Build(NavMeshData& m, const std::vector<NavMeshBuildPolygon>& input, const NavMeshBuildSettings& s);

 private:
  static std::vector<BuildPoly> Triangulate(NavMeshData& m, const std::vector<NavMeshBuildPolygon>& input,
                                            Welder& weld);
  static std::vector<const BuildPoly*> LivePolys(const std::vector<BuildPoly>& polys);
  static std::vector<int> KeepUsedVerts(NavMeshData& m, const std::vector<const BuildPoly*>& live,
                                        const std::vector<Vector3>& verts);
  static EdgeOwners OwnEdges(const std::vector<const BuildPoly*>& live);
  static void AddPoly(NavMeshData& m, const BuildPoly& bp, const std::vector<Vector3>& verts,
                      const std::vector<int>& remap, Extent& extent);
  static void LinkSharedEdges(int pi, const BuildPoly& bp, const std::vector<Vector3>& verts, const EdgeOwners& owners,
                              std::vector<NavMeshData::Link>& links, std::vector<bool>& open);
  static void SetBounds(NavMeshData& m, const Extent& extent, bool noInput);
  static void StoreLinks(NavMeshData& m, std::vector<std::vector<NavMeshData::Link>>& links);
  static void LinkOverlaps(NavMeshData& m, std::vector<std::vector<NavMeshData::Link>>& links,
                           const std::vector<std::vector<bool>>& open, float tol);
  static void BuildGrid(NavMeshData& m);
};

// Hands back a mesh even when no polygon could be built; problems with the input show up as
// warnings, which stay in the mesh and are also logged.
std::shared_ptr<NavMeshData> NavMeshData::Build(const std::vector<NavMeshBuildPolygon>& polygons,
                                                const NavMeshBuildSettings& settings) {
  auto mesh = std::make_shared<NavMeshData>();
  NavMeshDataBuilder::Build(*mesh, polygons, settings);
  for (const std::string& w : mesh->warnings_) Debug::LogWarning("NavMesh: " + w);
  return mesh;
}

// The order matters: polygons are numbered by their place in live, and links use those numbers.
// LinkOverlaps asks the mesh for heights, so every polygon must be added before it runs.
// StoreLinks packs the lists once they are complete, and BuildGrid needs the bounds.
void NavMeshDataBuilder::Build(NavMeshData& m, const std::vector<NavMeshBuildPolygon>& input,
                               const NavMeshBuildSettings& s) {
  const int maxVerts = std::clamp(s.maxVertsPerPoly, 3, 12);
  Welder weld(s.weldDistance);
  std::vector<BuildPoly> polys = Triangulate(m, input, weld);

  const std::vector<Vector3>& verts = weld.verts;
  Merger merger(polys, verts, s.mergePolygons ? maxVerts : 3, std::max(1e-3f, s.weldDistance));
  if (s.mergePolygons) merger.Run();

  // live points into polys, so polys must not grow or move from here on.
  const std::vector<const BuildPoly*> live = LivePolys(polys);
  const std::vector<int> remap = KeepUsedVerts(m, live, verts);
  const EdgeOwners owners = OwnEdges(live);

  const float tol = std::max(1e-3f, s.weldDistance);
  std::vector<std::vector<NavMeshData::Link>> links(live.size());
  std::vector<std::vector<bool>> open(live.size());
  Extent extent;
  for (int pi = 0; pi < static_cast<int>(live.size()); ++pi) {
    const BuildPoly& bp = *live[static_cast<std::size_t>(pi)];
    AddPoly(m, bp, verts, remap, extent);
    LinkSharedEdges(pi, bp, verts, owners, links[static_cast<std::size_t>(pi)], open[static_cast<std::size_t>(pi)]);
  }
  SetBounds(m, extent, input.empty());

  LinkOverlaps(m, links, open, tol);
  StoreLinks(m, links);
  BuildGrid(m);
}

// Each input polygon (with its holes) as triangles, improved by Delaunay flips.
std::vector<BuildPoly> NavMeshDataBuilder::Triangulate(NavMeshData& m, const std::vector<NavMeshBuildPolygon>& input,
                                                       Welder& weld) {
  std::vector<BuildPoly> polys;
  std::vector<Point2> flat;  // every vertex in the ground plane, by index
  for (std::size_t i = 0; i < input.size(); ++i) {
    const NavMeshBuildPolygon& src = input[i];
    std::string which = "polygon " + std::to_string(i) + ": ";
    // Rejected before its points reach the welder, so a skipped polygon leaves no vertices behind.
    // The number in the message is the position in the input, counting skipped ones.
    if (src.area < 0 || src.area > 31) {
      m.warnings_.push_back(which + "area must be 0..31; skipped");
      continue;
    }
    // One welder serves the whole input, so polygons that touch get the same vertex indices along
    // their common border. Merging and linking recognise shared edges by those indices alone.
    Ring outline = ToRing(src.outline, weld);
    std::vector<Ring> holes;
    for (const auto& h : src.holes) holes.push_back(ToRing(h, weld));
    SnapToWelded(outline, weld);
    for (Ring& h : holes) SnapToWelded(h, weld);

    std::vector<Triangle> tris;
    std::vector<std::string> warns;
    navgeom::TriangulatePolygon(std::move(outline), std::move(holes), tris, warns);
    for (const std::string& w : warns) m.warnings_.push_back(which + w);

    // Triangles refer to vertices by welder index, so the flips need a table covering all vertices
    // so far, not just this polygon's. The flips see only this polygon's triangles and therefore
    // cannot cross into another input polygon.
    flat.resize(weld.verts.size());
    for (std::size_t k = 0; k < weld.verts.size(); ++k)
      flat[k] = Point2{weld.verts[k].x, weld.verts[k].z, static_cast<int>(k)};
    navgeom::DelaunayFlip(tris, flat);
    for (const Triangle& t : tris) polys.push_back(BuildPoly{{t[0], t[1], t[2]}, src.area, 0, true});
  }
  return polys;
}

std::vector<const BuildPoly*> NavMeshDataBuilder::LivePolys(const std::vector<BuildPoly>& polys) {
  std::vector<const BuildPoly*> live;
  for (const BuildPoly& p : polys)
    if (p.alive) live.push_back(&p);
  return live;
}

// Keeps the vertices the live polygons use, in first-use order; the old index to the new.
std::vector<int> NavMeshDataBuilder::KeepUsedVerts(NavMeshData& m, const std::vector<const BuildPoly*>& live,
                                                   const std::vector<Vector3>& verts) {
  // Vertices without a live polygon stay at -1. If the first polygon uses 3, 0, 4, then remap[3] =
  // 0, remap[0] = 1 and remap[4] = 2.
  std::vector<int> remap(verts.size(), -1);
  for (const BuildPoly* p : live)
    for (int v : p->v)
      if (remap[static_cast<std::size_t>(v)] < 0) {
        remap[static_cast<std::size_t>(v)] = static_cast<int>(m.verts_.size());
        m.verts_.push_back(verts[static_cast<std::size_t>(v)]);
      }
  return remap;
}

// Built afresh because the merger numbers polygons by their slot in polys, dead ones included, and
// does not run when merging is off. The first claimant stays in owner here, so readers must also
// check contested.
EdgeOwners NavMeshDataBuilder::OwnEdges(const std::vector<const BuildPoly*>& live) {
  EdgeOwners owners;
  for (int pi = 0; pi < static_cast<int>(live.size()); ++pi) {
    const auto& v = live[static_cast<std::size_t>(pi)]->v;
    for (std::size_t k = 0; k < v.size(); ++k) {
      auto key = EdgeKey(v[k], v[(k + 1) % v.size()]);
      if (!owners.owner.emplace(key, pi).second) owners.contested.insert(key);
    }
  }
  return owners;
}

// Appends one polygon: its corners, plane, edge planes, box, centre and area.
void NavMeshDataBuilder::AddPoly(NavMeshData& m, const BuildPoly& bp, const std::vector<Vector3>& verts,
                                 const std::vector<int>& remap, Extent& extent) {
  NavMeshData::Poly p;
  // polyVerts_ and polyEdges_ grow by one entry per corner and polyXZ_ by two, so corner k is at
  // firstVert + k in the first two and at twice that in the last.
  p.firstVert = static_cast<int>(m.polyVerts_.size());
  p.vertCount = static_cast<int>(bp.v.size());
  p.area = bp.area;
  Plane pl = PlaneOf(bp.v, verts);
  p.planeA = static_cast<float>(pl.a);
  p.planeB = static_cast<float>(pl.b);
  p.planeC = static_cast<float>(pl.c);
  p.minX = p.minZ = INFINITY;
  p.maxX = p.maxZ = -INFINITY;
  Vector3 sum;
  double area2 = 0;
  for (std::size_t k = 0; k < bp.v.size(); ++k) {
    const Vector3& a = verts[static_cast<std::size_t>(bp.v[k])];
    const Vector3& b = verts[static_cast<std::size_t>(bp.v[(k + 1) % bp.v.size()])];
    m.polyVerts_.push_back(remap[static_cast<std::size_t>(bp.v[k])]);
    m.polyXZ_.push_back(a.x);
    m.polyXZ_.push_back(a.z);
    // Inward unit normal of edge a->b (counter-clockwise: interior on the left).
    float ex = b.x - a.x, ez = b.z - a.z, len = std::sqrt(ex * ex + ez * ez);
    float nx = len > 0 ? -ez / len : 0, nz = len > 0 ? ex / len : 0;
    // The third number is the edge's offset: nx * x + nz * z minus it is the distance from the
    // edge, positive inside. Edge (0,1)->(2,1) has normal (0,1) and offset 1, so point (1,4) lies
    // 3 inside. An edge without length gets a zero normal instead of a division by zero.
    m.polyEdges_.push_back({nx, nz, nx * a.x + nz * a.z});
    p.minX = std::min(p.minX, a.x);
    p.minZ = std::min(p.minZ, a.z);
    p.maxX = std::max(p.maxX, a.x);
    p.maxZ = std::max(p.maxZ, a.z);
    extent.minX = std::min(extent.minX, a.x);
    extent.minY = std::min(extent.minY, a.y);
    extent.minZ = std::min(extent.minZ, a.z);
    extent.maxX = std::max(extent.maxX, a.x);
    extent.maxY = std::max(extent.maxY, a.y);
    extent.maxZ = std::max(extent.maxZ, a.z);
    sum += a;
    // Shoelace sum, positive for counter-clockwise corners: a 2 by 3 rectangle sums to 12 and is
    // halved to 6 below. It measures the area seen from above, not along a slope.
    area2 += static_cast<double>(a.x) * b.z - static_cast<double>(b.x) * a.z;
  }
  p.center = sum / static_cast<float>(bp.v.size());
  m.totalArea_ += static_cast<float>(area2 * 0.5);
  m.polys_.push_back(p);
}

// Links polygon pi to the neighbours it shares whole edges with; the other edges stay open.
void NavMeshDataBuilder::LinkSharedEdges(int pi, const BuildPoly& bp, const std::vector<Vector3>& verts,
                                         const EdgeOwners& owners, std::vector<NavMeshData::Link>& links,
                                         std::vector<bool>& open) {
  open.assign(bp.v.size(), false);
  for (std::size_t k = 0; k < bp.v.size(); ++k) {
    int a = bp.v[k], b = bp.v[(k + 1) % bp.v.size()];
    auto it = owners.owner.find(EdgeKey(b, a));
    // The test gives the same answer from the neighbour's side, so each polygon adds only its own
    // link and the pair still ends up joined both ways. Areas are not compared: polygons of
    // different areas are linked too.
    bool shared = it != owners.owner.end() && it->second != pi && !owners.contested.count(EdgeKey(b, a)) &&
                  !owners.contested.count(EdgeKey(a, b));
    if (!shared) {
      open[k] = true;
      continue;
    }
    NavMeshData::Link l;
    l.poly = it->second;
    l.edge = static_cast<int>(k);
    // The portal runs in this polygon's own winding direction; the neighbour's link holds the same
    // ends swapped.
    l.a = verts[static_cast<std::size_t>(a)];
    l.b = verts[static_cast<std::size_t>(b)];
    links.push_back(l);
  }
}

void NavMeshDataBuilder::SetBounds(NavMeshData& m, const Extent& extent, bool noInput) {
  if (!m.polys_.empty()) {
    m.bounds_ = Bounds::FromMinMax({extent.minX, extent.minY, extent.minZ}, {extent.maxX, extent.maxY, extent.maxZ});
  } else if (m.warnings_.empty() || !noInput) {
    m.warnings_.push_back("no walkable polygon; the mesh is empty");
  }
}

// Each polygon's links, by edge then neighbour, into the mesh's one list.
void NavMeshDataBuilder::StoreLinks(NavMeshData& m, std::vector<std::vector<NavMeshData::Link>>& links) {
  for (std::size_t pi = 0; pi < links.size(); ++pi) {
    NavMeshData::Poly& p = m.polys_[pi];
    auto& ls = links[pi];
    // A fixed order makes the links come out the same on each build, and puts the neighbours along
    // one edge next to each other.
    std::sort(ls.begin(), ls.end(), [](const NavMeshData::Link& x, const NavMeshData::Link& y) {
      return std::tie(x.edge, x.poly) < std::tie(y.edge, y.poly);
    });
    p.firstLink = static_cast<int>(m.links_.size());
    p.linkCount = static_cast<int>(ls.size());
    for (NavMeshData::Link& l : ls) {
      // The midpoint is computed here so that links from shared edges and from overlaps both get
      // it.
      l.mid = (l.a + l.b) * 0.5f;
      m.links_.push_back(l);
    }
  }
}

// Connects edges that lie on one line and overlap without sharing both ends:
// one long edge against several shorter ones (T-junctions between polygons).
void NavMeshDataBuilder::LinkOverlaps(NavMeshData& m, std::vector<std::vector<NavMeshData::Link>>& links,
                                      const std::vector<std::vector<bool>>& open, float tol) {
  struct Edge {
    int poly, k;
    Vector3 a, b;
    float minX, maxX;
  };
  std::vector<Edge> edges;
  for (int pi = 0; pi < m.polyCount(); ++pi) {
    const NavMeshData::Poly& p = m.polys_[static_cast<std::size_t>(pi)];
    for (int k = 0; k < p.vertCount; ++k) {
      if (!open[static_cast<std::size_t>(pi)][static_cast<std::size_t>(k)]) continue;
      Vector3 a = m.verts_[static_cast<std::size_t>(m.polyVerts_[static_cast<std::size_t>(p.firstVert + k)])];
      Vector3 b = m.verts_[static_cast<std::size_t>(
          m.polyVerts_[static_cast<std::size_t>(p.firstVert + (k + 1) % p.vertCount)])];
      edges.push_back({pi, k, a, b, std::min(a.x, b.x) - tol, std::max(a.x, b.x) + tol});
    }
  }
  // Sorted by minX, the edges can be swept: for edge e, the inner loop stops at the first edge
  // that begins beyond e.maxX. Looking only at later edges visits each pair once, so both links
  // are added together. The tol margin keeps edges along z, which have no extent in x, within
  // reach of each other.
  std::sort(edges.begin(), edges.end(),
            [](const Edge& x, const Edge& y) { return std::tie(x.minX, x.poly, x.k) < std::tie(y.minX, y.poly, y.k); });
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Edge& e = edges[i];
    float ex = e.b.x - e.a.x, ez = e.b.z - e.a.z;
    float len2 = ex * ex + ez * ez;
    if (len2 <= tol * tol) continue;
    float len = std::sqrt(len2);
    for (std::size_t j = i + 1; j < edges.size() && edges[j].minX <= e.maxX; ++j) {
      const Edge& f = edges[j];
      if (f.poly == e.poly) continue;
      float fx = f.b.x - f.a.x, fz = f.b.z - f.a.z;
      if (ex * fx + ez * fz >= 0) continue;  // neighbours run opposite ways
      // Both ends of f on e's line.
      auto off = [&](const Vector3& p) { return std::fabs(ex * (p.z - e.a.z) - ez * (p.x - e.a.x)) / len; };
      if (off(f.a) > tol || off(f.b) > tol) continue;
      // Position along e as a fraction of its length. With e from (0,0) to (10,0) and f from (6,0)
      // to (2,0), f's ends give 0.6 and 0.2, so t0 = 0.2, t1 = 0.6 and the portal spans x from 2
      // to 6.
      auto along = [&](const Vector3& p) { return (ex * (p.x - e.a.x) + ez * (p.z - e.a.z)) / len2; };
      float t0 = std::max(0.0f, std::min(along(f.a), along(f.b)));
      float t1 = std::min(1.0f, std::max(along(f.a), along(f.b)));
      // Drops edges that merely touch at a corner (t1 equals t0) and those lying apart on the same
      // line (t1 below t0).
      if ((t1 - t0) * len <= tol) continue;
      Vector3 p0 = Vector3::LerpUnclamped(e.a, e.b, t0), p1 = Vector3::LerpUnclamped(e.a, e.b, t1);
      float hy0 = m.HeightAt(f.poly, p0.x, p0.z), hy1 = m.HeightAt(f.poly, p1.x, p1.z);
      // Both ends are compared, so a ramp that meets the other polygon's height at just one end of
      // the overlap is not linked.
      if (std::fabs(hy0 - p0.y) > 0.05f || std::fabs(hy1 - p1.y) > 0.05f) continue;  // one passes over the other
      NavMeshData::Link le;
      le.poly = f.poly;
      le.edge = e.k;
      le.a = p0;
      le.b = p1;
      links[static_cast<std::size_t>(e.poly)].push_back(le);
      // f runs the other way, so its portal goes from p1 to p0.
      NavMeshData::Link lf;
      lf.poly = e.poly;
      lf.edge = f.k;
      // Uses the heights of f's own polygon, so each side's portal lies on its own surface.
      lf.a = {p1.x, hy1, p1.z};
      lf.b = {p0.x, hy0, p0.z};
      links[static_cast<std::size_t>(f.poly)].push_back(lf);
    }
  }
}

void NavMeshDataBuilder::BuildGrid(NavMeshData& m) {
  int n = m.polyCount();
  if (n == 0) {
    m.gridW_ = m.gridH_ = 0;
    m.cellStart_.assign(1, 0);
    return;
  }
  Vector3 lo = m.bounds_.min(), hi = m.bounds_.max();
  // A minimum extent keeps the cell size above zero for a very thin mesh.
  float w = std::max(hi.x - lo.x, 1e-3f), h = std::max(hi.z - lo.z, 1e-3f);
  // About one polygon per cell, with at most a few cells per polygon.
  float cs = std::sqrt(w * h / static_cast<float>(n));
  // Limits the longer side to about 1024 cells. A strip of 1000 by 1 with 100000 polygons would
  // otherwise get cells of 0.1, and 10000 of them in a row.
  cs = std::max(cs, std::max(w, h) / 1024.0f);
  cs = std::max(cs, 0.05f);
  m.cellSize_ = cs;
  m.invCell_ = 1.0f / cs;
  m.gridX0_ = lo.x;
  m.gridZ0_ = lo.z;
  m.gridW_ = std::max(1, static_cast<int>(std::ceil(w / cs)));
  m.gridH_ = std::max(1, static_cast<int>(std::ceil(h / cs)));
  // The far border falls one past the last cell (50 / 10 = 5 in a row of 5), so the clamp brings
  // it back to 4.
  auto cellX = [&](float x) { return std::clamp(static_cast<int>((x - m.gridX0_) * m.invCell_), 0, m.gridW_ - 1); };
  auto cellZ = [&](float z) { return std::clamp(static_cast<int>((z - m.gridZ0_) * m.invCell_), 0, m.gridH_ - 1); };
  m.polyCells_.resize(static_cast<std::size_t>(n));
  std::vector<int> counts(static_cast<std::size_t>(m.gridW_) * static_cast<std::size_t>(m.gridH_) + 1, 0);
  for (int i = 0; i < n; ++i) {
    const NavMeshData::Poly& p = m.polys_[static_cast<std::size_t>(i)];
    // A polygon is listed in all the cells its box touches, even where its shape does not reach,
    // so one polygon can turn up in several cells.
    NavMeshData::CellBox b{cellX(p.minX), cellZ(p.minZ), cellX(p.maxX), cellZ(p.maxZ)};
    m.polyCells_[static_cast<std::size_t>(i)] = b;
    for (int z = b.z0; z <= b.z1; ++z)
      for (int x = b.x0; x <= b.x1; ++x) ++counts[static_cast<std::size_t>(z * m.gridW_ + x)];
  }
  // Turns counts into start offsets, with one closing entry at the end: counts 2, 0, 3 become 0,
  // 2, 2, 5. The polygons of cell c are those from cellStart_[c] up to, but not including,
  // cellStart_[c + 1].
  m.cellStart_.assign(counts.size(), 0);
  int total = 0;
  for (std::size_t c = 0; c + 1 < counts.size(); ++c) {
    m.cellStart_[c] = total;
    total += counts[c];
  }
  m.cellStart_.back() = total;
  m.cellPolys_.assign(static_cast<std::size_t>(total), 0);
  // A copy serves as the write position of each cell, because advancing cellStart_ itself would
  // destroy the offsets. Going through polygons in order leaves each cell's list ascending.
  std::vector<int> fill(m.cellStart_.begin(), m.cellStart_.end() - 1);
  for (int i = 0; i < n; ++i) {
    const NavMeshData::CellBox& b = m.polyCells_[static_cast<std::size_t>(i)];
    for (int z = b.z0; z <= b.z1; ++z)
      for (int x = b.x0; x <= b.x1; ++x)
        m.cellPolys_[static_cast<std::size_t>(fill[static_cast<std::size_t>(z * m.gridW_ + x)]++)] = i;
  }
  // One entry per polygon in both arrays, so they can be indexed by polygon number.
  m.nodes_.assign(static_cast<std::size_t>(n), {});
  m.visit_.assign(static_cast<std::size_t>(n), 0);
}

}  // namespace cf
