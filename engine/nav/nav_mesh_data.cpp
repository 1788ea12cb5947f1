/*
 * Answers spatial queries on a built polygon mesh. A typical caller turns points into polygons
 * with FindNearest, joins two polygons into a corridor with FindPath and pulls that corridor
 * straight into corners, while MoveAlongSurface walks a single move from polygon to polygon
 * without a search. Polygons, links, edge planes and the grid are only read here. The const
 * queries still write shared scratch: search nodes, the heap, visit marks, their stamps and the
 * memo of recent answers. Two queries on one mesh must therefore not run at the same time.
 */
#include "engine/nav/nav_mesh_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cf {

namespace {

// How far outside an edge a point may be and still count as on the polygon.
constexpr float kInsideTol = 1e-4f;
// A* heuristic scale a hair under 1, so ties resolve towards the goal.
constexpr float kHeuristicScale = 0.999f;
// Sizes the stack array `us` in MoveAlongSurface, which is indexed by corner without a check. It
// has to stay at least as large as the highest corner count the build settings allow (12).
constexpr int kMaxEdges = 12;

// Twice the signed area of triangle abc in the ground plane: positive when c lies left of a->b,
// with x right and z up. For a (0,0), b (1,0), c (0,1) it gives 1*1 - 0*0 = 1. The funnel's side
// tests depend on this sign.
inline float Cross2(const Vector3& a, const Vector3& b, const Vector3& c) {
  return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}
// The bound is on the squared distance, so points less than 1e-4 apart match. Height is ignored.
inline bool SamePoint(const Vector3& a, const Vector3& b) {
  float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz < 1e-8f;
}
inline float Dist(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }

// A*'s open list: a binary min-heap of polygons on their nodes' f. Each node
// keeps its place in the heap, so a cheaper way to it can move it up.
template <typename Node>
class OpenList {
 public:
  // The vector is borrowed and only cleared, so its capacity carries over from search to search.
  // Heap places left in the nodes by an earlier search are not reset here; Expand does that when
  // it first touches a node.
  OpenList(std::vector<int>& heap, Node* nodes) : heap_(heap), nodes_(nodes) { heap_.clear(); }

  bool empty() const { return heap_.empty(); }
  void Push(int item) {
    heap_.push_back(item);
    SiftUp(static_cast<int>(heap_.size()) - 1);
  }
  // Moves the item at i up while its f is smaller than its parent's. Parents slide down into the
  // gap and the item is written once at the end, together with its heapIndex. It serves both a new
  // item at the back and one whose f has just dropped; a raised f would need the opposite move.
  void SiftUp(int i) {
    int item = heap_[static_cast<std::size_t>(i)];
    while (i > 0) {
      int parent = (i - 1) / 2;
      int pv = heap_[static_cast<std::size_t>(parent)];
      if (!Less(item, pv)) break;
      heap_[static_cast<std::size_t>(i)] = pv;
      nodes_[pv].heapIndex = i;
      i = parent;
    }
    heap_[static_cast<std::size_t>(i)] = item;
    nodes_[item].heapIndex = i;
  }
  // Takes the polygon with the lowest f; the heap must not be empty. The last item fills the gap
  // at the root and sinks past smaller children. The removed node's heapIndex becomes -1, which
  // tells Expand to push it again instead of sifting it from a place it no longer holds.
  int Pop() {
    int top = heap_[0];
    int last = heap_.back();
    heap_.pop_back();
    nodes_[top].heapIndex = -1;
    int size = static_cast<int>(heap_.size());
    if (size > 0) {
      int i = 0;
      for (;;) {
        int c = 2 * i + 1;
        if (c >= size) break;
        if (c + 1 < size && Less(heap_[static_cast<std::size_t>(c) + 1], heap_[static_cast<std::size_t>(c)])) ++c;
        if (!Less(heap_[static_cast<std::size_t>(c)], last)) break;
        heap_[static_cast<std::size_t>(i)] = heap_[static_cast<std::size_t>(c)];
        nodes_[heap_[static_cast<std::size_t>(i)]].heapIndex = i;
        i = c;
      }
      heap_[static_cast<std::size_t>(i)] = last;
      nodes_[last].heapIndex = i;
    }
    return top;
  }

 private:
  bool Less(int a, int b) const { return nodes_[a].f < nodes_[b].f; }
  std::vector<int>& heap_;
  Node* nodes_;
};

// One A* search over a mesh's polygons towards `end`, on the mesh's scratch
// nodes (those of this search carry its stamp). Remembers the polygon nearest
// the end for a partial path.
template <typename Node>
class PathSearch {
 public:
  // endPoly must be a valid index, since its area cost is read right here. FindPath checks the
  // range first.
  PathSearch(const NavMeshData& mesh, Node* nodes, std::vector<int>& heap, std::uint32_t stamp, int endPoly,
             Vector3 end, const NavQueryFilter& filter)
      : mesh_(mesh),
        nodes_(nodes),
        open_(heap, nodes),
        stamp_(stamp),
        endPoly_(endPoly),
        end_(end),
        filter_(filter),
        endCost_(filter.Cost(mesh.poly(endPoly).area)) {}

  // Has to run before Run. The start polygon is the first candidate for a partial path, so if
  // nothing gets closer to the end, the corridor is the start polygon alone. Its f is pure
  // heuristic, scaled as in Expand, so bestH_ compares fairly with later values.
  void Seed(int startPoly, Vector3 start) {
    Node& s0 = nodes_[startPoly];
    s0.stamp = stamp_;
    s0.g = 0;
    s0.f = Dist(start, end_) * kHeuristicScale;
    s0.parent = -1;
    s0.closed = false;
    s0.pos = start;
    open_.Push(startPoly);
    best_ = startPoly;
    bestH_ = s0.f;
    bestG_ = 0;
  }

  // True when the end polygon was reached.
  bool Run() {
    // The goal is tested when it is popped, not when it is first reached: while it waits in the
    // heap, a cheaper way in can still replace its parent.
    while (!open_.empty()) {
      int cur = open_.Pop();
      nodes_[cur].closed = true;
      if (cur == endPoly_) return true;
      Expand(cur);
    }
    return false;
  }

  int best() const { return best_; }

 private:
  // Opens or improves every neighbour the filter lets through.
  void Expand(int cur) {
    Node& cn = nodes_[cur];
    const NavMeshData::Poly& cp = mesh_.poly(cur);
    const float curCost = filter_.Cost(cp.area);
    for (int li = cp.firstLink, le = cp.firstLink + cp.linkCount; li < le; ++li) {
      const NavMeshData::Link& l = mesh_.link(li);
      int nb = l.poly;
      // Stepping straight back to the polygon we came from cannot shorten the path.
      if (nb == cn.parent) continue;
      const NavMeshData::Poly& np = mesh_.poly(nb);
      if (!filter_.Passes(np.area)) continue;
      Node& m = nodes_[nb];
      // A stamp from another search means every value in the node is stale. This saves clearing
      // all nodes before each search, but f and heapIndex must not be trusted until the node is
      // marked fresh.
      bool fresh = m.stamp != stamp_;
      if (fresh) {
        m.stamp = stamp_;
        m.closed = false;
        m.heapIndex = -1;
        // The polygon is represented by the midpoint of the link that first reached it, and keeps
        // that point even if a better parent later enters by another link. Its h therefore stays
        // fixed during the search.
        m.pos = l.mid;
      }
      float g = cn.g + Dist(cn.pos, m.pos) * curCost;
      float h;
      // The end polygon also pays for the last leg, from its entry point to the end, so its g is
      // the whole path cost and h is 0. Entering 3 units from the end at area cost 2 adds 6.
      if (nb == endPoly_) {
        g += Dist(m.pos, end_) * endCost_;
        h = 0;
      } else {
        h = Dist(m.pos, end_) * kHeuristicScale;
      }
      float f = g + h;
      // With h fixed per polygon, comparing f compares g. A polygon that was already popped can
      // pass this test too, and is then pushed again below.
      if (!fresh && f >= m.f) continue;
      m.g = g;
      m.f = f;
      m.parent = cur;
      m.closed = false;
      if (m.heapIndex >= 0) {
        open_.SiftUp(m.heapIndex);
      } else {
        open_.Push(nb);
      }
      // Follows the polygon with the smallest remaining distance, and among equals the one that is
      // cheaper to reach. The end polygon has h 0.
      if (h < bestH_ || (h == bestH_ && g < bestG_)) {
        best_ = nb;
        bestH_ = h;
        bestG_ = g;
      }
    }
  }

  const NavMeshData& mesh_;
  Node* nodes_;
  OpenList<Node> open_;
  const std::uint32_t stamp_;
  const int endPoly_;
  const Vector3 end_;
  const NavQueryFilter& filter_;
  const float endCost_;
  int best_ = -1;
  float bestH_ = 0, bestG_ = 0;
};

}  // namespace

bool NavMeshData::Contains(int poly, float x, float z) const {
  const Poly& p = polys_[static_cast<std::size_t>(poly)];
  // Cheap rejection by bounding box before the edge tests.
  if (x < p.minX - kInsideTol || x > p.maxX + kInsideTol || z < p.minZ - kInsideTol || z > p.maxZ + kInsideTol)
    return false;
  const EdgePlane* e = &polyEdges_[static_cast<std::size_t>(p.firstVert)];
  // Edge planes share their index with polyVerts_, so e[k] is the edge leaving corner k. The
  // normals have unit length, so the tolerance is a real distance: 0.00005 outside passes, 0.001
  // outside fails.
  for (int k = 0; k < p.vertCount; ++k)
    if (e[k].nx * x + e[k].nz * z - e[k].d < -kInsideTol) return false;
  return true;
}

Vector3 NavMeshData::ClosestPointOnPoly(int poly, Vector3 q) const {
  const Poly& p = polys_[static_cast<std::size_t>(poly)];
  // A point over the polygon keeps its x and z and only takes the height of the plane. Outside,
  // the nearest point lies on the border, so each edge is tried.
  if (Contains(poly, q.x, q.z)) return {q.x, HeightAt(poly, q.x, q.z), q.z};
  const float* xz = &polyXZ_[static_cast<std::size_t>(p.firstVert) * 2];
  float bestD = std::numeric_limits<float>::infinity(), bx = q.x, bz = q.z;
  for (int k = 0; k < p.vertCount; ++k) {
    int k2 = k + 1 == p.vertCount ? 0 : k + 1;
    float ax = xz[k * 2], az = xz[k * 2 + 1], ex = xz[k2 * 2] - ax, ez = xz[k2 * 2 + 1] - az;
    float len2 = ex * ex + ez * ez;
    // Projects q on the edge and clamps to its ends. For an edge (0,0)-(4,0) and q (5,3), t is
    // 20/16 = 1.25, clamped to 1, giving (4,0) at squared distance 10. An edge of no length uses
    // its first corner.
    float t = len2 > 0 ? Mathf::Clamp01(((q.x - ax) * ex + (q.z - az) * ez) / len2) : 0.0f;
    float cx = ax + ex * t, cz = az + ez * t;
    float d = (q.x - cx) * (q.x - cx) + (q.z - cz) * (q.z - cz);
    if (d < bestD) {
      bestD = d;
      bx = cx;
      bz = cz;
    }
  }
  return {bx, HeightAt(poly, bx, bz), bz};
}

bool NavMeshData::Nearer(int poly, Vector3 q, float maxH2, float maxV, float& best2, Nearest& out) const {
  const Poly& p = polys_[static_cast<std::size_t>(poly)];
  // Distance to the bounding box, 0 when q is within its span: a box from x 0 to 4 and q.x 7 gives
  // max(-7, 0, 3) = 3. The box is never farther than the polygon, so this can reject before the
  // costlier edge loop.
  float dx = std::max({p.minX - q.x, 0.0f, q.x - p.maxX});
  float dz = std::max({p.minZ - q.z, 0.0f, q.z - p.maxZ});
  float box2 = dx * dx + dz * dz;
  if (box2 > maxH2 || box2 > best2) return false;
  Vector3 c = ClosestPointOnPoly(poly, q);
  float h2 = (c.x - q.x) * (c.x - q.x) + (c.z - q.z) * (c.z - q.z);
  float dy = q.y - c.y;
  if (h2 > maxH2 || std::fabs(dy) > maxV) return false;
  float d2 = h2 + dy * dy;
  // Equal distances go to the lower polygon index, so the answer does not depend on the order in
  // which grid cells are visited. With no polygon taken yet, one lying exactly at the limit is
  // accepted.
  if (d2 > best2 || (d2 == best2 && out.poly >= 0 && out.poly < poly)) return false;
  best2 = d2;
  out.poly = poly;
  out.point = c;
  return true;
}

bool NavMeshData::FindNearest(Vector3 q, float maxHorizontal, float maxVertical, float maxDistance,
                              const NavQueryFilter& filter, Nearest& out) const {
  // Every input that can change the answer must be part of this key. A new filter field that
  // affects Passes would have to be added, or old answers would be returned for it.
  NearestQuery key{{FloatBits(q.x), FloatBits(q.y), FloatBits(q.z), FloatBits(maxHorizontal), FloatBits(maxVertical),
                    FloatBits(maxDistance), static_cast<std::uint32_t>(filter.areaMask)}};
  for (int i = 0; i < nearestMemoUsed_; ++i) {
    const NearestMemo& m = nearestMemo_[i];
    if (m.key == key) {
      // Failed lookups are remembered as well, so a miss is as cheap to repeat as a hit.
      out = m.answer;
      return m.found;
    }
  }
  bool found = FindNearestUncached(q, maxHorizontal, maxVertical, maxDistance, filter, out);
  // The memo is a ring: once full, the oldest entry is overwritten.
  nearestMemo_[nearestMemoNext_] = NearestMemo{key, out, found};
  nearestMemoNext_ = (nearestMemoNext_ + 1) % kNearestMemoSize;
  // The used count grows with the write position and stays at 8 after the first wrap. The eighth
  // entry moves next from 7 to 0, which sets 8; the ninth gives max(8, 1) = 8.
  nearestMemoUsed_ = std::max(nearestMemoUsed_, nearestMemoNext_ == 0 ? kNearestMemoSize : nearestMemoNext_);
  return found;
}

bool NavMeshData::FindNearestUncached(Vector3 q, float maxHorizontal, float maxVertical, float maxDistance,
                                      const NavQueryFilter& filter, Nearest& out, bool stopWhenCovered) const {
  out = Nearest{};
  // The negated comparisons also turn away NaN limits, while infinite ones pass and are handled
  // below. An empty mesh leaves here before the grid is read.
  if (polys_.empty() || !(maxHorizontal >= 0) || !(maxVertical >= 0) || !(maxDistance >= 0)) return false;
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return false;
  // A horizontal distance cannot exceed the 3D one, so the smaller limit bounds the ground search.
  // With maxHorizontal 5 and maxDistance 3, maxH2 is 9.
  float limit = std::min(maxHorizontal, maxDistance);
  float maxH2 = std::isfinite(limit) ? limit * limit : std::numeric_limits<float>::infinity();
  // best2 starts as the distance limit and then shrinks to the best squared distance found, so one
  // comparison serves both.
  float best2 = std::isfinite(maxDistance) ? maxDistance * maxDistance : std::numeric_limits<float>::infinity();
  // When the counter wraps to 0, old marks could match new stamps, so all are cleared and counting
  // restarts at 1.
  if (++visitStamp_ == 0) {
    std::fill(visit_.begin(), visit_.end(), 0u);
    visitStamp_ = 1;
  }
  // The range is checked before the cast, because converting a float that does not fit an int is
  // undefined. Points off the grid land in its border cells.
  auto clampCell = [](float v, int n) {
    if (!(v > 0)) return 0;
    if (v >= static_cast<float>(n - 1)) return n - 1;
    return static_cast<int>(v);
  };
  int cx = clampCell((q.x - gridX0_) * invCell_, gridW_);
  int cz = clampCell((q.z - gridZ0_) * invCell_, gridH_);
  int maxRing = std::max(gridW_, gridH_);
  auto visitCell = [&](int x, int z) {
    const int c = z * gridW_ + x;
    for (int i = cellStart_[static_cast<std::size_t>(c)], e = cellStart_[static_cast<std::size_t>(c) + 1]; i < e; ++i) {
      int poly = cellPolys_[static_cast<std::size_t>(i)];
      // A polygon is listed in several cells when it spans them; the stamp makes sure it is
      // measured once per query.
      if (visit_[static_cast<std::size_t>(poly)] == visitStamp_) continue;
      visit_[static_cast<std::size_t>(poly)] = visitStamp_;
      if (!filter.Passes(polys_[static_cast<std::size_t>(poly)].area)) continue;
      Nearer(poly, q, maxH2, maxVertical, best2, out);
    }
  };
  // A polygon Nearer would still take has its box within sqrt(min(best2,
  // maxH2)) of q, so one of its cells lies in the block of cells spanned by
  // q -/+ that reach (the cell of a coordinate only grows with it). Once the
  // rings cover that block, every polygon not yet looked at would be refused
  // now and, as best2 only shrinks, ever after: the search can stop there
  // with the answer the remaining rings would have left as it is. The reach
  // is widened a little for the rounding of the sums.
  const float slack = (std::fabs(q.x) + std::fabs(q.z) + 1.0f) * 1e-5f;
  auto covered = [&](int r) {
    const float reach2 = std::min(best2, maxH2);
    if (!std::isfinite(reach2)) return false;
    const float reach = std::sqrt(reach2) * 1.001f + slack;
    return clampCell((q.x - reach - gridX0_) * invCell_, gridW_) >= cx - r &&
           clampCell((q.x + reach - gridX0_) * invCell_, gridW_) <= cx + r &&
           clampCell((q.z - reach - gridZ0_) * invCell_, gridH_) >= cz - r &&
           clampCell((q.z + reach - gridZ0_) * invCell_, gridH_) <= cz + r;
  };
  for (int r = 0; r <= maxRing; ++r) {
    // Cells of ring r are at least (r - 1) cells away from q in the ground plane.
    float lower = static_cast<float>(std::max(0, r - 1)) * cellSize_;
    // With cells of size 2, ring 3 is at least 4 units away, so the search ends once best2 is
    // below 16. The strict comparison still lets equal distances through, which the tie rule in
    // Nearer needs.
    if (lower * lower > best2 || lower * lower > maxH2) break;
    if (stopWhenCovered && r > 0 && covered(r - 1)) break;
    int x0 = cx - r, x1 = cx + r, z0 = cz - r, z1 = cz + r;
    for (int z = std::max(z0, 0); z <= std::min(z1, gridH_ - 1); ++z) {
      // The first and last rows of a ring are visited in full, the rows between only at their two
      // side cells. The inner cells belonged to earlier rings.
      if (z == z0 || z == z1) {
        for (int x = std::max(x0, 0); x <= std::min(x1, gridW_ - 1); ++x) visitCell(x, z);
      } else {
        if (x0 >= 0) visitCell(x0, z);
        if (x1 < gridW_ && x1 != x0) visitCell(x1, z);
      }
    }
  }
  if (out.poly < 0) return false;
  out.distance = std::sqrt(best2);
  return true;
}

int NavMeshData::FindLink(int from, int to) const {
  const Poly& p = polys_[static_cast<std::size_t>(from)];
  // Several links may lead to the same neighbour; the first one in link order is returned.
  for (int i = p.firstLink, e = p.firstLink + p.linkCount; i < e; ++i)
    if (links_[static_cast<std::size_t>(i)].poly == to) return i;
  return -1;
}

// ---- A* ---------------------------------------------------------------------

NavPathResult NavMeshData::FindPath(int startPoly, Vector3 start, int endPoly, Vector3 end,
                                    const NavQueryFilter& filter, std::vector<int>& corridor) const {
  corridor.clear();
  const int n = polyCount();
  if (startPoly < 0 || startPoly >= n || endPoly < 0 || endPoly >= n) return NavPathResult::None;
  // The start area must pass the filter. The end area is not tested here: if it is refused, Expand
  // never enters it and the result is Partial.
  if (!filter.Passes(polys_[static_cast<std::size_t>(startPoly)].area)) return NavPathResult::None;
  if (startPoly == endPoly) {
    corridor.push_back(startPoly);
    return NavPathResult::Complete;
  }
  // Same wrap rule as for the visit marks: stamp 0 is kept for nodes that no search has touched.
  if (++searchStamp_ == 0) {
    for (SearchNode& s : nodes_) s.stamp = 0;
    searchStamp_ = 1;
  }
  PathSearch search(*this, nodes_.data(), heap_, searchStamp_, endPoly, end, filter);
  search.Seed(startPoly, start);
  const bool found = search.Run();
  // The corridor runs back along the parents, from the end or the polygon nearest it.
  for (int p = found ? endPoly : search.best(); p >= 0; p = nodes_[static_cast<std::size_t>(p)].parent)
    corridor.push_back(p);
  // The walk along the parents stops at the start polygon, whose parent is -1, and so collects the
  // corridor backwards.
  std::reverse(corridor.begin(), corridor.end());
  return found ? NavPathResult::Complete : NavPathResult::Partial;
}

// ---- String pulling ---------------------------------------------------------

template <typename LinkAt>
bool NavMeshData::Funnel(Vector3 start, Vector3 end, const LinkAt& linkAt, int portals, std::vector<Vector3>& corners,
                         int maxCorners) const {
  corners.clear();
  corners.push_back(start);
  int added = 0;
  // Skips a corner that coincides with the last one, and returns true once maxCorners is reached.
  // Funnel then returns false, as the list stops short of the end. The start does not count
  // towards the limit.
  auto add = [&](const Vector3& p) {
    if (SamePoint(p, corners.back())) return false;
    corners.push_back(p);
    ++added;
    return maxCorners > 0 && added >= maxCorners;
  };
  if (portals > 0) {
    // The funnel is the wedge seen from apex between left and right. Each portal narrows it; when
    // one side crosses the other, the crossed side's point becomes a corner and the next apex. The
    // Idx values remember which portal each point came from.
    Vector3 apex = start, left = start, right = start;
    int apexIdx = -1, leftIdx = -1, rightIdx = -1;
    // The index jumps back after each corner, so the loop needs its own bound. With 3 portals it
    // allows 4*4 + 64 = 80 passes.
    long guard = static_cast<long>(portals + 1) * (portals + 1) + 64;
    for (int i = 0; i <= portals && guard-- > 0; ++i) {
      // The pass after the last portal treats the end as a portal of no width, which makes the
      // funnel close on it.
      Vector3 L = end, R = end;
      if (i < portals) {
        int li = linkAt(i);
        if (li < 0) {
          // A broken corridor ends where it breaks.
          i = portals;
        } else {
          // Crossing an edge a->b of a counter-clockwise polygon, b is on the left.
          const Link& l = links_[static_cast<std::size_t>(li)];
          L = l.b;
          R = l.a;
        }
      }
      if (Cross2(apex, right, R) >= 0) {
        // R may tighten the right side as long as it stays right of the left side. With apex
        // (0,0), left (-1,2) and right (1,2), an R of (-2,3) gives Cross2(apex, left, R) = -3 + 4
        // = 1, so it has crossed over and the left point becomes a corner.
        if (SamePoint(apex, right) || Cross2(apex, left, R) < 0) {
          right = R;
          rightIdx = i;
        } else {
          apex = left;
          apexIdx = leftIdx;
          if (add(apex)) return false;
          right = left = apex;
          rightIdx = leftIdx = apexIdx;
          // The loop's increment resumes at the portal after the one that gave the corner: a
          // corner from portal 2 continues with portal 3.
          i = apexIdx;
          continue;
        }
      }
      if (Cross2(apex, left, L) <= 0) {
        if (SamePoint(apex, left) || Cross2(apex, right, L) > 0) {
          left = L;
          leftIdx = i;
        } else {
          // Mirror case: L has crossed the right side, so the path bends round the right point.
          apex = right;
          apexIdx = rightIdx;
          if (add(apex)) return false;
          right = left = apex;
          rightIdx = leftIdx = apexIdx;
          i = apexIdx;
          continue;
        }
      }
    }
  }
  // The list gets at least two points, even when start and end coincide. A last corner within
  // tolerance of the end is replaced by the exact end.
  if (corners.size() == 1 || !SamePoint(end, corners.back())) {
    corners.push_back(end);
  } else {
    corners.back() = end;
  }
  return true;
}

bool NavMeshData::StraightPath(Vector3 start, Vector3 end, const int* corridor, int count,
                               std::vector<Vector3>& corners, int maxCorners) const {
  // A corridor of count polygons has count - 1 portals. Neighbours without a link yield -1, which
  // Funnel takes as a broken corridor.
  return Funnel(
      start, end, [this, corridor](int i) { return FindLink(corridor[i], corridor[i + 1]); }, count - 1, corners,
      maxCorners);
}

bool NavMeshData::StraightPathPortals(Vector3 start, Vector3 end, const int* portals, int count,
                                      std::vector<Vector3>& corners, int maxCorners) const {
  // Reads the array from its back: with count 3, portal 0 is portals[2].
  return Funnel(
      start, end, [portals, count](int i) { return portals[count - 1 - i]; }, count, corners, maxCorners);
}

// ---- Walking ------------------------------------------------------------------

int NavMeshData::PolyAt(float x, float z, int except, const NavQueryFilter& filter) const {
  // An empty grid must leave early, as clamping to gridW_ - 1 would have its bounds reversed. One
  // cell is searched, and the first polygon in it that fits is taken.
  if (gridW_ == 0) return -1;
  int cx = std::clamp(static_cast<int>((x - gridX0_) * invCell_), 0, gridW_ - 1);
  int cz = std::clamp(static_cast<int>((z - gridZ0_) * invCell_), 0, gridH_ - 1);
  const int c = cz * gridW_ + cx;
  for (int i = cellStart_[static_cast<std::size_t>(c)], e = cellStart_[static_cast<std::size_t>(c) + 1]; i < e; ++i) {
    int poly = cellPolys_[static_cast<std::size_t>(i)];
    if (poly != except && filter.Passes(polys_[static_cast<std::size_t>(poly)].area) && Contains(poly, x, z))
      return poly;
  }
  return -1;
}

NavMeshData::Walk NavMeshData::MoveAlongSurface(int startPoly, Vector3 start, Vector3 end, const NavQueryFilter& filter,
                                                bool slide, std::vector<int>* visited) const {
  Walk w;
  w.poly = startPoly;
  w.reached = start;
  // An invalid start polygon comes straight back with the start point unchanged and nothing added
  // to visited.
  if (startPoly < 0 || startPoly >= polyCount()) return w;
  int cur = startPoly;
  if (visited) visited->push_back(cur);
  float px = start.x, pz = start.z, tx = end.x, tz = end.z;
  bool slid = false;
  int fanHops = 0;
  // Caps the steps, so rounding at shared edges cannot keep the walk hopping between polygons.
  const int maxSteps = polyCount() + 8;
  for (int step = 0; step < maxSteps; ++step) {
    if (Contains(cur, tx, tz)) {
      px = tx;
      pz = tz;
      break;
    }
    const Poly& p = polys_[static_cast<std::size_t>(cur)];
    const EdgePlane* ep = &polyEdges_[static_cast<std::size_t>(p.firstVert)];
    const float* vxz = &polyXZ_[static_cast<std::size_t>(p.firstVert) * 2];
    // Where the segment leaves the polygon: the first edge plane it crosses.
    float us[kMaxEdges];
    // Crossings are fractions 0..1 of the remaining segment, so 2 means no exit found and the 3
    // stored below marks an edge that is not crossed.
    float exitU = 2.0f;
    for (int k = 0; k < p.vertCount; ++k) {
      float st = ep[k].nx * tx + ep[k].nz * tz - ep[k].d;
      us[k] = 3.0f;
      if (st >= -kInsideTol) continue;
      float ss = ep[k].nx * px + ep[k].nz * pz - ep[k].d;
      // st and ss are the distances inside the edge of the target and the current point. With ss 3
      // and st -1 the crossing is at 3/4 of the way. A point already on or past the edge leaves at
      // once.
      us[k] = ss <= 0 ? 0.0f : ss / (ss - st);
      exitU = std::min(exitU, us[k]);
    }
    // No edge has the target outside it, so Contains refused it by its bounding box alone. The
    // move ends at the target.
    if (exitU > 1.0f) {
      px = tx;
      pz = tz;
      break;
    }
    // Through a corner the segment leaves by two edges at once: take a
    // passable one if there is, so walls never trap a point at a corner.
    float segLen = std::sqrt((tx - px) * (tx - px) + (tz - pz) * (tz - pz));
    // Turns the length tolerance into a fraction of the segment: for a segment 0.5 long it is
    // 0.0002.
    float tie = segLen > 0 ? kInsideTol / segLen : 1.0f;
    int exitEdge = -1, next = -1;
    float xx = px, xz = pz, ax = 0, az = 0, ex = 0, ez = 0, len2 = 0, along = 0;
    for (int k = 0; k < p.vertCount && next < 0; ++k) {
      if (us[k] > exitU + tie) continue;
      float cx = px + (tx - px) * us[k], cz = pz + (tz - pz) * us[k];
      int k2 = k + 1 == p.vertCount ? 0 : k + 1;
      float kax = vxz[k * 2], kaz = vxz[k * 2 + 1];
      float kex = vxz[k2 * 2] - kax, kez = vxz[k2 * 2 + 1] - kaz;
      float kl2 = kex * kex + kez * kez;
      float kal = kl2 > 0 ? ((cx - kax) * kex + (cz - kaz) * kez) / kl2 : 0.0f;
      // Keeps the earliest crossed edge with its geometry, in case no edge is passable and it
      // becomes the wall.
      if (exitEdge < 0 || us[k] < us[exitEdge]) {
        exitEdge = k;
        xx = cx;
        xz = cz;
        ax = kax;
        az = kaz;
        ex = kex;
        ez = kez;
        len2 = kl2;
        along = kal;
      }
      // The neighbour whose portal on this edge covers the crossing point.
      float slack = kl2 > 0 ? kInsideTol / std::sqrt(kl2) : 0.0f;
      for (int li = p.firstLink, le = p.firstLink + p.linkCount; li < le; ++li) {
        const Link& l = links_[static_cast<std::size_t>(li)];
        if (l.edge != k || !filter.Passes(polys_[static_cast<std::size_t>(l.poly)].area)) continue;
        // Portal ends as fractions of the edge, since a link may cover just part of it. On an edge
        // 10 long, a portal from 4 to 7 spans 0.4 to 0.7, and a crossing at 6 fits.
        float ta = kl2 > 0 ? ((l.a.x - kax) * kex + (l.a.z - kaz) * kez) / kl2 : 0.0f;
        float tb = kl2 > 0 ? ((l.b.x - kax) * kex + (l.b.z - kaz) * kez) / kl2 : 0.0f;
        if (kal >= std::min(ta, tb) - slack && kal <= std::max(ta, tb) + slack) {
          next = l.poly;
          xx = cx;
          xz = cz;
          break;
        }
      }
    }
    if (next < 0 && fanHops < 4) {
      // At a corner the segment may slip into a polygon that shares only that
      // corner with this one: look just ahead of the corner.
      int k2 = exitEdge + 1 == p.vertCount ? 0 : exitEdge + 1;
      float bx = vxz[k2 * 2], bz = vxz[k2 * 2 + 1];
      const float near2 = 1e-6f;
      bool atCorner = (xx - ax) * (xx - ax) + (xz - az) * (xz - az) < near2 ||
                      (xx - bx) * (xx - bx) + (xz - bz) * (xz - bz) < near2;
      float rest = std::sqrt((tx - xx) * (tx - xx) + (tz - xz) * (tz - xz));
      if (atCorner && rest > 0) {
        // Probes at most 0.001 units past the corner and not beyond the target. Only the polygon
        // lookup uses the probe; the walk itself stays at the corner.
        float ahead = std::min(rest, 1e-3f) / rest;
        next = PolyAt(xx + (tx - xx) * ahead, xz + (tz - xz) * ahead, cur, filter);
        if (next >= 0) ++fanHops;
      }
    }
    px = xx;
    pz = xz;
    if (next >= 0) {
      cur = next;
      if (visited) visited->push_back(cur);
      continue;
    }
    w.blocked = true;
    float len = std::sqrt(len2);
    // The edge direction turned left, which is inward for counter-clockwise winding: an edge along
    // +x gives (0, 0, 1).
    w.wallNormal = len > 0 ? Vector3{-ez / len, 0, ex / len} : Vector3{};
    // One slide per move: a second wall stops the walk where it was hit.
    if (!slide || slid) {
      tx = px;
      tz = pz;
      break;
    }
    // Keep the part of the move along the wall, within this edge.
    slid = true;
    // Adds the rest of the move, projected on the edge, to the crossing's place on it. On edge
    // (0,0)-(10,0), hit at (4,0) with target (6,-3), t is 0.4 + 20/100 = 0.6 and the new target is
    // (6,0). The loop then walks to it from the same polygon.
    float t = len2 > 0 ? Mathf::Clamp01(along + ((tx - xx) * ex + (tz - xz) * ez) / len2) : 0.0f;
    tx = ax + ex * t;
    tz = az + ez * t;
  }
  w.poly = cur;
  // The height comes from the plane of the final polygon, so the y of start and end has no effect.
  w.reached = {px, HeightAt(cur, px, pz), pz};
  return w;
}

}  // namespace cf
