#pragma once
// Triangulation of walkable ground polygons in the XZ plane: ear clipping with
// hole bridging, then Delaunay edge flips so the triangles are not needlessly
// thin. Works on double-precision 2D points that carry a vertex index, so the
// caller keeps heights and shared vertices.
#include <array>
#include <string>
#include <vector>

namespace cf::navgeom {

struct Point2 {
  double x = 0, z = 0;
  int index = -1;  // the caller's vertex index
};
using Ring = std::vector<Point2>;
using Triangle = std::array<int, 3>;  // vertex indices, counter-clockwise in (x, z)

// Twice the signed area of a ring; positive when counter-clockwise in (x, z).
double SignedArea2(const Ring& ring);

// Drops repeated points (same index or same place), spikes and points on a
// straight line between their neighbours. Returns false when fewer than three
// points or no area remain.
bool CleanRing(Ring& ring);

// True when two edges of the ring cross or touch away from their shared corner.
bool RingSelfIntersects(const Ring& ring);

// Triangulates outline minus holes. Either winding is accepted. Holes that are
// degenerate, outside the outline, touching it or overlapping another hole are
// left out and described in warnings. The output is wound counter-clockwise.
// Never fails on bad input: a polygon that cannot be clipped cleanly still
// gives triangles (and a warning).
void TriangulatePolygon(Ring outline, std::vector<Ring> holes, std::vector<Triangle>& out,
                        std::vector<std::string>& warnings);

// Flips interior edges until every pair of neighbouring triangles meets the
// Delaunay condition. Edges that only one triangle uses stay where they are,
// so the outline and the holes are kept. verts[i] is vertex i.
void DelaunayFlip(std::vector<Triangle>& tris, const std::vector<Point2>& verts);

}  // namespace cf::navgeom
