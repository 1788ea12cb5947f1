/*
 * Turns an outline with holes into counter-clockwise triangles in the x/z plane, and can then flip
 * edges to improve their shape. TriangulatePolygon cleans and checks the rings, winds the outline
 * and the holes in opposite directions, and lets Clipper merge them into a single ring that is cut
 * up ear by ear. Triangles carry the points' own index values, not positions in a ring.
 * DelaunayFlip is a separate pass over a finished triangle list and looks its corners up in verts
 * by those numbers. Bad input leads to a warning and a skipped ring or a best effort, not to an
 * error return.
 */
#include "engine/nav/nav_triangulation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace cf::navgeom {

namespace {

// Twice the signed area of triangle abc: positive when a, b, c turn counter-clockwise with x to
// the right and z up, zero when they lie on one line. For (0,0), (1,0), (0,1) it gives 1.
double Orient(double ax, double az, double bx, double bz, double cx, double cz) {
  return (bx - ax) * (cz - az) - (bz - az) * (cx - ax);
}
double Orient(const Point2& a, const Point2& b, const Point2& c) { return Orient(a.x, a.z, b.x, b.z, c.x, c.z); }

bool SamePlace(const Point2& a, const Point2& b) { return a.x == b.x && a.z == b.z; }

// A tolerance for areas, scaled to the size of the points involved.
double AreaEps(const Ring& r) {
  // One range covers both axes, so distance from the origin counts too: x in 100..110 with z in
  // 0..10 gives s = 110 and a tolerance of 1.21e-8. Large coordinates lose precision in Orient,
  // and the tolerance grows with them.
  double lo = std::numeric_limits<double>::max(), hi = -lo;
  for (const Point2& p : r) {
    lo = std::min({lo, p.x, p.z});
    hi = std::max({hi, p.x, p.z});
  }
  double s = r.empty() ? 1.0 : std::max(1.0, hi - lo);
  return s * s * 1e-12;
}

// Only a bounding box test, so it is meaningful just for a point already known to lie on the line
// through a and b.
bool OnSegment(const Point2& a, const Point2& b, const Point2& p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.z, b.z) <= p.z &&
         p.z <= std::max(a.z, b.z);
}

int SignOf(double v, double eps) { return v > eps ? 1 : (v < -eps ? -1 : 0); }

// True when segments ab and cd share any point.
bool SegmentsTouch(const Point2& a, const Point2& b, const Point2& c, const Point2& d, double eps) {
  int o1 = SignOf(Orient(a, b, c), eps), o2 = SignOf(Orient(a, b, d), eps);
  int o3 = SignOf(Orient(c, d, a), eps), o4 = SignOf(Orient(c, d, b), eps);
  // Each segment's ends must not lie strictly on the same side of the other's line. Fully
  // collinear segments have four zero signs, fail this test and are settled by the OnSegment
  // checks below.
  if (o1 != o2 && o3 != o4 && o1 * o2 <= 0 && o3 * o4 <= 0) {
    if (o1 != 0 || o2 != 0) return true;
  }
  if (o1 == 0 && OnSegment(a, b, c)) return true;
  if (o2 == 0 && OnSegment(a, b, d)) return true;
  if (o3 == 0 && OnSegment(c, d, a)) return true;
  if (o4 == 0 && OnSegment(c, d, b)) return true;
  return false;
}

bool PointInRing(const Ring& r, double x, double z) {
  bool in = false;
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
    const Point2 &a = r[i], &b = r[j];
    // Counts crossings of a ray towards +x; an odd number means inside. Comparing with > at both
    // ends counts a corner shared by two edges once, and leaves out level edges, which would
    // divide by zero.
    if ((a.z > z) != (b.z > z) && x < (b.x - a.x) * (z - a.z) / (b.z - a.z) + a.x) in = !in;
  }
  return in;
}

struct Box {
  double x0, z0, x1, z1;
};
// Needs at least one point; callers run CleanRing first, which rejects rings of fewer than three.
Box BoxOf(const Ring& r) {
  Box b{r[0].x, r[0].z, r[0].x, r[0].z};
  for (const Point2& p : r) {
    b.x0 = std::min(b.x0, p.x);
    b.z0 = std::min(b.z0, p.z);
    b.x1 = std::max(b.x1, p.x);
    b.z1 = std::max(b.z1, p.z);
  }
  return b;
}
bool BoxesOverlap(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.z0 <= b.z1 && b.z0 <= a.z1; }

// Compares the edges only, so a ring lying wholly within the other does not count as touching. The
// hole checks add PointInRing for that case.
bool RingsTouch(const Ring& a, const Ring& b, double eps) {
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j)
      if (SegmentsTouch(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()], eps)) return true;
  return false;
}

// The clipping ring: a doubly linked list of points.
struct Node {
  // index is the caller's number for the point and goes into the triangles; prev and next are
  // positions in nodes_. Bridges make several nodes share one index.
  double x, z;
  int index;
  int prev, next;
};

class Clipper {
 public:
  explicit Clipper(double eps) : eps_(eps) {}

  int AddRing(const Ring& r) {
    int first = static_cast<int>(nodes_.size());
    int n = static_cast<int>(r.size());
    // Closes the ring on itself: four points added at position 10 become nodes 10 to 13, where 10
    // has prev 13 and next 11.
    for (int i = 0; i < n; ++i)
      nodes_.push_back(Node{r[i].x, r[i].z, r[i].index, first + (i + n - 1) % n, first + (i + 1) % n});
    return first;
  }

  // Joins the hole ring (starting anywhere) into the outer ring with a pair of
  // coincident bridge edges. Returns false when no visible outer vertex exists.
  bool EliminateHole(int holeStart, int outerStart) {
    // The hole's rightmost point, the lower z on a tie, is where the search starts: no other part
    // of this hole lies to its right, so the ray cannot hit the hole itself.
    int m = holeStart;
    for (int p = nodes_[holeStart].next; p != holeStart; p = nodes_[p].next)
      if (nodes_[p].x > nodes_[m].x || (nodes_[p].x == nodes_[m].x && nodes_[p].z < nodes_[m].z)) m = p;
    int r = FindBridge(m, outerStart);
    if (r < 0) return false;
    Split(r, m);
    return true;
  }

  void Clip(int start, std::vector<Triangle>& out, bool& forced) {
    int count = 1;
    for (int p = nodes_[start].next; p != start; p = nodes_[p].next) ++count;
    // stop marks where the current turn began. It moves after each removal, so reaching it again
    // means that every remaining corner was tried and none was an ear.
    int ear = start, stop = start;
    // Each clip removes one node; the guard only trips on a broken ring.
    long guard = static_cast<long>(count) * count * 4 + 64;
    while (count > 3 && guard-- > 0) {
      int a = nodes_[ear].prev, c = nodes_[ear].next;
      if (IsEar(a, ear, c)) {
        Emit(a, ear, c, out);
        Remove(ear);
        --count;
        // Moves on past c rather than trying it next, which spreads the cuts round the ring
        // instead of fanning thin triangles out of one corner.
        ear = nodes_[c].next;
        stop = ear;
        continue;
      }
      ear = nodes_[ear].next;
      if (ear != stop) continue;
      // A full turn without an ear: drop a flat or repeated point if there is one...
      int flat = FindFlat(ear);
      if (flat >= 0) {
        ear = nodes_[flat].next;
        Remove(flat);
        --count;
        stop = ear;
        continue;
      }
      // ...otherwise the ring overlaps itself; clip the first convex corner anyway.
      forced = true;
      // If no corner is convex, pick stays at ear and Emit drops its triangle, but the node is
      // still removed, so count falls and the loop ends.
      int pick = ear;
      for (int p = nodes_[ear].next; p != ear; p = nodes_[p].next)
        if (Orient(At(nodes_[p].prev), At(p), At(nodes_[p].next)) > eps_) {
          pick = p;
          break;
        }
      a = nodes_[pick].prev;
      c = nodes_[pick].next;
      Emit(a, pick, c, out);
      Remove(pick);
      --count;
      ear = nodes_[c].next;
      stop = ear;
    }
    if (count == 3) Emit(nodes_[ear].prev, ear, nodes_[ear].next, out);
  }

 private:
  Point2 At(int i) const { return Point2{nodes_[i].x, nodes_[i].z, nodes_[i].index}; }

  void Emit(int a, int b, int c, std::vector<Triangle>& out) const {
    // Skips triangles with no more area than the tolerance, so whatever reaches out is
    // counter-clockwise, even from a forced cut.
    if (Orient(At(a), At(b), At(c)) > eps_) out.push_back({nodes_[a].index, nodes_[b].index, nodes_[c].index});
  }

  // Only unlinks the node. It stays in nodes_ with its old links, so the positions held by other
  // nodes and by callers remain valid.
  void Remove(int i) {
    nodes_[nodes_[i].prev].next = nodes_[i].next;
    nodes_[nodes_[i].next].prev = nodes_[i].prev;
  }

  int FindFlat(int start) const {
    int p = start;
    do {
      const Node& n = nodes_[p];
      if (std::fabs(Orient(At(n.prev), At(p), At(n.next))) <= eps_) return p;
      p = n.next;
    } while (p != start);
    return -1;
  }

  bool IsEar(int a, int b, int c) const {
    Point2 A = At(a), B = At(b), C = At(c);
    if (Orient(A, B, C) <= eps_) return false;
    for (int p = nodes_[c].next; p != a; p = nodes_[p].next) {
      Point2 P = At(p);
      // Bridges repeat points, so a copy of a corner may turn up elsewhere in the ring. It would
      // lie on the triangle's border and block the ear for no reason.
      if (SamePlace(P, A) || SamePlace(P, B) || SamePlace(P, C)) continue;
      // The negative tolerance makes points on the border count as inside, so an ear is not cut
      // along an edge that another corner touches.
      if (Orient(A, B, P) >= -eps_ && Orient(B, C, P) >= -eps_ && Orient(C, A, P) >= -eps_) return false;
    }
    return true;
  }

  // Whether pt lies inside the ring's interior angle at node i.
  bool WedgeContains(int i, double x, double z) const {
    const Node &a = nodes_[nodes_[i].prev], &b = nodes_[i], &c = nodes_[nodes_[i].next];
    bool left1 = Orient(a.x, a.z, b.x, b.z, x, z) > 0;
    bool left2 = Orient(b.x, b.z, c.x, c.z, x, z) > 0;
    // At a convex corner the point must be left of both edges; at a reflex one, left of either is
    // enough, as the interior spans more than half a turn.
    if (Orient(a.x, a.z, b.x, b.z, c.x, c.z) >= 0) return left1 && left2;
    return left1 || left2;
  }

  // Among the nodes at the same place as i (bridges repeat points), the one
  // whose corner faces (x, z).
  int FacingCopy(int i, int outerStart, double x, double z) const {
    if (WedgeContains(i, x, z)) return i;
    int p = outerStart;
    do {
      if (p != i && nodes_[p].x == nodes_[i].x && nodes_[p].z == nodes_[i].z && WedgeContains(p, x, z)) return p;
      p = nodes_[p].next;
    } while (p != outerStart);
    return i;
  }

  // A ray from the hole's rightmost point towards +x finds the nearest outer
  // edge; the bridge goes to the visible vertex of that edge, or to the vertex
  // inside the triangle it spans that is closest in angle to the ray.
  int FindBridge(int m, int outerStart) const {
    const double mx = nodes_[m].x, mz = nodes_[m].z;
    int edge = -1;
    double qx = std::numeric_limits<double>::infinity();
    int p = outerStart;
    do {
      const Node &a = nodes_[p], &b = nodes_[a.next];
      // The outline runs counter-clockwise, so an edge seen from inside along +x climbs in z.
      // Falling edges show their outer side and level ones have no single crossing.
      if (a.z <= mz && b.z >= mz && b.z != a.z) {
        // For an edge from (10,0) to (6,8) and mz = 2 this gives 10 + 2 * -4 / 8 = 9.
        double x = a.x + (mz - a.z) * (b.x - a.x) / (b.z - a.z);
        if (x >= mx && x < qx) {
          qx = x;
          edge = p;
        }
      }
      p = a.next;
    } while (p != outerStart);
    if (edge < 0) return -1;

    const Node &a = nodes_[edge], &b = nodes_[a.next];
    // The ray hits a corner exactly, so that corner is visible and needs no blocking test, only
    // the choice of the right copy.
    if (qx == a.x && mz == a.z) return FacingCopy(edge, outerStart, mx, mz);
    if (qx == b.x && mz == b.z) return FacingCopy(a.next, outerStart, mx, mz);
    // The end with the larger x is taken, so the triangle to search lies to the right of the hole
    // point. In the example above that is (10,0).
    int cand = a.x > b.x ? edge : a.next;
    const Node& P = nodes_[cand];

    // Vertices inside triangle (M, I, P) would block the bridge to P.
    Point2 M{mx, mz, -1}, I{qx, mz, -1}, PP{P.x, P.z, -1};
    // The candidate may be above or below the ray; multiplying by sgn lets one set of tests serve
    // both windings of the triangle.
    double sgn = Orient(M, I, PP) >= 0 ? 1.0 : -1.0;
    int best = cand;
    double bestTan = std::numeric_limits<double>::infinity();
    p = outerStart;
    do {
      const Node& q = nodes_[p];
      if (p != cand && !(q.x == P.x && q.z == P.z) && q.x > mx) {
        Point2 Q{q.x, q.z, -1};
        if (sgn * Orient(M, I, Q) >= 0 && sgn * Orient(I, PP, Q) >= 0 && sgn * Orient(PP, M, Q) >= 0) {
          // Slope of the line to q against the ray. The smallest slope wins, as no other vertex in
          // the triangle can then cut across the bridge; on a tie the nearer vertex does.
          double tan = std::fabs(mz - q.z) / (q.x - mx);
          if ((tan < bestTan || (tan == bestTan && q.x < nodes_[best].x)) && WedgeContains(p, mx, mz)) {
            bestTan = tan;
            best = p;
          }
        }
      }
      p = q.next;
    } while (p != outerStart);
    return FacingCopy(best, outerStart, mx, mz);
  }

  // Links outer node r to hole node m with two coincident edges.
  void Split(int r, int m) {
    // Both ends are duplicated so that the ring can walk in and back out: r, m, round the hole,
    // m2, r2, then r's old next. A ring of 4 and a hole of 4 become one ring of 10 nodes, which
    // yields 8 triangles.
    int r2 = static_cast<int>(nodes_.size());
    nodes_.push_back(nodes_[r]);
    int m2 = static_cast<int>(nodes_.size());
    nodes_.push_back(nodes_[m]);
    int rNext = nodes_[r].next, mPrev = nodes_[m].prev;
    nodes_[r].next = m;
    nodes_[m].prev = r;
    nodes_[mPrev].next = m2;
    nodes_[m2].prev = mPrev;
    nodes_[m2].next = r2;
    nodes_[r2].prev = m2;
    nodes_[r2].next = rNext;
    nodes_[rNext].prev = r2;
  }

  std::vector<Node> nodes_;
  double eps_;
};

}  // namespace

// Twice the enclosed area, positive for a counter-clockwise ring; the unit square gives 2.
double SignedArea2(const Ring& ring) {
  double a = 0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    a += ring[j].x * ring[i].z - ring[i].x * ring[j].z;
  return a;
}

bool CleanRing(Ring& ring) {
  double eps = AreaEps(ring);
  // Dropping a point can make its neighbours flat or equal, so passes repeat until one removes
  // nothing.
  bool changed = true;
  while (changed && ring.size() >= 3) {
    changed = false;
    for (std::size_t i = 0; i < ring.size() && ring.size() >= 3; ++i) {
      std::size_t n = ring.size();
      const Point2& prev = ring[(i + n - 1) % n];
      const Point2& cur = ring[i];
      const Point2& next = ring[(i + 1) % n];
      bool repeated = cur.index == next.index || SamePlace(cur, next);
      if (repeated || std::fabs(Orient(prev, cur, next)) <= eps) {
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        // At i = 0 this wraps round, and the loop's ++i brings it back to 0, so the point that
        // moved into this place is examined as well.
        --i;
      }
    }
  }
  return ring.size() >= 3 && std::fabs(SignedArea2(ring)) > eps;
}

bool RingSelfIntersects(const Ring& ring) {
  std::size_t n = ring.size();
  double eps = AreaEps(ring);
  // Starts at i + 2 because adjacent edges share a corner and would always count as touching.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      if (SegmentsTouch(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n], eps)) return true;
    }
  return false;
}

// Appends to out and warnings without clearing them. The rings are taken by value because they are
// cleaned and reversed here.
void TriangulatePolygon(Ring outline, std::vector<Ring> holes, std::vector<Triangle>& out,
                        std::vector<std::string>& warnings) {
  if (!CleanRing(outline)) {
    warnings.push_back("outline has fewer than three distinct points or no area");
    return;
  }
  if (SignedArea2(outline) < 0) std::reverse(outline.begin(), outline.end());
  if (RingSelfIntersects(outline)) warnings.push_back("outline crosses itself; triangles may overlap");
  double eps = AreaEps(outline);

  // Keep the holes that are clean, inside the outline and apart from each other.
  std::vector<Ring> kept;
  std::vector<Box> keptBoxes;
  Box outerBox = BoxOf(outline);
  for (std::size_t h = 0; h < holes.size(); ++h) {
    Ring& hole = holes[h];
    std::string which = "hole " + std::to_string(h);
    if (!CleanRing(hole)) {
      warnings.push_back(which + " is degenerate; skipped");
      continue;
    }
    Box box = BoxOf(hole);
    // One hole point inside the outline is enough once the rings are known not to touch, since the
    // hole cannot then pass from inside to outside.
    if (!BoxesOverlap(box, outerBox) || !PointInRing(outline, hole[0].x, hole[0].z) || RingsTouch(hole, outline, eps)) {
      warnings.push_back(which + " is not strictly inside the outline; skipped");
      continue;
    }
    if (RingSelfIntersects(hole)) {
      warnings.push_back(which + " crosses itself; skipped");
      continue;
    }
    bool clash = false;
    for (std::size_t k = 0; k < kept.size() && !clash; ++k) {
      if (!BoxesOverlap(box, keptBoxes[k])) continue;
      // Without touching edges, two holes can only clash by one containing the other, so a point
      // of each is tested against the other. The earlier hole in the input is the one kept.
      clash = RingsTouch(hole, kept[k], eps) || PointInRing(kept[k], hole[0].x, hole[0].z) ||
              PointInRing(hole, kept[k][0].x, kept[k][0].z);
    }
    if (clash) {
      warnings.push_back(which + " touches or overlaps another hole; skipped");
      continue;
    }
    // Holes run clockwise, against the outline, so the area to fill stays on the left all along
    // the merged ring.
    if (SignedArea2(hole) > 0) std::reverse(hole.begin(), hole.end());
    kept.push_back(std::move(hole));
    keptBoxes.push_back(box);
  }

  Clipper clip(eps);
  int outer = clip.AddRing(outline);
  // Rightmost holes first, so a bridge never crosses a hole not yet joined.
  std::vector<std::size_t> order(kept.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (keptBoxes[a].x1 != keptBoxes[b].x1) return keptBoxes[a].x1 > keptBoxes[b].x1;
    return a < b;
  });
  for (std::size_t i : order) {
    int start = clip.AddRing(kept[i]);
    // When joining fails, the hole's nodes stay unlinked and Clip never reaches them, so its area
    // is filled. outer remains a valid start because Split keeps existing nodes in place.
    if (!clip.EliminateHole(start, outer)) warnings.push_back("a hole could not be joined to the outline; skipped");
  }
  bool forced = false;
  clip.Clip(outer, out, forced);
  if (forced) warnings.push_back("polygon overlaps itself; triangulated as well as possible");
}

// Expects counter-clockwise triangles. If two of them hold the same edge in the same direction,
// the list is left unchanged.
void DelaunayFlip(std::vector<Triangle>& tris, const std::vector<Point2>& verts) {
  auto key = [](int a, int b) {
    // Direction matters: (1,2) and (2,1) get different keys, and two neighbours hold their shared
    // edge in opposite directions.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
  };
  // Directed edge -> triangle that has it.
  std::unordered_map<std::uint64_t, int> owner;
  owner.reserve(tris.size() * 4);
  for (int t = 0; t < static_cast<int>(tris.size()); ++t)
    for (int k = 0; k < 3; ++k)
      if (!owner.emplace(key(tris[t][k], tris[t][(k + 1) % 3]), t).second) return;  // not a clean mesh; leave it

  std::vector<std::pair<int, int>> stack;
  for (const Triangle& t : tris)
    for (int k = 0; k < 3; ++k) {
      int u = t[k], v = t[(k + 1) % 3];
      // u < v stacks a shared edge once instead of twice. A border edge has no reverse entry, so
      // it is never flipped and the outline survives.
      if (u < v && owner.count(key(v, u))) stack.emplace_back(u, v);
    }

  auto third = [](const Triangle& t, int u, int v) {
    for (int k = 0; k < 3; ++k)
      if (t[k] != u && t[k] != v) return t[k];
    return t[0];
  };
  auto P = [&](int i) -> const Point2& { return verts[static_cast<std::size_t>(i)]; };

  // Bounds the work if rounding makes flips repeat: 50 triangles allow 1100 steps. Each flip is
  // complete in itself, so stopping early still leaves a valid mesh.
  long guard = static_cast<long>(tris.size()) * 20 + 100;
  while (!stack.empty() && guard-- > 0) {
    auto [u, v] = stack.back();
    stack.pop_back();
    auto i1 = owner.find(key(u, v)), i2 = owner.find(key(v, u));
    // Entries can be stale: an earlier flip may have removed the edge, and the outer edges stacked
    // below may lie on the border.
    if (i1 == owner.end() || i2 == owner.end()) continue;
    int t1 = i1->second, t2 = i2->second;
    int p = third(tris[t1], u, v), q = third(tris[t2], u, v);
    const Point2 &A = P(u), &B = P(v), &C = P(p), &D = P(q);
    // (u, v, p) is counter-clockwise; q inside its circumcircle breaks Delaunay.
    double adx = A.x - D.x, adz = A.z - D.z, bdx = B.x - D.x, bdz = B.z - D.z, cdx = C.x - D.x, cdz = C.z - D.z;
    double ad = adx * adx + adz * adz, bd = bdx * bdx + bdz * bdz, cd = cdx * cdx + cdz * cdz;
    double det = ad * (bdx * cdz - cdx * bdz) - bd * (adx * cdz - cdx * adz) + cd * (adx * bdz - bdx * adz);
    double scale = ad + bd + cd;
    // det grows with the fourth power of length, hence the squared scale. Four corners of a square
    // give det = 0 and keep their diagonal; flipping on a tie could go back and forth for ever.
    if (det <= 1e-10 * scale * scale) continue;
    // The flipped diagonal must lie inside the quad.
    if (!(Orient(C, D, A) < 0 && Orient(C, D, B) > 0)) continue;
    double e = 1e-12 * scale;
    // Refuses a flip that would leave either new triangle almost without area.
    if (Orient(A, D, C) <= e || Orient(B, C, D) <= e) continue;
    // All six old directed edges go before the triangles are overwritten, as the keys are read
    // from them. The outer four return with their new owners, and u-v gives way to p-q.
    for (int k = 0; k < 3; ++k) {
      owner.erase(key(tris[t1][k], tris[t1][(k + 1) % 3]));
      owner.erase(key(tris[t2][k], tris[t2][(k + 1) % 3]));
    }
    tris[t1] = {u, q, p};
    tris[t2] = {v, p, q};
    for (int k = 0; k < 3; ++k) {
      owner[key(tris[t1][k], tris[t1][(k + 1) % 3])] = t1;
      owner[key(tris[t2][k], tris[t2][(k + 1) % 3])] = t2;
    }
    // The outer edges now face a different opposite corner, so each must be tested again.
    stack.emplace_back(std::min(u, q), std::max(u, q));
    stack.emplace_back(std::min(q, v), std::max(q, v));
    stack.emplace_back(std::min(v, p), std::max(v, p));
    stack.emplace_back(std::min(p, u), std::max(p, u));
  }
}

}  // namespace cf::navgeom
