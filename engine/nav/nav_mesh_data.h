#pragma once
// A navigation mesh: convex walkable polygons on the ground, their links to
// each other, and a grid of polygons for point lookups. Built once from a
// map's walkable outlines (see NavMeshBuildPolygon), then read-only; every
// query here is synchronous and allocation-free after the first call.
//
// Conventions: the ground is the XZ plane, y is up. Polygons are convex, wound
// counter-clockwise when x is drawn right and z up, and planar (a polygon's
// height is a plane y = a*x + b*z + c). Agent clearance is the content's job:
// outlines come already shrunk and holes already grown by the agent radius.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/asset.h"

namespace cf {

// One walkable region: an outline with optional holes (obstacles). Points
// are in world units; y is the ground height at each point. Either winding.
struct NavMeshBuildPolygon {
  std::vector<Vector3> outline;
  std::vector<std::vector<Vector3>> holes;
  int area = 0;  // area type 0..31, matched against area masks

  // Axis-aligned rectangle at height y, from (minX, minZ) to (maxX, maxZ).
  static std::vector<Vector3> Rectangle(float minX, float minZ, float maxX, float maxZ, float y = 0);
  // Regular polygon with `sides` corners around (x, z), circumscribed around
  // the circle of the given radius so the circle is fully covered.
  static std::vector<Vector3> Circle(float x, float z, float radius, int sides = 8, float y = 0);
};

struct NavMeshBuildSettings {
  // Triangles are merged into convex polygons of at most this many corners (3..12).
  int maxVertsPerPoly = 6;
  // Points closer than this are the same vertex; touching outlines connect.
  float weldDistance = 1e-3f;
  bool mergePolygons = true;
};

// Filters a query by area: polygons whose area bit is not in areaMask are not walked.
struct NavQueryFilter {
  int areaMask = -1;
  const float* areaCosts = nullptr;  // 32 entries, or null for 1 everywhere
  bool Passes(int area) const { return (areaMask >> area) & 1; }
  float Cost(int area) const { return areaCosts ? areaCosts[area] : 1.0f; }
};

enum class NavPathResult { None, Partial, Complete };

class NavMeshData : public Asset {
 public:
  struct Poly {
    int firstVert = 0;  // into polyVerts
    int vertCount = 0;
    int firstLink = 0;  // into links
    int linkCount = 0;
    int area = 0;
    float planeA = 0, planeB = 0, planeC = 0;  // y = A*x + B*z + C
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    Vector3 center;
  };
  // A passage from a polygon into a neighbour, over all or part of one edge.
  // a and b run along the edge in the polygon's winding.
  struct Link {
    int poly = -1;
    int edge = 0;
    Vector3 a, b, mid;
  };
  struct Nearest {
    int poly = -1;
    Vector3 point;
    float distance = 0;
  };

  // Builds a mesh. Degenerate polygons and holes (fewer than three points, no
  // area, repeated points, holes outside their outline or overlapping) are
  // skipped with a warning in the log and in warnings(); building never fails,
  // an unusable input gives an empty mesh.
  static std::shared_ptr<NavMeshData> Build(const std::vector<NavMeshBuildPolygon>& polygons,
                                            const NavMeshBuildSettings& settings = {});

  int polyCount() const { return static_cast<int>(polys_.size()); }
  int vertexCount() const { return static_cast<int>(verts_.size()); }
  const Poly& poly(int i) const { return polys_[static_cast<std::size_t>(i)]; }
  const Vector3& vertex(int i) const { return verts_[static_cast<std::size_t>(i)]; }
  // Vertex index of corner k of polygon i.
  int polyVertex(int i, int k) const { return polyVerts_[static_cast<std::size_t>(poly(i).firstVert + k)]; }
  const Link& link(int i) const { return links_[static_cast<std::size_t>(i)]; }
  int linkCount() const { return static_cast<int>(links_.size()); }
  const Bounds& bounds() const { return bounds_; }
  const std::vector<std::string>& warnings() const { return warnings_; }
  float area() const { return totalArea_; }

  float HeightAt(int poly, float x, float z) const {
    const Poly& p = polys_[static_cast<std::size_t>(poly)];
    return p.planeA * x + p.planeB * z + p.planeC;
  }
  // True when (x, z) lies in the polygon, border included.
  bool Contains(int poly, float x, float z) const;
  // The point of the polygon nearest to p, measured in the ground plane.
  Vector3 ClosestPointOnPoly(int poly, Vector3 p) const;

  // The polygon under or next to p: within maxHorizontal in the ground plane,
  // maxVertical in height and maxDistance in 3D, nearest first. False if none.
  bool FindNearest(Vector3 p, float maxHorizontal, float maxVertical, float maxDistance, const NavQueryFilter& filter,
                   Nearest& out) const;

  // A* over polygons from start to end (points inside those polygons). Writes
  // the polygon corridor start..end; when the end cannot be reached, the
  // corridor ends at the polygon nearest to it and the result is Partial.
  NavPathResult FindPath(int startPoly, Vector3 start, int endPoly, Vector3 end, const NavQueryFilter& filter,
                         std::vector<int>& corridor) const;

  // String-pulls a corridor into its corners, start and end included.
  // maxCorners > 0 stops after that many corners past the start. Returns true
  // when the list ends at `end`.
  bool StraightPath(Vector3 start, Vector3 end, const int* corridor, int count, std::vector<Vector3>& corners,
                    int maxCorners = 0) const;
  // Same over the links crossed, stored last-first: portals[count-1] is the
  // link out of the start polygon, portals[0] the link into the end polygon.
  bool StraightPathPortals(Vector3 start, Vector3 end, const int* portals, int count, std::vector<Vector3>& corners,
                           int maxCorners = 0) const;

  // The link from polygon `from` into `to`, or -1.
  int FindLink(int from, int to) const;

  // Walks from start (in startPoly) towards end on the ground plane.
  // Returns the polygon it stops in; `reached` is the point reached, on the
  // mesh. At a wall (the mesh border, or a polygon the filter refuses) the
  // walk stops, or with slide keeps the part of the move along the wall;
  // blocked and wallNormal (pointing back into the mesh) tell. visited
  // (optional) gets every polygon entered, startPoly first.
  struct Walk {
    int poly = -1;
    Vector3 reached;
    bool blocked = false;
    Vector3 wallNormal;
  };
  Walk MoveAlongSurface(int startPoly, Vector3 start, Vector3 end, const NavQueryFilter& filter, bool slide,
                        std::vector<int>* visited = nullptr) const;

 private:
  friend class NavMeshDataBuilder;
  // A polygon other than `except` containing (x, z), from the grid; -1 if none.
  int PolyAt(float x, float z, int except, const NavQueryFilter& filter) const;
  bool Nearer(int poly, Vector3 p, float maxH2, float maxV, float& best2, Nearest& out) const;
  template <typename LinkAt>
  bool Funnel(Vector3 start, Vector3 end, const LinkAt& linkAt, int portals, std::vector<Vector3>& corners,
              int maxCorners) const;

  std::vector<Vector3> verts_;
  std::vector<Poly> polys_;
  std::vector<int> polyVerts_;
  std::vector<float> polyXZ_;  // corner x, z per polyVerts_ entry, for tight loops
  struct EdgePlane {
    float nx, nz, d;  // inward unit normal; nx*x + nz*z - d is the distance inside
  };
  std::vector<EdgePlane> polyEdges_;  // per polyVerts_ entry: edge from that corner to the next
  std::vector<Link> links_;
  Bounds bounds_;
  float totalArea_ = 0;
  std::vector<std::string> warnings_;

  // Uniform grid of polygons over the mesh bounds (compressed rows).
  float gridX0_ = 0, gridZ0_ = 0, cellSize_ = 1, invCell_ = 1;
  int gridW_ = 0, gridH_ = 0;
  std::vector<int> cellStart_;
  std::vector<int> cellPolys_;
  struct CellBox {
    int x0, z0, x1, z1;
  };
  std::vector<CellBox> polyCells_;

  // A* scratch, reused by every query (queries are single-threaded).
  struct SearchNode {
    float g = 0, f = 0;
    int parent = -1;
    int heapIndex = -1;
    std::uint32_t stamp = 0;
    bool closed = false;
    Vector3 pos;
  };
  mutable std::vector<SearchNode> nodes_;
  mutable std::vector<int> heap_;
  mutable std::uint32_t searchStamp_ = 0;
  mutable std::vector<std::uint32_t> visit_;
  mutable std::uint32_t visitStamp_ = 0;

  // Recent FindNearest answers, keyed on the exact bits of the query. Several
  // monsters chase one avatar, so the same point is asked many times a frame.
  // The mesh never changes after it is built (a gate builds a new one) and
  // area costs play no part in the answer, so entries never go stale.
  struct NearestQuery {
    std::uint32_t bits[7];
    bool operator==(const NearestQuery&) const = default;
  };
  struct NearestMemo {
    NearestQuery key;
    Nearest answer;
    bool found = false;
  };
  static constexpr int kNearestMemoSize = 8;
  // stopWhenCovered false walks the rings out to their distance bound alone (tests compare).
  bool FindNearestUncached(Vector3 p, float maxHorizontal, float maxVertical, float maxDistance,
                           const NavQueryFilter& filter, Nearest& out, bool stopWhenCovered = true) const;
  friend struct NavMeshDataProbe;
  mutable NearestMemo nearestMemo_[kNearestMemoSize];
  mutable int nearestMemoUsed_ = 0, nearestMemoNext_ = 0;
};

}  // namespace cf
