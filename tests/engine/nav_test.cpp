// The navigation layer: building meshes from walkable outlines, path and point
// queries, surfaces, and agents walking on the mesh.
#include "engine/nav/nav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"

using namespace cf;

namespace {

using Outline = std::vector<Vector3>;

// Even-odd test in the x/z plane: counts the edges crossed by a ray towards +x, and an odd count
// is inside. For the square 0..10 and the point (5, 5) only the edge at x 10 lies ahead, so the
// answer flips once. Winding does not matter, and the code shares nothing with the mesh builder,
// so it can serve as its judge.
bool InsideOutline(const Outline& r, float x, float z) {
  bool in = false;
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
    const Vector3 &a = r[i], &b = r[j];
    // The first half is true only if the edge's ends lie on different sides of z, so the division
    // is never by zero. Counting just one end as above makes a ray through a corner cross once and
    // not twice.
    if ((a.z > z) != (b.z > z) && x < (b.x - a.x) * (z - a.z) / (b.z - a.z) + a.x) in = !in;
  }
  return in;
}

// Smallest x/z distance to any edge, the closing one included. An outline without points gives
// infinity, which counts as far from everything.
float DistToOutline(const Outline& r, float x, float z) {
  float best = INFINITY;
  for (std::size_t i = 0; i < r.size(); ++i) {
    Vector3 a = r[i], b = r[(i + 1) % r.size()];
    float ex = b.x - a.x, ez = b.z - a.z, len2 = ex * ex + ez * ez;
    // Projects the point on the edge and clamps to its ends. For the edge (0, 0) to (10, 0) and
    // the point (12, 3), t is 1.2, clamped to 1, and the distance is sqrt(4 + 9), about 3.6. An
    // edge of length zero uses its first point.
    float t = len2 > 0 ? Mathf::Clamp01(((x - a.x) * ex + (z - a.z) * ez) / len2) : 0;
    float dx = a.x + ex * t - x, dz = a.z + ez * t - z;
    best = std::min(best, std::sqrt(dx * dx + dz * dz));
  }
  return best;
}

// Asks at height 0 with a sideways slack of 1e-4 for rounding at the edges, and accepts surfaces
// up to 1 above or below. It is meant for the flat meshes at height 0 in these tests.
bool OnMesh(const NavMeshData& m, float x, float z) {
  NavMeshData::Nearest n;
  return m.FindNearest({x, 0, z}, 1e-4f, 1.0f, INFINITY, NavQueryFilter{}, n);
}

// 20 x 20 floor with a wall-like obstacle in the middle: x 8..12, z 4..16.
NavMeshBuildPolygon FloorWithPillar() {
  NavMeshBuildPolygon p;
  p.outline = NavMeshBuildPolygon::Rectangle(0, 0, 20, 20);
  // Leaves lanes 8 wide to the west and east and 4 wide to the north and south, so there are two
  // ways round, equally long for points at z 10.
  p.holes.push_back(NavMeshBuildPolygon::Rectangle(8, 4, 12, 16));
  return p;
}

// Shrunk by 0.01 on each side, because paths and agents may touch the wall and turn exactly on its
// corners.
bool InPillar(Vector3 p) { return p.x > 8.01f && p.x < 11.99f && p.z > 4.01f && p.z < 15.99f; }

// Points along every leg of a path.
std::vector<Vector3> Sampled(const std::vector<Vector3>& corners) {
  // Each leg gives 51 points with both ends included, so inner corners appear twice. Fewer than
  // two corners give an empty list, and a loop over it checks nothing; callers test the corner
  // count first where that matters.
  std::vector<Vector3> out;
  for (std::size_t i = 1; i < corners.size(); ++i)
    for (int s = 0; s <= 50; ++s) out.push_back(Vector3::Lerp(corners[i - 1], corners[i], s / 50.0f));
  return out;
}

// Sum of the legs in three dimensions; 0 for a path of fewer than two corners.
float Length(const std::vector<Vector3>& c) {
  float l = 0;
  for (std::size_t i = 1; i < c.size(); ++i) l += Vector3::Distance(c[i - 1], c[i]);
  return l;
}

// Takes over the log for its lifetime and keeps the warnings, so a test can count them. The sink
// holds the object's address, so it must stay where it was made, and nested captures have to end
// in reverse order to restore the right sink.
class LogCapture {
 public:
  LogCapture() {
    previous_ = Debug::SetSink([this](LogLevel level, std::string_view msg) {
      // Other levels are dropped here and do not reach the previous sink.
      if (level == LogLevel::Warning) warnings.emplace_back(msg);
    });
  }
  ~LogCapture() { Debug::SetSink(previous_); }
  std::vector<std::string> warnings;

 private:
  Debug::Sink previous_;
};

}  // namespace

// ---- Building ----------------------------------------------------------------------

struct ShapeCase {
  const char* name;
  Outline outline;
  std::vector<Outline> holes;
};

// Lets the test framework print a case by name instead of as raw bytes. It is found by argument
// lookup, so it has to live in the namespace of the type.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class NavBuildShapes : public ::testing::TestWithParam<ShapeCase> {};

// Every point clearly inside the outline and outside the holes is on the mesh,
// every other point is not, and the polygons are convex and cover the exact area.
TEST_P(NavBuildShapes, CoversExactlyTheWalkableArea) {
  const ShapeCase& c = GetParam();
  NavMeshBuildPolygon p;
  p.outline = c.outline;
  p.holes = c.holes;
  LogCapture log;
  auto mesh = NavMeshData::Build({p});
  // The message is built only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(mesh->warnings().empty()) << mesh->warnings().front();

  // Shoelace formula: half the summed cross products of neighbouring corners. A 10 by 10 square
  // sums to 200 in size and gives 100. The absolute value makes clockwise and counterclockwise
  // outlines equal.
  auto ringArea = [](const Outline& r) {
    double a = 0;
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) a += r[j].x * r[i].z - r[i].x * r[j].z;
    return std::fabs(a) * 0.5;
  };
  double expected = ringArea(c.outline);
  // Plain subtraction is right only because the holes in the cases lie inside the outline and do
  // not overlap.
  for (const Outline& h : c.holes) expected -= ringArea(h);
  // The area catches what the sampling below may miss, such as thin gaps or polygons lying over
  // one another.
  EXPECT_NEAR(mesh->area(), expected, 1e-3 * expected);

  for (int i = 0; i < mesh->polyCount(); ++i) {
    const auto& poly = mesh->poly(i);
    // Also the promise that the corner loop may wrap with a small modulo: a polygon has at most
    // six corners.
    ASSERT_LE(poly.vertCount, 6);
    for (int k = 0; k < poly.vertCount; ++k) {
      Vector3 a = mesh->vertex(mesh->polyVertex(i, k));
      Vector3 b = mesh->vertex(mesh->polyVertex(i, (k + 1) % poly.vertCount));
      Vector3 d = mesh->vertex(mesh->polyVertex(i, (k + 2) % poly.vertCount));
      // Cross product of two edges in a row. For (0, 0), (10, 0), (10, 10) it is 10 * 10 - 0 * 0 =
      // 100, a left turn with x to the right and z up. Each corner must turn that way; the small
      // negative bound lets corners on a straight line pass.
      float turn = (b.x - a.x) * (d.z - b.z) - (b.z - a.z) * (d.x - b.x);
      EXPECT_GE(turn, -1e-4f) << "polygon " << i << " is not convex";
    }
  }

  // The bounding box of the outline; the sampling goes 1 beyond it on each side, so ground that
  // should not exist is tested too.
  Vector3 lo = c.outline[0], hi = c.outline[0];
  for (const Vector3& v : c.outline) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  int checked = 0;
  // The steps do not divide the shapes' coordinates, so samples drift across edges and columns and
  // do not keep hitting the same lines.
  for (float x = lo.x - 1; x <= hi.x + 1; x += 0.37f)
    for (float z = lo.z - 1; z <= hi.z + 1; z += 0.41f) {
      bool near = DistToOutline(c.outline, x, z) < 0.01f;
      bool inside = InsideOutline(c.outline, x, z);
      for (const Outline& h : c.holes) {
        near = near || DistToOutline(h, x, z) < 0.01f;
        inside = inside && !InsideOutline(h, x, z);
      }
      // Within 0.01 of an edge rounding may decide either way, so such a point proves nothing.
      if (near) continue;
      ++checked;
      ASSERT_EQ(OnMesh(*mesh, x, z), inside) << "at " << x << ", " << z;
    }
  // Guards against a pass in which nearly all samples were skipped. The 10 by 10 square alone has
  // about 1000 of them.
  EXPECT_GT(checked, 100);
}

// Each entry stresses the builder in its own way: winding, many notches, concave holes, and holes
// sharing rows and columns.
std::vector<ShapeCase> Shapes() {
  std::vector<ShapeCase> v;
  v.push_back({"Square", NavMeshBuildPolygon::Rectangle(0, 0, 10, 10), {}});
  v.push_back({"UShapeClockwise",
               {{0, 0, 0}, {0, 0, 10}, {3, 0, 10}, {3, 0, 3}, {7, 0, 3}, {7, 0, 10}, {10, 0, 10}, {10, 0, 0}},
               {}});
  // A bar with ten V-shaped notches cut from z 10 down to z 2. The loop walks back from right to
  // left to keep the outline in order: i = 9 adds (19.5, 10), (19, 2), (18.5, 10).
  Outline comb{{0, 0, 0}, {20, 0, 0}, {20, 0, 10}};
  for (int i = 9; i >= 0; --i) {
    comb.push_back({i * 2.0f + 1.5f, 0, 10});
    comb.push_back({i * 2.0f + 1.0f, 0, 2});
    comb.push_back({i * 2.0f + 0.5f, 0, 10});
  }
  comb.push_back({0, 0, 10});
  v.push_back({"Comb", comb, {}});
  // A triangle, a twelve-sided circle and an L shape, so convex and concave holes have to be
  // joined to one outline.
  v.push_back({"MixedHoles",
               NavMeshBuildPolygon::Rectangle(0, 0, 30, 20),
               {{{3, 0, 3}, {8, 0, 3}, {5, 0, 8}},
                NavMeshBuildPolygon::Circle(15, 10, 3, 12),
                {{20, 0, 4}, {27, 0, 4}, {27, 0, 16}, {24, 0, 16}, {24, 0, 7}, {20, 0, 7}}}});
  // Holes lined up on exact rows and columns, level with the outline's corners.
  std::vector<Outline> grid;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      grid.push_back(NavMeshBuildPolygon::Rectangle(2 + i * 4.0f, 2 + j * 4.0f, 4 + i * 4.0f, 4 + j * 4.0f));
  // Holes cover 2..4, 6..8 and so on up to 18..20 in both directions, leaving lanes 2 wide and an
  // area of 484 - 100 = 384.
  v.push_back({"GridOfHoles", NavMeshBuildPolygon::Rectangle(0, 0, 22, 22), grid});
  return v;
}

// The name becomes part of the test's name, so it must be unique and consist of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Shapes, NavBuildShapes, ::testing::ValuesIn(Shapes()),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadInput {
  const char* name;
  NavMeshBuildPolygon polygon;
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class NavBuildBadInput : public ::testing::TestWithParam<BadInput> {};

// Broken pieces are skipped with a warning; the good floor next to them still builds.
TEST_P(NavBuildBadInput, IsSkippedWithAWarning) {
  // Placed at 100..110, far from the bad pieces near the origin, so the checks at (105, 105) and
  // (5, 5) cannot influence each other.
  NavMeshBuildPolygon floor;
  floor.outline = NavMeshBuildPolygon::Rectangle(100, 100, 110, 110);
  LogCapture log;
  auto mesh = NavMeshData::Build({GetParam().polygon, floor});
  EXPECT_FALSE(log.warnings.empty());
  // Each warning goes both to the log and into the mesh's own list, so the counts must agree.
  EXPECT_EQ(log.warnings.size(), mesh->warnings().size());
  EXPECT_TRUE(OnMesh(*mesh, 105, 105));
  EXPECT_FALSE(OnMesh(*mesh, 5, 5));
}

// Entries give the outline, the holes and the area number in that order. In the last one the
// outline is fine and just the area number is refused.
std::vector<BadInput> BadInputs() {
  std::vector<BadInput> v;
  v.push_back({"Empty", {}});
  v.push_back({"TwoPoints", {{{0, 0, 0}, {10, 0, 10}}, {}, 0}});
  // Four distinct points, all on the line x = z: enough corners, but no area.
  v.push_back({"Collinear", {{{0, 0, 0}, {5, 0, 5}, {10, 0, 10}, {2, 0, 2}}, {}, 0}});
  // Five entries with two distinct points, so counting corners before removing repeats would let
  // it through.
  v.push_back({"RepeatedPoint", {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}}, {}, 0}});
  v.push_back({"NotANumber", {{{0, 0, 0}, {NAN, 0, 0}, {10, 0, NAN}}, {}, 0}});
  v.push_back({"BadArea", {NavMeshBuildPolygon::Rectangle(0, 0, 10, 10), {}, 40}});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Bad, NavBuildBadInput, ::testing::ValuesIn(BadInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

// A bad hole is dropped (its ground stays walkable); the other holes are kept.
TEST(NavBuild, BadHolesAreSkippedAndTheRestKept) {
  struct Case {
    const char* name;
    Outline hole;
  } cases[] = {
      {"degenerate", {{5, 0, 5}, {6, 0, 6}, {7, 0, 7}}},
      {"outside", NavMeshBuildPolygon::Rectangle(30, 30, 32, 32)},
      {"crossing the outline", NavMeshBuildPolygon::Rectangle(18, 8, 22, 12)},
      {"overlapping the good hole", NavMeshBuildPolygon::Rectangle(3, 3, 5, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshBuildPolygon p;
    p.outline = NavMeshBuildPolygon::Rectangle(0, 0, 20, 20);
    // The good hole comes first. In the overlapping case it is the one that stays, and the later
    // one is dropped.
    p.holes = {NavMeshBuildPolygon::Rectangle(2, 2, 4, 4), c.hole};
    LogCapture log;
    auto mesh = NavMeshData::Build({p});
    // Exactly one, so a bad hole is not reported again by later steps.
    EXPECT_EQ(log.warnings.size(), 1u);
    EXPECT_FALSE(OnMesh(*mesh, 3, 3)) << "the good hole is kept";
    EXPECT_TRUE(OnMesh(*mesh, 15, 15));
    // The full floor is 400 and the kept hole takes 2 * 2 = 4. Ground under the dropped hole still
    // counts.
    EXPECT_NEAR(mesh->area(), 400 - 4, 1e-2);
  }
}

// Heights come from the vertices: a ramp rises along x.
TEST(NavBuild, HeightsFollowTheVertices) {
  NavMeshBuildPolygon ramp;
  // Height goes from 0 at x 0 to 5 at x 10, so at x 4 it is 2.
  ramp.outline = {{0, 0, 0}, {10, 5, 0}, {10, 5, 10}, {0, 0, 10}};
  auto mesh = NavMeshData::Build({ramp});
  NavMeshData::Nearest n;
  ASSERT_TRUE(mesh->FindNearest({4, 10, 3}, 1, 100, INFINITY, NavQueryFilter{}, n));
  EXPECT_NEAR(n.point.y, 2.0f, 1e-4f);
  // The distance is measured straight down, 10 - 2 = 8, and not at a right angle to the slope,
  // which would give about 7.2. That is also why the vertical limit of the query has to be larger
  // than 8.
  EXPECT_NEAR(n.distance, 8.0f, 1e-4f);
}

// ---- Queries on the world's mesh ----------------------------------------------------

class NavQueryTest : public ::testing::Test {
 protected:
  // Active meshes belong to the current world, so the world member has to exist by now; members
  // are built before SetUp runs.
  void SetUp() override { NavMesh::SetActive(NavMeshData::Build({FloorWithPillar()})); }
  World world{7};
};

// The line from (2, 2) to (18, 3) passes the pillar at z between 2.4 and 2.6, below its edge at 4,
// so no turn is needed.
TEST_F(NavQueryTest, StraightPathWithoutObstacleHasTwoCorners) {
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({2, 0, 2}, {18, 0.5f, 3}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  ASSERT_EQ(path.corners.size(), 2u);
  EXPECT_EQ(path.corners[0], Vector3(2, 0, 2));
  EXPECT_EQ(path.corners[1], Vector3(18, 0, 3)) << "ends on the mesh surface";
}

// Checks the route in three ways: no sampled point lies inside the pillar, each turn is one of its
// corners, and one route has the length worked out by hand.
TEST_F(NavQueryTest, PathAroundAHoleGoesAroundIt) {
  struct Case {
    Vector3 from, to;
  } cases[] = {
      {{2, 0, 10}, {18, 0, 10}}, {{18, 0, 9}, {3, 0, 11}}, {{6, 0, 6}, {14, 0, 14}}, {{10, 0, 2}, {10, 0, 18}}};
  for (const Case& c : cases) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(c.from, c.to, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_EQ(path.corners.front(), c.from);
    EXPECT_EQ(path.corners.back(), c.to);
    for (const Vector3& p : Sampled(path.corners)) ASSERT_FALSE(InPillar(p)) << p.x << ", " << p.z;
    // The turns are the pillar's corners: the shortest way round.
    for (std::size_t i = 1; i + 1 < path.corners.size(); ++i) {
      Vector3 k = path.corners[i];
      // Exact comparison works because turns are taken from mesh corners, and these are small
      // whole numbers.
      EXPECT_TRUE((k.x == 8 || k.x == 12) && (k.z == 4 || k.z == 16)) << k.x << ", " << k.z;
    }
  }
  NavMeshPath path;
  NavMesh::CalculatePath({2, 0, 10}, {18, 0, 10}, NavMesh::AllAreas, path);
  // From (2, 10) to the pillar's corner (8, 4) is 6 across and 6 down, then 4 along the wall, then
  // the same diagonal again: about 20.97. The other side gives the same length, so it does not
  // matter which is chosen.
  float around = 2 * std::sqrt(6.0f * 6.0f + 6.0f * 6.0f) + 4;
  EXPECT_NEAR(Length(path.corners), around, 1e-3f);
}

// Brackets how far an end may lie off the mesh: 0.4 to the side passes and 0.6 does not; 0.9 in
// height passes and 1.5 does not. The wall of the pillar follows the same rule as the outer edge.
TEST_F(NavQueryTest, EndsMustBeOnOrNextToTheMesh) {
  struct Case {
    Vector3 p;
    bool valid;
  } cases[] = {
      {{5, 0, 5}, true},      {{5, 0.9f, 5}, true},  {{-0.4f, 0, 5}, true},
      {{5, 0, 20.45f}, true}, {{8.4f, 0, 10}, true}, {{5, 1.5f, 5}, false},
      {{-0.6f, 0, 5}, false}, {{10, 0, 10}, false},  {{50, 0, 50}, false},
  };
  for (const Case& c : cases) {
    NavMeshPath path;
    // A path from a point to itself needs just that point to be accepted, so it isolates the check
    // on the ends.
    EXPECT_EQ(NavMesh::CalculatePath(c.p, c.p, NavMesh::AllAreas, path), c.valid)
        << c.p.x << ", " << c.p.y << ", " << c.p.z;
    // A refused query still writes the path's status, so a caller may look at either.
    EXPECT_EQ(path.status, c.valid ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathInvalid);
    NavMeshPath toFar;
    // The same end is tried as start and as goal, because each could be checked by its own code.
    EXPECT_EQ(NavMesh::CalculatePath(c.p, {2, 0, 2}, NavMesh::AllAreas, toFar), c.valid);
    EXPECT_EQ(NavMesh::CalculatePath({2, 0, 2}, c.p, NavMesh::AllAreas, toFar), c.valid);
  }
}

// The search radius is a distance in three dimensions: (5, 3, 5) is found with 5 and missed with
// 2.9. (25, 4, 25) is sqrt(25 + 16 + 25), about 8.1, from the corner and out of reach.
TEST_F(NavQueryTest, SamplePositionFindsTheNearestPointOnTheMesh) {
  struct Case {
    Vector3 from;
    float maxDistance;
    bool found;
    Vector3 at;
  } cases[] = {
      {{5, 3, 5}, 5, true, {5, 0, 5}},         // above the floor
      {{-2, 0, 7}, 5, true, {0, 0, 7}},        // beside the outline
      {{9, 0, 10}, 5, true, {8, 0, 10}},       // inside the pillar, near its west side
      {{11.5f, 0, 15}, 5, true, {12, 0, 15}},  // inside the pillar, near its east side
      {{25, 4, 25}, 5, false, {}},             // too far
      {{5, 3, 5}, 2.9f, false, {}},
  };
  for (const Case& c : cases) {
    NavMeshHit hit;
    ASSERT_EQ(NavMesh::SamplePosition(c.from, hit, c.maxDistance, NavMesh::AllAreas), c.found) << c.from.x;
    // The flag in the result must agree with the return value, also on a miss.
    EXPECT_EQ(hit.hit, c.found);
    if (!c.found) continue;
    EXPECT_NEAR(Vector3::Distance(hit.position, c.at), 0, 1e-4f) << c.from.x;
    EXPECT_NEAR(hit.distance, Vector3::Distance(c.from, c.at), 1e-4f);
  }
}

TEST_F(NavQueryTest, RaycastStopsAtWalls) {
  NavMeshHit hit;
  // True means the ray was blocked. It starts at x 2 and meets the wall at x 8, so the distance is
  // 6.
  EXPECT_TRUE(NavMesh::Raycast({2, 0, 10}, {18, 0, 10}, hit, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.x, 8, 1e-3f);
  EXPECT_NEAR(hit.position.z, 10, 1e-3f);
  EXPECT_NEAR(hit.distance, 6, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-4f) << "the pillar's west face looks back along the ray";

  // An unblocked ray returns false, but the hit is still filled in with the place it reached.
  EXPECT_FALSE(NavMesh::Raycast({2, 0, 2}, {18, 0, 3}, hit, NavMesh::AllAreas));
  EXPECT_NEAR(Vector3::Distance(hit.position, {18, 0, 3}), 0, 1e-3f);

  // The outer edge stops a ray just like a hole does: the target at z 30 is cut off at z 20.
  EXPECT_TRUE(NavMesh::Raycast({2, 0, 2}, {2, 0, 30}, hit, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.z, 20, 1e-3f);
}

TEST(NavQuery, UnreachableIslandGivesAPartialPath) {
  World world;
  NavMeshBuildPolygon a, b;
  a.outline = NavMeshBuildPolygon::Rectangle(0, 0, 10, 10);
  b.outline = NavMeshBuildPolygon::Rectangle(20, 0, 30, 10);
  // The two squares are 10 apart and share no edge, so there is no way across.
  NavMesh::SetActive(NavMeshData::Build({a, b}));
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({2, 0, 2}, {25, 0, 5}, NavMesh::AllAreas, path));
  // The call returns true for a partial path, so callers that need to arrive have to read the
  // status.
  EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
  ASSERT_GE(path.corners.size(), 2u);
  EXPECT_NEAR(Vector3::Distance(path.corners.back(), {10, 0, 5}), 0, 1e-3f) << "nearest reachable point";
  // Within one island the path is complete.
  ASSERT_TRUE(NavMesh::CalculatePath({22, 0, 2}, {25, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
}

// Outlines that meet along an edge connect, even when their corners differ.
TEST(NavQuery, TouchingPolygonsConnect) {
  World world;
  NavMeshBuildPolygon left, upper, lower;
  // Its east edge at x 10 runs over z 0..10. The upper neighbour shares 6..10 of it and the lower
  // one 0..5, so neither meets it corner to corner and the builder has to link parts of edges.
  left.outline = NavMeshBuildPolygon::Rectangle(0, 0, 10, 10);
  upper.outline = NavMeshBuildPolygon::Rectangle(10, 6, 20, 12);
  lower.outline = NavMeshBuildPolygon::Rectangle(10, -3, 20, 5);
  NavMesh::SetActive(NavMeshData::Build({left, upper, lower}));
  for (Vector3 to : {Vector3{18, 0, 11}, Vector3{18, 0, -2}}) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({2, 0, 5}, to, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  }
  NavMeshPath path;
  // The straight line would cross x 10 at z 9.5 - 12 * 8 / 9, about -1.2, which is below the
  // shared stretch. The path must bend at its end.
  ASSERT_TRUE(NavMesh::CalculatePath({2, 0, 9.5f}, {11, 0, -2.5f}, NavMesh::AllAreas, path));
  // Into the lower part only through x=10, z in [0, 5]: one turn at (10, 0).
  ASSERT_EQ(path.corners.size(), 3u);
  EXPECT_NEAR(Vector3::Distance(path.corners[1], {10, 0, 0}), 0, 1e-3f);
}

TEST(NavQuery, AreaMaskKeepsPathsOffExcludedGround) {
  World world;
  // Three strips side by side; the middle one is area 3.
  NavMeshBuildPolygon west, middle, east, bridge;
  west.outline = NavMeshBuildPolygon::Rectangle(0, 0, 10, 10);
  middle.outline = NavMeshBuildPolygon::Rectangle(10, 0, 12, 10);
  // An area number is also a bit position in the masks below, where 1 << 3 stands for this strip.
  middle.area = 3;
  east.outline = NavMeshBuildPolygon::Rectangle(12, 0, 22, 10);
  // Runs along the top of all three strips, so there is a way round when the middle is refused.
  bridge.outline = NavMeshBuildPolygon::Rectangle(0, 10, 22, 14);
  NavMesh::SetActive(NavMeshData::Build({west, middle, east, bridge}));
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({5, 0, 2}, {17, 0, 2}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.corners.size(), 2u);
  // All bits but that of area 3: the path has to go up over the bridge and come down again.
  ASSERT_TRUE(NavMesh::CalculatePath({5, 0, 2}, {17, 0, 2}, ~(1 << 3), path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  for (const Vector3& p : Sampled(path.corners)) ASSERT_FALSE(p.x > 10.01f && p.x < 11.99f && p.z < 9.99f);
  // Expensive ground is avoided when a detour is cheaper.
  NavMesh::SetAreaCost(3, 10);
  // Starting at z 8 the detour over the bridge is about 12.8 long against 12 straight across, so
  // even a modest extra cost for the strip pays for it.
  ASSERT_TRUE(NavMesh::CalculatePath({5, 0, 8}, {17, 0, 8}, NavMesh::AllAreas, path));
  EXPECT_GT(path.corners.size(), 2u);
}

// Nearest-point answers are remembered per mesh; every answer must still be
// the one a mesh that never saw the earlier queries gives, bit for bit.
TEST(NavQuery, RepeatedNearestQueriesMatchAFreshMesh) {
  World world;
  NavMeshBuildPolygon floor, strip;
  floor.outline = NavMeshBuildPolygon::Rectangle(0, 0, 10, 10);
  strip.outline = NavMeshBuildPolygon::Rectangle(10, 0, 14, 10);
  strip.area = 3;
  NavMeshBuildPolygon gated = strip;  // a closed gate cuts a hole in the strip
  gated.holes.push_back(NavMeshBuildPolygon::Rectangle(11, 4, 13, 6));
  auto open = NavMeshData::Build({floor, strip});
  auto shut = NavMeshData::Build({floor, gated});
  // Exact equality is intended, since a tolerance would hide an answer borrowed from a
  // neighbouring query. The found flags must agree too.
  auto same = [](const NavMeshData& a, const NavMeshData& b, Vector3 p, float h, float v, float d, int mask) {
    NavMeshData::Nearest na, nb;
    bool fa = a.FindNearest(p, h, v, d, NavQueryFilter{mask}, na);
    bool fb = b.FindNearest(p, h, v, d, NavQueryFilter{mask}, nb);
    return fa == fb && na.poly == nb.poly && na.point == nb.point && na.distance == nb.distance;
  };
  // The list returns to one point with other masks and limits, moves it by a single float step,
  // and asks for both -0 and 0, which compare equal but differ in their bits. A memory keyed on
  // too little of the query would mix these up.
  struct Query {
    Vector3 p;
    float h, v, d;
    int mask;
  } queries[] = {
      {{12, 0, 5}, INFINITY, INFINITY, INFINITY, -1},         // in the gate
      {{12, 0, 5}, INFINITY, INFINITY, INFINITY, ~(1 << 3)},  // same point, strip refused
      {{12, 0, 5}, 0.5f, 1, INFINITY, -1},                    // same point, tighter limits
      {{12, 0, 5}, 0.5f, 1, 0.5f, -1},
      {{12, 0.5f, 5}, INFINITY, INFINITY, INFINITY, -1},
      {{std::nextafter(12.0f, 13.0f), 0, 5}, INFINITY, INFINITY, INFINITY, -1},
      {{-0.0f, 0, 5}, 0.5f, 1, INFINITY, -1},
      {{0.0f, 0, 5}, 0.5f, 1, INFINITY, -1},
      {{-3, 0, 5}, 0.5f, 1, INFINITY, -1},  // off the mesh
      {{-3, 0, 5}, INFINITY, INFINITY, INFINITY, -1},
      {{20, 2, 20}, INFINITY, INFINITY, INFINITY, 1 << 3},
      {{5, 0, 5}, INFINITY, INFINITY, INFINITY, 0},  // nothing passes
  };
  // Three rounds over more queries than are remembered, alternating the open
  // and gated meshes, each checked against a mesh built just for it.
  for (int round = 0; round < 3; ++round) {
    for (const Query& q : queries) {
      // Going back and forth between two meshes of nearly the same shape shows up an answer kept
      // for the wrong one.
      for (const auto& mesh : {open, shut}) {
        // Built anew for each comparison, so it has no earlier queries to remember.
        auto fresh = NavMeshData::Build({floor, mesh == open ? strip : gated});
        EXPECT_TRUE(same(*mesh, *fresh, q.p, q.h, q.v, q.d, q.mask))
            << round << ": " << q.p.x << ", " << q.p.y << ", " << q.p.z << " mask " << q.mask;
      }
    }
  }
  // The gate makes a difference the memo must not hide.
  NavMeshData::Nearest inOpen, inShut;
  ASSERT_TRUE(open->FindNearest({12, 0, 5}, INFINITY, INFINITY, INFINITY, NavQueryFilter{}, inOpen));
  ASSERT_TRUE(shut->FindNearest({12, 0, 5}, INFINITY, INFINITY, INFINITY, NavQueryFilter{}, inShut));
  EXPECT_EQ(inOpen.distance, 0);
  // (12, 5) is the middle of the hole 11..13 by 4..6, so each side is 1 away, while in the open
  // strip the point itself is on the mesh.
  EXPECT_NEAR(inShut.distance, 1, 1e-5f);
  // Through the world: a gate swapping the active mesh, and a changed area cost.
  NavMesh::SetActive(open);
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({12, 0, 5}, hit, 2, NavMesh::AllAreas));
  EXPECT_EQ(hit.distance, 0);
  // The same call as before the swap must now answer for the new mesh.
  NavMesh::SetActive(shut);
  ASSERT_TRUE(NavMesh::SamplePosition({12, 0, 5}, hit, 2, NavMesh::AllAreas));
  EXPECT_NEAR(hit.distance, 1, 1e-5f);
  NavMesh::SetAreaCost(3, 10);
  // With the strip refused the floor's edge at x 10 is nearest. It is exactly 2 away, so the
  // search distance includes its own limit.
  ASSERT_TRUE(NavMesh::SamplePosition({12, 0, 5}, hit, 2, ~(1 << 3)));
  EXPECT_NEAR(hit.distance, 2, 1e-5f) << "the strip is refused, the floor is 2 away";
  NavMesh::SetAreaCost(3, 1);
}

namespace cf {
// The nearest-point search walking every ring out to its distance bound, as it did before it stopped early.
struct NavMeshDataProbe {
  static bool AllRings(const NavMeshData& m, Vector3 q, float h, float v, float d, int mask,
                       NavMeshData::Nearest& out) {
    // The last argument switches the early stop off. Calling the uncached search also keeps an
    // answer remembered from FindNearest from being handed back as the expected one.
    return m.FindNearestUncached(q, h, v, d, NavQueryFilter{mask}, out, false);
  }
};
}  // namespace cf

// The nearest-point search stops once its rings of grid cells cover every
// cell a better polygon could lie in; it must answer what walking all the
// rings answers, bit for bit (ties to the lowest polygon included), on and
// off the mesh, at polygon corners and edges, with any limits, on two levels.
TEST(NavQuery, NearestPointStopsOnlyWhenNoCellLeftCanAnswer) {
  NavMeshBuildPolygon ground, ramp, deck;
  ground.outline = NavMeshBuildPolygon::Rectangle(0, 0, 40, 30);
  ground.holes.push_back(NavMeshBuildPolygon::Circle(10, 10, 3, 12));
  ground.holes.push_back(NavMeshBuildPolygon::Rectangle(22, 4, 26, 24));
  ground.holes.push_back(NavMeshBuildPolygon::Circle(33, 20, 2.5f, 7));
  ramp.outline = {{40, 0, 0}, {52, 3, 0}, {52, 3, 12}, {40, 0, 12}};  // sloped, touching the ground
  ramp.area = 2;
  deck.outline = NavMeshBuildPolygon::Rectangle(5, 18, 20, 24, 2.0f);  // a level above the ground
  deck.area = 5;
  auto mesh = NavMeshData::Build({ground, ramp, deck});
  // With few polygons a search would be over after its first cells and the comparison would show
  // little.
  ASSERT_GT(mesh->polyCount(), 20);

  // Polygon corners and points just beside them (within and beyond the
  // containment tolerance), round numbers, and scattered points near and far.
  std::vector<Vector3> points;
  for (int i = 0; i < mesh->vertexCount(); ++i) {
    const Vector3 c = mesh->vertex(i);
    for (float e : {0.0f, 5e-5f, -5e-5f, 2e-4f, -2e-4f, 0.3f, -0.3f}) points.push_back({c.x + e, c.y, c.z - e});
  }
  // A grid reaching 4 beyond the mesh. About a third of the points sit at height 2, level with the
  // deck, so both floors compete for the answer.
  for (int x = -4; x <= 56; x += 2)
    for (int z = -4; z <= 34; z += 2)
      points.push_back({static_cast<float>(x), (x + z) % 3 == 0 ? 2.0f : 0.0f, static_cast<float>(z)});
  std::uint32_t seed = 12345;
  auto next = [&seed](float lo, float hi) {
    // A small generator of its own gives the same points with any standard library. Unsigned
    // arithmetic wraps by definition; dropping 8 bits leaves 24, which a float holds exactly, and
    // dividing by 2^24 gives a fraction below 1.
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
  };
  // Braces evaluate from left to right, so x, y and z are drawn in that order. The range goes well
  // past the mesh, where the search has to cross many empty cells.
  for (int i = 0; i < 600; ++i) points.push_back({next(-30, 90), next(-1, 4), next(-30, 60)});

  // From no limit at all down to a width of 0, with masks that refuse the deck or leave only the
  // ramp. Tight limits and masks make the nearest polygon invalid, and that is when stopping early
  // could go wrong.
  struct Limits {
    float h, v, d;
    int mask;
  } limits[] = {
      {INFINITY, INFINITY, INFINITY, -1},
      {10, 10, 10, -1},
      {0.5f, 1, INFINITY, -1},
      {INFINITY, 0.5f, INFINITY, -1},
      {3, INFINITY, 2, ~(1 << 5)},
      {INFINITY, INFINITY, INFINITY, 1 << 2},
      {1e-4f, 1, INFINITY, -1},
      {0, INFINITY, INFINITY, -1},
  };
  int found = 0, missed = 0;
  for (const Limits& l : limits)
    for (const Vector3& q : points) {
      NavMeshData::Nearest got, want;
      const bool g = mesh->FindNearest(q, l.h, l.v, l.d, NavQueryFilter{l.mask}, got);
      const bool w = NavMeshDataProbe::AllRings(*mesh, q, l.h, l.v, l.d, l.mask, want);
      ASSERT_EQ(g, w) << q.x << ", " << q.y << ", " << q.z << " limits " << l.h << " " << l.v << " " << l.d;
      (w ? found : missed)++;
      // Polygons sharing a corner are equally near to it, so the number must match as well as the
      // point.
      ASSERT_EQ(got.poly, want.poly) << q.x << ", " << q.y << ", " << q.z << " limits " << l.h << " " << l.d;
      // Compared as bits because == treats 0 and -0 as equal.
      ASSERT_EQ(FloatBits(got.point.x), FloatBits(want.point.x));
      ASSERT_EQ(FloatBits(got.point.y), FloatBits(want.point.y));
      ASSERT_EQ(FloatBits(got.point.z), FloatBits(want.point.z));
      ASSERT_EQ(FloatBits(got.distance), FloatBits(want.distance));
    }
  // Both outcomes must occur often, or agreement would only cover one of them.
  EXPECT_GT(found, 1000);
  EXPECT_GT(missed, 100);
}

// ---- Surfaces ------------------------------------------------------------------------

TEST(NavSurface, RegistersItsMeshWhileEnabled) {
  World world;
  auto data = NavMeshData::Build({FloorWithPillar()});
  GameObject* map = GameObject::Create("Map");
  // The mesh can be used as soon as the component is added; the path below is found without a tick
  // in between.
  auto* surface = map->AddComponent<NavMeshSurface>(data);
  NavMeshPath path;
  EXPECT_TRUE(NavMesh::CalculatePath({1, 0, 1}, {19, 0, 19}, NavMesh::AllAreas, path));

  GameObject* walker = GameObject::Create("Walker");
  // The position is set first, because the agent takes its place on the mesh when it is added.
  walker->transform()->SetPosition({3, 0, 3});
  auto* agent = walker->AddComponent<NavMeshAgent>();
  EXPECT_TRUE(agent->isOnNavMesh());

  // With no mesh at all (between two maps) an agent waits without a warning.
  LogCapture log;
  // The surface goes off before the agent is toggled, so the agent is enabled with no mesh in the
  // world. That is different from being too far from an existing one, which does warn.
  surface->SetEnabled(false);
  agent->SetEnabled(false);
  agent->SetEnabled(true);
  EXPECT_TRUE(log.warnings.empty());
  surface->SetEnabled(true);
  // The agent was already enabled and waiting; the returning surface alone puts it back.
  EXPECT_TRUE(agent->isOnNavMesh());

  surface->SetEnabled(false);
  EXPECT_FALSE(NavMesh::CalculatePath({1, 0, 1}, {19, 0, 19}, NavMesh::AllAreas, path));
  EXPECT_FALSE(agent->isOnNavMesh()) << "agents leave a mesh that goes away";

  // An agent waiting off the mesh is placed when a mesh arrives.
  surface->SetEnabled(true);
  EXPECT_TRUE(agent->isOnNavMesh());
  // Destruction takes effect with the tick, and removing the surface that way must take its mesh
  // along just as disabling does.
  Destroy(map);
  world.Tick(1 / 60.f);
  EXPECT_FALSE(agent->isOnNavMesh());
}

// ---- Agents --------------------------------------------------------------------------

class NavAgentTest : public ::testing::Test {
 protected:
  void SetUp() override { NavMesh::SetActive(NavMeshData::Build({FloorWithPillar()})); }
  // Places the object before adding the agent, so the agent starts on the mesh at that spot. Later
  // tests count on these numbers: at 10 units/s^2 it reaches 4 units/s in 0.4 s and 0.8 units, and
  // brakes over the same distance.
  NavMeshAgent* MakeAgent(Vector3 at) {
    GameObject* go = GameObject::Create("Agent");
    go->transform()->SetPosition(at);
    auto* a = go->AddComponent<NavMeshAgent>();
    a->speed = 4;
    a->acceleration = 10;
    a->angularSpeed = 360;
    return a;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Tick(1.0f / 60.0f);
  }
  // Where the object is. The agent's own idea of its place is nextPosition(), and the two part
  // when updatePosition is off.
  static Vector3 Pos(NavMeshAgent* a) { return a->transform()->position(); }
  World world{3};
};

// An agent remembers where on its mesh its last destination lies; the end it
// heads for must always be the one a fresh look at the mesh gives, through
// repeats, a new point, a changed area mask, a gate swapping the mesh, a
// warp and a disable.
TEST_F(NavAgentTest, RepeatedDestinationsEndWhereAFreshMeshSays) {
  NavMeshBuildPolygon floor, strip;
  floor.outline = NavMeshBuildPolygon::Rectangle(0, 0, 10, 10);
  strip.outline = NavMeshBuildPolygon::Rectangle(10, 0, 14, 10);
  strip.area = 3;
  NavMeshBuildPolygon gated = strip;
  gated.holes.push_back(NavMeshBuildPolygon::Rectangle(11, 4, 13, 6));
  auto open = NavMeshData::Build({floor, strip});
  auto shut = NavMeshData::Build({floor, gated});
  NavMesh::SetActive(open);
  NavMeshAgent* a = MakeAgent({2, 0, 5});
  ASSERT_TRUE(a->isOnNavMesh());
  // The gate point is the middle of the hole, with all four sides equally near. The second point
  // is one float step to the east, which breaks that tie, so a remembered answer for almost the
  // same place can be wrong.
  const Vector3 gate{12, 0, 5}, beside{std::nextafter(12.0f, 13.0f), 0, 5};
  auto freshEnd = [&](const std::shared_ptr<NavMeshData>& mesh, Vector3 target, int mask) {
    // A new mesh of the same shape for each question, so no remembered answer of the agent or its
    // mesh can reach the expected value.
    auto copy = NavMeshData::Build({floor, mesh == open ? strip : gated});
    NavMeshData::Nearest n;
    EXPECT_TRUE(copy->FindNearest(target, INFINITY, INFINITY, INFINITY, NavQueryFilter{mask}, n));
    return copy->ClosestPointOnPoly(n.poly, n.point);  // the end of a partial path is on its last polygon
  };
  // Changes add up from step to step. mesh and mask describe the state after the change and feed
  // only the expected value.
  struct Change {
    const char* what;
    std::function<void()> change;
    Vector3 target;
    std::shared_ptr<NavMeshData> mesh;
    int mask;
  } steps[] = {
      {"first", [] {}, gate, open, -1},
      {"repeat", [] {}, gate, open, -1},
      {"strip refused", [&] { a->areaMask = ~(1 << 3); }, gate, open, ~(1 << 3)},
      {"strip again", [&] { a->areaMask = -1; }, gate, open, -1},
      {"gate shut", [&] { NavMesh::SetActive(shut); }, gate, shut, -1},
      {"a hair over", [] {}, beside, shut, -1},
      {"gate open", [&] { NavMesh::SetActive(open); }, beside, open, -1},
      {"warped",
       [&] {
         ASSERT_TRUE(a->Warp({8, 0, 9}));
       },
       beside, open, -1},
      {"re-enabled on the shut mesh",
       [&] {
         // The swap happens while the agent is off, so enabling it has to drop what it knew of the
         // open mesh.
         a->SetEnabled(false);
         NavMesh::SetActive(shut);
         a->SetEnabled(true);
       },
       beside, shut, -1},
  };
  // Lies on neither mesh, so the first step counts as a change.
  Vector3 last{-1, -1, -1};
  int changes = 0;
  for (const Change& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->SetDestination(s.target));
    const NavMeshPath path = a->path();
    ASSERT_FALSE(path.corners.empty());
    const Vector3 want = freshEnd(s.mesh, s.target, s.mask);
    EXPECT_EQ(FloatBits(path.corners.back().x), FloatBits(want.x));
    EXPECT_EQ(FloatBits(path.corners.back().z), FloatBits(want.z));
    if (!(want == last)) ++changes;
    last = want;
    // Lets the agent walk a little, so the next request starts from another place.
    Step(3);
  }
  EXPECT_GE(changes, 5) << "the steps must move the end, or a stale one would pass";
}

TEST_F(NavAgentTest, ReachesItsDestinationAroundTheHoleAndStops) {
  // The last case has no braking, so the agent arrives at speed and still has to end on the goal.
  struct Case {
    float stoppingDistance;
    bool autoBraking;
  } cases[] = {{0, true}, {1.5f, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stoppingDistance);
    NavMeshAgent* a = MakeAgent({2, 0, 10});
    a->stoppingDistance = c.stoppingDistance;
    a->autoBraking = c.autoBraking;
    Vector3 goal{18, 0, 10};
    ASSERT_TRUE(a->SetDestination(goal));
    EXPECT_TRUE(a->hasPath());
    EXPECT_FALSE(a->pathPending());
    // The same 20.97 as the path query gives, available right after SetDestination and before any
    // tick.
    EXPECT_NEAR(a->remainingDistance(), 2 * std::sqrt(72.0f) + 4, 1e-3f);
    float pathLength = a->remainingDistance();
    int frames = 0;
    float topSpeed = 0;
    // Ends on arrival or after ten seconds, so an agent that gets stuck fails on the frame count
    // below instead of hanging the test.
    while (frames < 600 && Vector3::Distance(Pos(a), goal) > c.stoppingDistance + 0.01f) {
      Step();
      ++frames;
      topSpeed = std::max(topSpeed, a->velocity.magnitude());
      ASSERT_FALSE(InPillar(Pos(a))) << "frame " << frames;
    }
    // Walking the path at 4 u/s takes pathLength / 4 seconds, plus speeding up and braking.
    EXPECT_GT(frames, pathLength / 4 * 60);
    // Two seconds of allowance: with a path of 20.97 at speed 4 the limits are about 315 and 435
    // frames.
    EXPECT_LT(frames, (pathLength / 4 + 2) * 60);
    EXPECT_LE(topSpeed, 4.0f + 1e-4f);
    // The loop stops on first reaching the distance; half a second more lets the agent come to a
    // full stop.
    Step(30);
    // It rests at the stopping distance from the goal, so walking on to the goal itself would fail
    // as well.
    EXPECT_NEAR(Vector3::Distance(Pos(a), goal), c.stoppingDistance, 0.02f);
    EXPECT_EQ(a->velocity, Vector3::zero());
    EXPECT_LE(a->remainingDistance(), c.stoppingDistance + 0.02f);
    Vector3 rest = Pos(a);
    Step(30);
    EXPECT_EQ(Pos(a), rest) << "stays put once arrived";
    // Removed with a tick before the next case, so each case has the floor to itself.
    Destroy(a->gameObject());
    Step();
  }
}

TEST_F(NavAgentTest, BrakesBeforeTheEndAndKeepsSpeedLimits) {
  NavMeshAgent* a = MakeAgent({1, 0, 1});
  // A straight walk below the pillar, so each change in speed comes from starting or braking and
  // none from a corner.
  a->SetDestination({19, 0, 2});
  std::vector<float> speeds;
  for (int i = 0; i < 400; ++i) {
    Vector3 before = Pos(a);
    Step();
    // Measured from the object's movement, not from velocity, so it tests what is seen on screen.
    speeds.push_back(Vector3::Distance(before, Pos(a)) * 60);
  }
  // Speed grows by at most acceleration per second, up to speed, and falls smoothly.
  for (std::size_t i = 1; i < speeds.size(); ++i) EXPECT_LE(std::fabs(speeds[i] - speeds[i - 1]), 10.0f / 60 + 0.05f);
  // Shows that the agent does reach full speed; creeping along would satisfy the limit on speed
  // changes too.
  EXPECT_NEAR(*std::max_element(speeds.begin(), speeds.end()), 4.0f, 1e-3f);
  EXPECT_NEAR(Vector3::Distance(Pos(a), {19, 0, 2}), 0, 1e-3f);
}

TEST_F(NavAgentTest, IsStoppedHaltsItAndClearingItResumes) {
  NavMeshAgent* a = MakeAgent({2, 0, 2});
  a->SetDestination({18, 0, 18});
  Step(60);
  a->isStopped = true;
  Step(30);  // 4 u/s braking at 10 u/s^2 takes 0.4 s
  // Taken after the braking is over. From here the position must not change at all.
  Vector3 held = Pos(a);
  Step(60);
  EXPECT_EQ(Pos(a), held);
  EXPECT_EQ(a->velocity, Vector3::zero());
  EXPECT_TRUE(a->hasPath()) << "stopping keeps the path";
  a->isStopped = false;
  // No new destination is set; the agent has to go on with the path it kept.
  Step(600);
  EXPECT_NEAR(Vector3::Distance(Pos(a), {18, 0, 18}), 0, 0.01f);
}

TEST_F(NavAgentTest, WarpMovesOntoTheMeshAndDropsThePath) {
  NavMeshAgent* a = MakeAgent({2, 0, 2});
  a->SetDestination({18, 0, 18});
  Step(10);
  // The place is on the mesh, so it is taken exactly. Path and speed belong to the old place and
  // are dropped.
  EXPECT_TRUE(a->Warp({15, 0, 3}));
  EXPECT_EQ(Pos(a), Vector3(15, 0, 3));
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->velocity, Vector3::zero());
  EXPECT_TRUE(a->Warp({9, 2, 10})) << "inside the pillar: to its nearest side";
  // From (9, 10) the west wall at x 8 is 1 away, and the height falls from 2 to the mesh's 0.
  EXPECT_NEAR(Vector3::Distance(Pos(a), {8, 0, 10}), 0, 1e-4f);
  EXPECT_FALSE(a->Warp({60, 0, 60}));
  EXPECT_NEAR(Vector3::Distance(Pos(a), {8, 0, 10}), 0, 1e-4f) << "a failed warp changes nothing";
  // Frames after the warp would show an old path or speed still at work.
  Step(10);
  EXPECT_NEAR(Vector3::Distance(Pos(a), {8, 0, 10}), 0, 1e-4f);
}

TEST_F(NavAgentTest, DisableAndEnablePlaceItBackOnTheMesh) {
  NavMeshAgent* a = MakeAgent({2, 0, 2});
  // Raises the object above the mesh. The warp to the same spot is what applies it, giving height
  // 0.5.
  a->baseOffset = 0.5f;
  a->Warp({2, 0, 2});
  EXPECT_EQ(Pos(a), Vector3(2, 0.5f, 2));
  a->SetDestination({18, 0, 18});
  a->SetEnabled(false);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->hasPath());
  a->transform()->SetPosition({11, 3, 6});  // over the pillar
  Step();
  EXPECT_EQ(Pos(a), Vector3(11, 3, 6)) << "a disabled agent leaves its object alone";
  a->SetEnabled(true);
  EXPECT_TRUE(a->isOnNavMesh());
  // From (11, 6) the east wall at x 12 is 1 away, the south wall 2 and the west wall 3. The offset
  // is added again, and the height of 3 the object had is given up.
  EXPECT_NEAR(Vector3::Distance(Pos(a), {12, 0.5f, 6}), 0, 1e-4f);
  EXPECT_NEAR(Vector3::Distance(a->nextPosition(), {12, 0.5f, 6}), 0, 1e-4f);

  // Far from any mesh: not placed, one warning however often it is tried.
  LogCapture log;
  a->SetEnabled(false);
  a->transform()->SetPosition({100, 0, 100});
  a->SetEnabled(true);
  // Off the mesh, SetDestination refuses and the object stays where it was put.
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->SetDestination({5, 0, 5}));
  a->SetEnabled(false);
  a->SetEnabled(true);
  Step(5);
  EXPECT_EQ(log.warnings.size(), 1u);
  EXPECT_EQ(Pos(a), Vector3(100, 0, 100));
}

TEST_F(NavAgentTest, TurnsTowardsItsMotionAtAngularSpeed) {
  NavMeshAgent* a = MakeAgent({2, 0, 2});
  a->angularSpeed = 90;
  a->SetDestination({7, 0, 2});  // along +x; the agent faces +z
  Step();
  float yaw = a->transform()->eulerAngles().y;
  // 90 degrees per second over 60 frames is 1.5 degrees in the first frame.
  EXPECT_NEAR(yaw, 90.0f / 60.0f, 1e-3f) << "turns by angularSpeed per second at most";
  Step(30);
  // 31 frames at 1.5 degrees make 46.5, so the rate holds from frame to frame.
  EXPECT_NEAR(a->transform()->eulerAngles().y, 90.0f * 31 / 60, 0.05f);
  // The turn needs 60 frames in all; by frame 91 the agent faces +x and is still there, not
  // turning past it.
  Step(60);
  EXPECT_NEAR(a->transform()->forward().x, 1, 1e-3f);

  NavMeshAgent* b = MakeAgent({2, 0, 6});
  b->updateRotation = false;
  b->SetDestination({7, 0, 6});
  Step(30);
  // Without updateRotation the object keeps its facing, while its position still moves.
  EXPECT_EQ(b->transform()->rotation(), Quaternion::identity());
  EXPECT_GT(Pos(b).x, 2.5f);
}

TEST_F(NavAgentTest, UpdatePositionOffLeavesTheObjectToTheCaller) {
  NavMeshAgent* a = MakeAgent({2, 0, 2});
  a->updatePosition = false;
  a->SetDestination({2, 0, 8});
  Step(60);
  EXPECT_EQ(Pos(a), Vector3(2, 0, 2));
  // The agent walks on inside while its object stays. After one second it has gone 0.8 speeding up
  // and 0.6 * 4 = 2.4 at full speed, so z is about 5.2.
  EXPECT_GT(a->nextPosition().z, 3.0f);
}

TEST_F(NavAgentTest, MovingTheObjectMovesTheAgentAndReplans) {
  NavMeshAgent* a = MakeAgent({2, 0, 10});
  a->SetDestination({18, 0, 10});
  Step(5);
  // Moved from outside while a path is active. The agent has to accept the new place instead of
  // pulling the object back.
  a->transform()->SetPosition({15, 0, 2});
  Step();
  // The small distance allows for the one frame of walking done in the same tick.
  EXPECT_LT(Vector3::Distance(Pos(a), {15, 0, 2}), 0.2f);
  NavMeshPath p = a->path();
  ASSERT_EQ(p.corners.size(), 2u) << "from the new place the goal is in sight";
  Step(300);
  EXPECT_NEAR(Vector3::Distance(Pos(a), {18, 0, 10}), 0, 0.01f);
}

TEST_F(NavAgentTest, UnreachableDestinationWalksToTheNearestReachablePoint) {
  NavMeshBuildPolygon a, b;
  a.outline = NavMeshBuildPolygon::Rectangle(0, 0, 10, 10);
  b.outline = NavMeshBuildPolygon::Rectangle(20, 0, 30, 10);
  NavMesh::SetActive(NavMeshData::Build({a, b}));
  NavMeshAgent* agent = MakeAgent({2, 0, 2});
  // A goal on the other island is accepted, and the status tells that the path stops short.
  ASSERT_TRUE(agent->SetDestination({25, 0, 5}));
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
  // A destination off the mesh walks to the mesh's nearest point.
  Step(300);
  EXPECT_NEAR(Vector3::Distance(Pos(agent), {10, 0, 5}), 0, 0.01f);
  ASSERT_TRUE(agent->SetDestination({5, 0, -7}));
  // The goal is 7 off the mesh, yet the path counts as complete, because the agent first moves the
  // goal to the nearest point (5, 0, 0). CalculatePath is stricter and refuses an end that far
  // off.
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
  Step(300);
  EXPECT_NEAR(Vector3::Distance(Pos(agent), {5, 0, 0}), 0, 0.01f);
}

// Agents move between the components' Update and LateUpdate.
TEST_F(NavAgentTest, MovesAfterUpdateAndBeforeLateUpdate) {
  // Reads the agent's position at both points of one frame, so the order of the steps shows in the
  // numbers.
  struct Probe : Component {
    NavMeshAgent* agent = nullptr;
    Vector3 inUpdate, inLate;
    void Update() override { inUpdate = agent->transform()->position(); }
    void LateUpdate() override { inLate = agent->transform()->position(); }
  };
  NavMeshAgent* a = MakeAgent({2, 0, 2});
  auto* probe = GameObject::Create("Probe")->AddComponent<Probe>();
  // Must be set before the first tick, since both methods use it unchecked.
  probe->agent = a;
  a->SetDestination({2, 0, 18});
  Step(10);
  Vector3 before = probe->inLate;
  Step();
  // Nothing moved between the last LateUpdate and this Update, so the whole step falls between the
  // two reads of one frame.
  EXPECT_EQ(probe->inUpdate, before);
  EXPECT_GT(probe->inLate.z, probe->inUpdate.z);
}

// Followers and chasers set a destination every frame.
TEST_F(NavAgentTest, ChasingAMovingTargetEveryFrame) {
  NavMeshAgent* chaser = MakeAgent({2, 0, 10});
  Vector3 target{18, 0, 2};
  for (int i = 0; i < 900; ++i) {
    // Swings z between 2 and 18. The fastest it moves is 8 / 180 per frame, about 2.7 units/s, so
    // a chaser at 4 can catch up if setting a destination each frame does not cost it its speed.
    target.z = 2 + 16 * (0.5f + 0.5f * std::sin(i / 180.0f));
    ASSERT_TRUE(chaser->SetDestination(target));
    Step();
    ASSERT_FALSE(InPillar(Pos(chaser)));
  }
  EXPECT_LT(Vector3::Distance(Pos(chaser), target), 1.0f);
}

TEST_F(NavAgentTest, ManyAgentsTimeScaleAndDestroy) {
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 20; ++i) {
    agents.push_back(MakeAgent({1.0f + i * 0.3f, 0, 1}));
    // Goals lie in a column half a unit apart, so each agent can be told from its neighbours at
    // the end.
    agents.back()->SetDestination({19, 0, 19.0f - i * 0.5f});
  }
  // Frames still run, but with no game time in them.
  Time::SetTimeScale(0);
  Step(10);
  EXPECT_EQ(Pos(agents[0]), Vector3(1, 0, 1)) << "no game time, no movement";
  Time::SetTimeScale(1);
  // One agent goes with its object and the other loses only its component. The rest must carry on,
  // so both kinds of removal have to leave the agent list in order.
  Destroy(agents[3]->gameObject());
  Destroy(agents[7]);
  Step(600);
  for (int i = 0; i < 20; ++i) {
    // These two were destroyed, and their pointers must not be used.
    if (i == 3 || i == 7) continue;
    EXPECT_NEAR(Vector3::Distance(Pos(agents[static_cast<std::size_t>(i)]), {19, 0, 19.0f - i * 0.5f}), 0, 0.01f) << i;
  }
}

// Agents roaming a field of obstacles (corners shared by many polygons, long
// thin polygons) never stall on their way and never leave the mesh.
TEST(NavAgentRoaming, NeverStallsOrLeavesTheMesh) {
  World world{11};
  // A fixed seed, so a failure comes back with the same field and the same walks.
  Rng rng(5);
  NavMeshBuildPolygon field;
  field.outline = NavMeshBuildPolygon::Rectangle(0, 0, 100, 100);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      // Centres are 20 apart and move by up to 3, and the radius is up to 6. A hole reaches at
      // most 9 from its cell's middle, so it stays inside its cell and at least 2 from its
      // neighbours. That is why no build warning is expected.
      float cx = 10 + i * 20 + rng.Range(-3.0f, 3.0f), cz = 10 + j * 20 + rng.Range(-3.0f, 3.0f);
      int sides = rng.Range(4, 9);
      float turn = rng.Range(0.0f, 6.28f), r = rng.Range(2.0f, 6.0f);
      std::vector<Vector3> hole;
      for (int k = 0; k < sides; ++k) {
        // The angle only grows while the radius varies, so the outline cannot cross itself but may
        // bend inwards.
        float a = turn + 6.2831853f * k / sides, rr = r * rng.Range(0.7f, 1.0f);
        hole.push_back({cx + rr * std::cos(a), 0, cz + rr * std::sin(a)});
      }
      field.holes.push_back(hole);
    }
  auto mesh = NavMeshData::Build({field});
  ASSERT_TRUE(mesh->warnings().empty());
  NavMesh::SetActive(mesh);

  // Draws until a point is on the mesh. The holes cover at most about 28 of every 100 units of
  // area, so this ends quickly.
  auto randomPoint = [&] {
    for (;;) {
      Vector3 p{rng.Range(0.0f, 100.0f), 0, rng.Range(0.0f, 100.0f)};
      if (OnMesh(*mesh, p.x, p.z)) return p;
    }
  };
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 150; ++i) {
    GameObject* go = GameObject::Create("Roamer");
    go->transform()->SetPosition(randomPoint());
    auto* a = go->AddComponent<NavMeshAgent>();
    // Different speeds, accelerations and stopping distances make agents reach corners at
    // different paces and with different overshoot.
    a->speed = 2.0f + i % 5;
    a->acceleration = i % 2 ? 8.0f : 40.0f;
    a->stoppingDistance = (i % 3) * 0.5f;
    agents.push_back(a);
  }
  std::vector<int> still(agents.size(), 0);
  std::vector<Vector3> last(agents.size());
  int arrivals = 0;
  for (int frame = 0; frame < 40 * 60; ++frame) {
    for (NavMeshAgent* a : agents)
      if (!a->hasPath() || (a->velocity == Vector3::zero() && a->remainingDistance() <= a->stoppingDistance + 0.01f)) {
        // Adds 1 only for an agent that had a path; one without gets its destination uncounted.
        arrivals += a->hasPath();
        a->SetDestination(randomPoint());
      }
    world.Tick(1 / 60.0f);
    for (std::size_t i = 0; i < agents.size(); ++i) {
      Vector3 p = agents[i]->transform()->position();
      ASSERT_TRUE(OnMesh(*mesh, p.x, p.z)) << "agent " << i << " at " << p.x << ", " << p.z;
      // An agent within its stopping distance may stand still, so only one with way left to go can
      // stall.
      bool walking = agents[i]->remainingDistance() > agents[i]->stoppingDistance + 0.01f;
      // Counts frames in a row with almost no movement and starts over when the agent moves or
      // arrives. Even the slowest covers 2 / 60 = 0.033 per frame at full speed, far above the
      // limit, so half a second of this is a real stall.
      still[i] = walking && Vector3::Distance(p, last[i]) < 1e-4f ? still[i] + 1 : 0;
      ASSERT_LT(still[i], 30) << "agent " << i << " stalled at " << p.x << ", " << p.z;
      last[i] = p;
    }
  }
  // On average more than two walks per agent, so the test cannot pass with agents that hardly
  // travel.
  EXPECT_GT(arrivals, 300);
}

// ---- Separation ----------------------------------------------------------------------

class NavSeparationTest : public NavAgentTest {
 protected:
  // Replaces the base SetUp, so the active mesh is the one the tests hold and can pass to OnMesh.
  void SetUp() override { NavMesh::SetActive(mesh); }
  std::shared_ptr<NavMeshData> mesh = NavMeshData::Build({FloorWithPillar()});
  // Has the weight default to 1, so separation is on unless a test asks otherwise.
  NavMeshAgent* MakeSeparating(Vector3 at, float radius, float weight = 1) {
    NavMeshAgent* a = MakeAgent(at);
    a->radius = radius;
    a->separationWeight = weight;
    return a;
  }
  // Ignores height, since overlap is a matter of the ground plane.
  static float Apart(NavMeshAgent* a, NavMeshAgent* b) {
    Vector3 d = Pos(a) - Pos(b);
    return std::sqrt(d.x * d.x + d.z * d.z);
  }
};

namespace cf {
struct NavMeshWorldProbe {
  // Lowering the limit to 0 leaves no agent count small enough for the pair scan, so the grid does
  // all the work.
  static void SetPairScanLimit(NavMeshWorld& w, std::size_t n) { w.pairScanLimit_ = n; }
};
}  // namespace cf

// With few agents, separation first looks at every pair to find who overlaps
// anyone; every agent must still move exactly as with the grid alone, frame
// by frame: crowds converging and passing, weights of 0, mixed sizes (some
// under the slop) and scales, two meshes at one place, counts on both sides
// of the limit.
TEST(NavSeparation, PairScanMovesAgentsExactlyAsTheGridAlone) {
  // Plays the whole scene in a world of its own and returns each position of each frame. Apart
  // from the scan switch, both runs of a count have the same input, so any difference comes from
  // the scan.
  auto run = [](int count, bool pairScan) {
    World world{7};
    NavMesh::SetActive(NavMeshData::Build({FloorWithPillar()}));
    NavMeshBuildPolygon upper;
    upper.outline = NavMeshBuildPolygon::Rectangle(0, 0, 20, 20, 0.3f);  // another mesh, about the same height
    NavMesh::AddNavMeshData(NavMeshData::Build({upper}));
    if (!pairScan) NavMeshWorldProbe::SetPairScanLimit(world.Module<NavMeshWorld>(), 0);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i) {
      GameObject* go = GameObject::Create("Agent");
      // Rows of five, 0.7 apart and closer than many radii allow, so overlaps exist from the first
      // frame. Every fourth agent starts at the height of the upper mesh, right among the others.
      go->transform()->SetPosition({1.0f + (i % 5) * 0.7f, i % 4 == 3 ? 0.3f : 0.0f, 1.0f + (i / 5) * 0.9f});
      if (i % 3 == 1) go->transform()->SetLocalScale(Vector3::one() * 1.4f);
      auto* a = go->AddComponent<NavMeshAgent>();
      a->speed = 3.0f + (i % 3);
      a->radius = i % 7 == 6 ? 0.004f : 0.3f + 0.1f * (i % 4);  // some smaller than the slop
      // A weight of 0 marks agents that do not yield; the others get 1 or 2.
      a->separationWeight = i % 6 == 5 ? 0.0f : 1.0f + (i % 2);
      agents.push_back(a);
    }
    std::vector<std::uint32_t> trace;
    for (int frame = 0; frame < 400; ++frame) {
      // The goals switch every 100 frames between one shared point and three points at the far
      // end, so the crowd bunches up, breaks apart and meets again.
      if (frame % 100 == 0)
        for (std::size_t i = 0; i < agents.size(); ++i)
          agents[i]->SetDestination(frame % 200 == 0 ? Vector3{4, 0, 2} : Vector3{3.0f + i % 3, 0, 18});
      world.Tick(1.0f / 60.0f);
      for (NavMeshAgent* a : agents) {
        const Vector3 p = a->transform()->position();
        // Stored as bits, so even a difference in the last digit is found.
        trace.insert(trace.end(), {FloatBits(p.x), FloatBits(p.y), FloatBits(p.z)});
      }
    }
    return trace;
  };
  for (int count : {2, 7, 16, 17}) {
    SCOPED_TRACE(count);
    const auto grid = run(count, false), paired = run(count, true);
    ASSERT_EQ(grid.size(), paired.size());
    // Compared inside EXPECT_TRUE, so a failure does not print lists that hold 20400 values for 17
    // agents.
    EXPECT_TRUE(grid == paired);
  }
}

// Two agents sent to one point end about their radii apart and stand still;
// one that never yields (weight 0) keeps the point and the other stops at it.
TEST_F(NavSeparationTest, TwoAgentsSentToOnePointEndTheirRadiiApart) {
  struct Case {
    float ra, rb, wa, wb, scale;
  } cases[] = {{0.5f, 0.5f, 1, 1, 1}, {0.35f, 0.6f, 1, 3, 1}, {0.5f, 0.5f, 1, 0, 1}, {0.5f, 0.5f, 1, 1, 0.4f}};
  const Vector3 goal{4, 0, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ra << " " << c.rb << " " << c.wa << " " << c.wb << " " << c.scale);
    NavMeshAgent* a = MakeSeparating({1, 0, 1}, c.ra, c.wa);
    NavMeshAgent* b = MakeSeparating({6, 0, 3}, c.rb, c.wb);
    for (NavMeshAgent* x : {a, b}) x->transform()->SetLocalScale(Vector3::one() * c.scale);
    // The one that never yields is already standing there.
    if (c.wb == 0) b->Warp(goal);
    a->SetDestination(goal);
    b->SetDestination(goal);
    Step(600);
    // Scale counts towards the size: radii of 0.5 and 0.5 at scale 0.4 give 0.4, not 1.
    const float reach = (c.ra + c.rb) * c.scale;
    EXPECT_NEAR(Apart(a, b), reach, 0.03f);
    EXPECT_LT(Apart(a, b), 1.0f) << "still within melee range";
    // Both close to the point: it lies between them.
    EXPECT_LT(Vector3::Distance(Pos(a), goal) + Vector3::Distance(Pos(b), goal), reach + 0.1f);
    if (c.wb == 0) {
      EXPECT_EQ(Pos(b), goal);
    }
    const Vector3 pa = Pos(a), pb = Pos(b);
    // Two more seconds with exact comparison, since agents that keep pushing each other would show
    // tiny movements.
    Step(120);
    EXPECT_EQ(Pos(a), pa) << "settled, not vibrating";
    EXPECT_EQ(Pos(b), pb);
    EXPECT_EQ(a->velocity, Vector3::zero());
    EXPECT_EQ(b->velocity, Vector3::zero());
    Destroy(a->gameObject());
    Destroy(b->gameObject());
    Step();
  }
}

// Separation touches nothing but overlaps: an agent on its own walks the very
// same frames with it on or off, and so does one passing others at a distance.
TEST_F(NavSeparationTest, AnAgentThatTouchesNoOneMovesExactlyAsBefore) {
  for (bool company : {false, true}) {
    SCOPED_TRACE(company);
    std::vector<Vector3> track[2];
    for (int run = 0; run < 2; ++run) {
      // The run number is the weight: 0 switches separation off for the first track and 1 turns it
      // on for the second.
      NavMeshAgent* a = MakeSeparating({2, 0, 10}, 0.5f, static_cast<float>(run));
      // Starts 8 away and keeps to z 18 and above, while the walker goes no higher than the
      // pillar's corner at 16. Their radii add up to 1, so they do not touch.
      NavMeshAgent* other = company ? MakeSeparating({2, 0, 18}, 0.5f) : nullptr;
      if (other) other->SetDestination({18, 0, 19});
      a->SetDestination({18, 0, 10});
      for (int f = 0; f < 400; ++f) {
        Step();
        track[run].push_back(Pos(a));
      }
      // Both go before the second run, which then starts from the same empty floor.
      Destroy(a->gameObject());
      if (other) Destroy(other->gameObject());
      Step();
    }
    ASSERT_EQ(track[0].size(), track[1].size());
    // Exact, because separation should add nothing at all when there is no overlap; a small push
    // would add up over the frames.
    for (std::size_t f = 0; f < track[0].size(); ++f) ASSERT_EQ(track[0][f], track[1][f]) << "frame " << f;
  }
}

// A crowd sent into a corner by the hole: nobody is pushed off the mesh or
// into the hole, the crowd ends spread out, and it comes to rest.
TEST_F(NavSeparationTest, ACrowdStaysOnTheMeshSpreadsOutAndSettles) {
  std::vector<NavMeshAgent*> crowd;
  for (int i = 0; i < 30; ++i)
    crowd.push_back(MakeSeparating({1.0f + (i % 6) * 0.3f, 0, 1.0f + (i / 6) * 0.3f}, 0.4f, 1.0f + (i % 3)));
  // Half of them walk to where the hole meets the map's edge; the rest stand where they are.
  for (std::size_t i = 0; i < crowd.size(); i += 2) crowd[i]->SetDestination({8, 0, 0.2f});
  std::vector<Vector3> before;
  int frame = 0;
  for (; frame < 1200; ++frame) {
    Step();
    for (NavMeshAgent* a : crowd) {
      // Checked in each frame and not just at the end, since a push could throw an agent out and a
      // later one bring it back.
      ASSERT_TRUE(OnMesh(*mesh, Pos(a).x, Pos(a).z)) << "frame " << frame;
      ASSERT_FALSE(InPillar(Pos(a))) << "frame " << frame;
    }
  }
  // Ends up as the smallest gap between any two of the 30, found by looking at each pair once.
  float worst = INFINITY;
  for (std::size_t i = 0; i < crowd.size(); ++i)
    for (std::size_t j = i + 1; j < crowd.size(); ++j) worst = std::min(worst, Apart(crowd[i], crowd[j]));
  // Two radii of 0.4 make 0.8, with 0.05 of overlap allowed. The crowd starts only 0.3 apart, so
  // it has to have spread.
  EXPECT_GT(worst, 0.8f - 0.05f) << "no two stand inside one another";
  for (NavMeshAgent* a : crowd) before.push_back(Pos(a));
  Step(60);
  for (std::size_t i = 0; i < crowd.size(); ++i) {
    // Over one more second each agent may drift less than 1e-4, so a crowd that slowly circles or
    // trembles does not count as settled.
    EXPECT_LT(Vector3::Distance(Pos(crowd[i]), before[i]), 1e-4f) << i;
    EXPECT_LT(crowd[i]->velocity.magnitude(), 1e-3f) << i;
  }
}
