// Navigation against Recast/Detour on the same mesh: path queries (median and
// 99th percentile per query) and agents moving for one frame.
//
// The map: 200 x 200 units with 100 obstacles on a jittered grid. Our
// builder makes the convex polygons; Detour gets exactly those polygons (same
// vertices, same links), so both search the same graph.
#include <DetourCrowd.h>
#include <DetourPathCorridor.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav.h"

using namespace cf;

namespace {

// The far edge of the map, 200, becomes 6400 steps, well within the 16 bits Detour has for a
// vertex coordinate.
constexpr float kQuant = 1.0f / 32.0f;  // every coordinate is a multiple, so Detour's grid holds it exactly
constexpr float kMapSize = 200.0f;

// Rounds to the nearest multiple of kQuant: 1.03 is 32.96 steps, so it becomes 33 / 32 = 1.03125.
float Snap(float v) { return std::round(v / kQuant) * kQuant; }

// A small fixed generator so the map is the same everywhere.
struct Lcg {
  std::uint64_t s;
  explicit Lcg(std::uint64_t seed) : s(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  // The multiplication wraps modulo 2^64, which unsigned arithmetic allows. The top 24 bits are
  // the result, as many as a float holds exactly, so the quotient lies in [0, 1) and can't round
  // up to 1.
  float Next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<float>((s >> 40) & 0xffffff) / 16777216.0f;
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

// The order of the draws is part of the map: one more call to rng, or two swapped, changes every
// obstacle after it, and figures from before and after can't be compared.
NavMeshBuildPolygon MakeMap() {
  Lcg rng(12345);
  NavMeshBuildPolygon map;
  map.outline = NavMeshBuildPolygon::Rectangle(0, 0, kMapSize, kMapSize);
  const float cell = kMapSize / 10;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      float r = rng.Range(2.0f, 6.0f);
      // Keeps each hole 1.5 units inside its 20-unit cell, so holes of neighbouring cells stay
      // about 3 units apart and never merge. A radius of 2 leaves 6.5 units of jitter, one near 6
      // leaves about 2.5, so the range is never negative.
      float slack = cell / 2 - r - 1.5f;
      float cx = (i + 0.5f) * cell + rng.Range(-slack, slack);
      float cz = (j + 0.5f) * cell + rng.Range(-slack, slack);
      int sides = 4 + static_cast<int>(rng.Next() * 5);  // 4..8 corners
      float turn = rng.Range(0, 6.2831853f);
      std::vector<Vector3> hole;
      for (int k = 0; k < sides; ++k) {
        // The angle grows with k, so the corners go round the centre in order and the hole's
        // outline doesn't cross itself, though each corner has its own distance from the centre.
        float a = turn + 6.2831853f * static_cast<float>(k) / static_cast<float>(sides);
        float rr = r * rng.Range(0.7f, 1.0f);
        hole.push_back({Snap(cx + rr * std::cos(a)), 0, Snap(cz + rr * std::sin(a))});
      }
      map.holes.push_back(hole);
    }
  return map;
}

// Owns both Detour objects. The query goes first because it refers to the mesh. A copy would free
// them twice, so the struct is passed around in a unique_ptr.
struct DetourMesh {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  ~DetourMesh() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

// Detour winds polygons the other way round (its portal "left" is our edge start).
std::unique_ptr<DetourMesh> MakeDetour(const NavMeshData& ours) {
  // Detour's own limit of vertices per polygon. A larger polygon from our builder ends the process
  // below, since splitting it would give the two sides different graphs.
  const int nvp = 6;
  std::vector<unsigned short> verts, polys;
  std::vector<unsigned short> flags;
  std::vector<unsigned char> areas;
  // The floor of the box lies one unit under the flat map, so a vertex at height 0 is stored as 32
  // steps, and Detour gets back 0 from -1 + 32 / 32.
  const float bmin[3] = {0, -1, 0};
  const float bmax[3] = {kMapSize, 1, kMapSize};
  for (int i = 0; i < ours.vertexCount(); ++i) {
    Vector3 v = ours.vertex(i);
    verts.push_back(static_cast<unsigned short>(std::lround((v.x - bmin[0]) / kQuant)));
    verts.push_back(static_cast<unsigned short>(std::lround((v.y - bmin[1]) / kQuant)));
    verts.push_back(static_cast<unsigned short>(std::lround((v.z - bmin[2]) / kQuant)));
  }
  for (int p = 0; p < ours.polyCount(); ++p) {
    const auto& poly = ours.poly(p);
    int n = poly.vertCount;
    if (n > nvp) std::abort();
    // Indexed by our edge number. Edges that no link names keep -1 and become walls below.
    std::vector<int> neighbour(static_cast<std::size_t>(n), -1);
    for (int l = 0; l < poly.linkCount; ++l) {
      const auto& link = ours.link(poly.firstLink + l);
      neighbour[static_cast<std::size_t>(link.edge)] = link.poly;
    }
    // Detour's row for one polygon: nvp vertex indices, then nvp neighbours, one for each edge.
    // Slots past the last vertex keep 0xffff, which is how Detour finds the polygon's vertex
    // count.
    unsigned short row[2 * nvp];
    std::fill(std::begin(row), std::end(row), static_cast<unsigned short>(0xffff));
    for (int k = 0; k < n; ++k) {
      row[k] = static_cast<unsigned short>(ours.polyVertex(p, n - 1 - k));
      // Reversed edge k is our edge n-2-k.
      int e = ((n - 2 - k) % n + n) % n;
      int nb = neighbour[static_cast<std::size_t>(e)];
      // Detour takes a neighbour with the high bit set as a border and not as a polygon index, so
      // real indices have to stay below 0x8000.
      row[nvp + k] = nb < 0 ? static_cast<unsigned short>(0x800f) : static_cast<unsigned short>(nb);
    }
    polys.insert(polys.end(), std::begin(row), std::end(row));
    // The default dtQueryFilter accepts a polygon that has at least one flag set. With 0 here
    // every search would find nothing. Area 0 has the filter's default cost of 1, so path cost is
    // plain distance.
    flags.push_back(1);
    areas.push_back(0);
  }
  dtNavMeshCreateParams params{};
  params.verts = verts.data();
  params.vertCount = ours.vertexCount();
  params.polys = polys.data();
  params.polyFlags = flags.data();
  params.polyAreas = areas.data();
  params.polyCount = ours.polyCount();
  params.nvp = nvp;
  params.walkableHeight = 2;
  params.walkableRadius = 0.5f;
  params.walkableClimb = 0.9f;
  // The cell sizes must equal the step the vertices were divided by above, or Detour would scale
  // the map.
  params.cs = kQuant;
  params.ch = kQuant;
  params.buildBvTree = true;
  std::copy(bmin, bmin + 3, params.bmin);
  std::copy(bmax, bmax + 3, params.bmax);
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) std::abort();
  auto d = std::make_unique<DetourMesh>();
  d->mesh = dtAllocNavMesh();
  // DT_TILE_FREE_DATA hands the data block to the mesh, which frees it with the tile, so it must
  // not be freed here.
  if (dtStatusFailed(d->mesh->init(data, size, DT_TILE_FREE_DATA))) std::abort();
  d->query = dtAllocNavMeshQuery();
  // The second argument is the size of the node pool. A search that runs out of nodes returns the
  // best partial path it has, which would show up in the "partial" counter.
  if (dtStatusFailed(d->query->init(d->mesh, 4096))) std::abort();
  return d;
}

// What both sides share: the mesh in both forms and the points and pairs they are asked about. It
// is built from fixed seeds, so each run asks the same questions.
struct Fixture {
  std::shared_ptr<NavMeshData> ours;
  std::unique_ptr<DetourMesh> detour;
  std::vector<Vector3> points;  // random points on the mesh
  struct Pair {
    Vector3 a, b;
  };
  std::vector<Pair> pairs;

  Fixture() {
    Debug::SetMinLevel(LogLevel::Error);
    ours = NavMeshData::Build({MakeMap()});
    detour = MakeDetour(*ours);
    Lcg rng(99);
    while (points.size() < 4000) {
      // The braces fix the order of the two draws, x before z. As arguments of an ordinary call
      // they could be evaluated either way round, and the points would depend on the compiler.
      Vector3 p{rng.Range(0, kMapSize), 0, rng.Range(0, kMapSize)};
      NavMeshData::Nearest n;
      // Points that fall into an obstacle have no mesh within the tiny distance and are dropped,
      // so the loop draws more than 4000 times. What is stored is the point on the mesh, not the
      // one drawn.
      if (ours->FindNearest(p, 1e-4f, 1, INFINITY, NavQueryFilter{}, n)) points.push_back(n.point);
    }
    // Takes the points two by two, (0, 1), (2, 3) up to (3998, 3999), which gives 2000 pairs with
    // no point used twice.
    for (std::size_t i = 0; i + 1 < 2000 * 2; i += 2) pairs.push_back({points[i], points[i + 1]});
  }
};

// Built at the first call and kept until the process ends. The benchmarks that use it call it
// before their timed loop, so building both meshes isn't part of any figure.
Fixture& Shared() {
  static Fixture f;
  return f;
}

struct Percentiles {
  double median, p99, mean;
};
// Sorts the caller's list in place, so the times lose their link to the pairs. It needs at least
// one entry.
Percentiles Summarise(std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  // Picks the entry nearest to the wanted rank, without interpolation. For 2000 times the median
  // is entry 1000 and the 99th percentile entry 1979.
  auto at = [&](double q) { return us[static_cast<std::size_t>(q * static_cast<double>(us.size() - 1) + 0.5)]; };
  double sum = 0;
  for (double v : us) sum += v;
  return {at(0.5), at(0.99), sum / static_cast<double>(us.size())};
}

using Clock = std::chrono::steady_clock;
double Micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

// lengthSum and partial have to cover the same queries as times, because the mean length is taken
// over its size. Similar mean lengths and partial counts on both sides show that they answered the
// same questions equally well.
void Report(benchmark::State& state, std::vector<double>& times, double lengthSum, int partial) {
  Percentiles p = Summarise(times);
  state.counters["median_us"] = p.median;
  state.counters["p99_us"] = p.p99;
  state.counters["mean_us"] = p.mean;
  state.counters["mean_len"] = lengthSum / static_cast<double>(times.size());
  state.counters["partial"] = partial;
  state.counters["polys"] = Shared().ours->polyCount();
}

// ---- Path queries ------------------------------------------------------------------

// Our search and string pulling, the start and end polygons known.
void BM_PathSearch_Ours(benchmark::State& state) {
  Fixture& f = Shared();
  const NavMeshData& m = *f.ours;
  // The polygons are looked up before the timed loop, so that the times below hold the search and
  // the string pulling alone.
  std::vector<int> starts, ends;
  for (auto& p : f.pairs) {
    NavMeshData::Nearest a, b;
    m.FindNearest(p.a, 0.5f, 1, INFINITY, NavQueryFilter{}, a);
    m.FindNearest(p.b, 0.5f, 1, INFINITY, NavQueryFilter{}, b);
    starts.push_back(a.poly);
    ends.push_back(b.poly);
  }
  // Declared outside the loops so that the buffers can be used again from one query to the next.
  std::vector<int> corridor;
  std::vector<Vector3> corners;
  std::vector<double> times;
  double len = 0;
  int partial = 0;
  for (auto _ : state) {
    // Each iteration runs through all pairs and starts the lists afresh, so the reported
    // percentiles and lengths are those of the last iteration, not of all of them.
    times.clear();
    len = 0;
    partial = 0;
    for (std::size_t i = 0; i < f.pairs.size(); ++i) {
      auto t0 = Clock::now();
      NavPathResult r = m.FindPath(starts[i], f.pairs[i].a, ends[i], f.pairs[i].b, NavQueryFilter{}, corridor);
      m.StraightPath(f.pairs[i].a, f.pairs[i].b, corridor.data(), static_cast<int>(corridor.size()), corners);
      auto t1 = Clock::now();
      times.push_back(Micros(t0, t1));
      partial += r != NavPathResult::Complete;
      // Adding up the length stays outside the two clock readings, as it does in the Detour
      // versions.
      for (std::size_t k = 1; k < corners.size(); ++k) len += Vector3::Distance(corners[k - 1], corners[k]);
    }
    benchmark::DoNotOptimize(corners.data());
  }
  Report(state, times, len, partial);
}
BENCHMARK(BM_PathSearch_Ours)->Unit(benchmark::kMillisecond);

void BM_PathSearch_Detour(benchmark::State& state) {
  Fixture& f = Shared();
  DetourMesh& d = *f.detour;
  const float ext[3] = {0.5f, 1, 0.5f};
  std::vector<dtPolyRef> starts, ends;
  for (auto& p : f.pairs) {
    dtPolyRef a = 0, b = 0;
    // Detour wants three floats in a row, so this relies on Vector3 holding x, y and z next to
    // each other in that order. The last argument is null because the search below uses the pair's
    // own points.
    d.query->findNearestPoly(&p.a.x, ext, &d.filter, &a, nullptr);
    d.query->findNearestPoly(&p.b.x, ext, &d.filter, &b, nullptr);
    starts.push_back(a);
    ends.push_back(b);
  }
  // Room for this many polygons and corners. The buffers are allocated once, before timing, and a
  // corner takes three floats.
  constexpr int kMax = 2048;
  std::vector<dtPolyRef> path(kMax), straightRefs(kMax);
  std::vector<float> straight(kMax * 3);
  std::vector<unsigned char> straightFlags(kMax);
  std::vector<double> times;
  double len = 0;
  int partial = 0;
  for (auto _ : state) {
    times.clear();
    len = 0;
    partial = 0;
    for (std::size_t i = 0; i < f.pairs.size(); ++i) {
      int npath = 0, nstraight = 0;
      auto t0 = Clock::now();
      dtStatus st =
          d.query->findPath(starts[i], ends[i], &f.pairs[i].a.x, &f.pairs[i].b.x, &d.filter, path.data(), &npath, kMax);
      // If the search ends short of the goal, the last polygon isn't the one asked for. The end
      // point is then moved to the nearest place on that last polygon, so the straight path ends
      // where the corridor does. This is part of answering the query and so is timed.
      float end[3] = {f.pairs[i].b.x, f.pairs[i].b.y, f.pairs[i].b.z};
      if (npath > 0 && path[static_cast<std::size_t>(npath - 1)] != ends[i])
        d.query->closestPointOnPoly(path[static_cast<std::size_t>(npath - 1)], &f.pairs[i].b.x, end, nullptr);
      d.query->findStraightPath(&f.pairs[i].a.x, end, path.data(), npath, straight.data(), straightFlags.data(),
                                straightRefs.data(), &nstraight, kMax);
      auto t1 = Clock::now();
      times.push_back(Micros(t0, t1));
      partial += (st & DT_PARTIAL_RESULT) != 0;
      for (int k = 1; k < nstraight; ++k) {
        // Corner k begins at float 3k, so for k = 1 this measures from floats 0..2 to floats 3..5.
        const float* a = &straight[static_cast<std::size_t>(k - 1) * 3];
        const float* b = &straight[static_cast<std::size_t>(k) * 3];
        len += std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
      }
    }
    benchmark::DoNotOptimize(straight.data());
  }
  Report(state, times, len, partial);
}
BENCHMARK(BM_PathSearch_Detour)->Unit(benchmark::kMillisecond);

// The whole query from two points: finding the polygons too.
void BM_PathQuery_Ours(benchmark::State& state) {
  Fixture& f = Shared();
  World world;
  NavMesh::SetActive(f.ours);
  NavMeshPath path;
  std::vector<double> times;
  double len = 0;
  int partial = 0;
  for (auto _ : state) {
    times.clear();
    len = 0;
    partial = 0;
    for (auto& p : f.pairs) {
      auto t0 = Clock::now();
      // This one call is all that is timed. It takes bare points, so finding the start and end
      // polygons is included, unlike in BM_PathSearch_Ours.
      NavMesh::CalculatePath(p.a, p.b, NavMesh::AllAreas, path);
      auto t1 = Clock::now();
      times.push_back(Micros(t0, t1));
      partial += path.status != NavMeshPathStatus::PathComplete;
      for (std::size_t k = 1; k < path.corners.size(); ++k)
        len += Vector3::Distance(path.corners[k - 1], path.corners[k]);
    }
  }
  Report(state, times, len, partial);
}
BENCHMARK(BM_PathQuery_Ours)->Unit(benchmark::kMillisecond);

void BM_PathQuery_Detour(benchmark::State& state) {
  Fixture& f = Shared();
  DetourMesh& d = *f.detour;
  // Half sizes of the box searched around a point: 0.5 to each side and 1 up and down.
  const float ext[3] = {0.5f, 1, 0.5f};
  constexpr int kMax = 2048;
  std::vector<dtPolyRef> path(kMax), straightRefs(kMax);
  std::vector<float> straight(kMax * 3);
  std::vector<unsigned char> straightFlags(kMax);
  std::vector<double> times;
  double len = 0;
  int partial = 0;
  for (auto _ : state) {
    times.clear();
    len = 0;
    partial = 0;
    for (auto& p : f.pairs) {
      int npath = 0, nstraight = 0;
      auto t0 = Clock::now();
      dtPolyRef a = 0, b = 0;
      float pa[3], pb[3];
      // Both lookups lie between the clock readings here, and the points they find on the mesh, pa
      // and pb, are what the search and the string pulling go on with.
      d.query->findNearestPoly(&p.a.x, ext, &d.filter, &a, pa);
      d.query->findNearestPoly(&p.b.x, ext, &d.filter, &b, pb);
      dtStatus st = d.query->findPath(a, b, pa, pb, &d.filter, path.data(), &npath, kMax);
      d.query->findStraightPath(pa, pb, path.data(), npath, straight.data(), straightFlags.data(), straightRefs.data(),
                                &nstraight, kMax);
      auto t1 = Clock::now();
      times.push_back(Micros(t0, t1));
      partial += (st & DT_PARTIAL_RESULT) != 0;
      for (int k = 1; k < nstraight; ++k) {
        const float* x = &straight[static_cast<std::size_t>(k - 1) * 3];
        const float* y = &straight[static_cast<std::size_t>(k) * 3];
        len += std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) + (x[2] - y[2]) * (x[2] - y[2]));
      }
    }
  }
  Report(state, times, len, partial);
}
BENCHMARK(BM_PathQuery_Detour)->Unit(benchmark::kMillisecond);

// ---- Agents --------------------------------------------------------------------------

// Every agent roams: a new destination every 4 to 8 seconds (as wild
// monsters do), the same starts and destinations for both sides.
struct Roam {
  std::vector<Vector3> starts;
  std::vector<float> timers;
  Lcg rng{7};
  explicit Roam(int n) {
    Fixture& f = Shared();
    for (int i = 0; i < n; ++i) {
      // There are 4000 points, so with 10000 agents the list is gone through again: agent 4000
      // starts at the same place as agent 0.
      starts.push_back(f.points[static_cast<std::size_t>(i) % f.points.size()]);
      // First timers are spread over 0 to 4 seconds, so the agents don't all ask for a path in the
      // same frame.
      timers.push_back(rng.Range(0, 4));
    }
  }
  // Calls retarget(i, point) for agents whose timer ran out.
  template <typename Fn>
  void Tick(float dt, Fn&& retarget) {
    Fixture& f = Shared();
    for (std::size_t i = 0; i < timers.size(); ++i) {
      timers[i] -= dt;
      if (timers[i] > 0) continue;
      // The new time is drawn before the destination, and agents are visited by index. Both orders
      // belong to the shared sequence. Next() stays below 1, so the index below stays inside the
      // list.
      timers[i] = rng.Range(4, 8);
      retarget(static_cast<int>(i), f.points[static_cast<std::size_t>(rng.Next() * (f.points.size() - 1))]);
    }
  }
};

constexpr float kDt = 1.0f / 60.0f;
// Long enough for every agent's first timer (0..4 s) to have run out and its
// walk to be under way, on both sides, before anything is timed.
constexpr int kWarmUpFrames = 9 * 60;

// Places n agents, runs the warm-up, then times whole frames. A frame includes the new
// destinations given in it, so the cost of asking for paths is in the figure.
void AgentsOurs(benchmark::State& state, bool separation) {
  const int n = static_cast<int>(state.range(0));
  Fixture& f = Shared();
  World world;
  NavMesh::SetActive(f.ours);
  Roam roam(n);
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < n; ++i) {
    GameObject* go = GameObject::Create("Agent");
    go->transform()->SetPosition(roam.starts[static_cast<std::size_t>(i)]);
    auto* a = go->AddComponent<NavMeshAgent>();
    // Detour's agents: radius 0.5, separation weight 2.
    a->radius = 0.5f;
    // Without separation the weight keeps the component's default.
    if (separation) a->separationWeight = 2;
    agents.push_back(a);
  }
  // The agents' module is updated directly rather than through a tick of the whole world, so no
  // other module's work enters the time.
  NavMeshWorld& nav = world.Module<NavMeshWorld>();
  auto retarget = [&](int i, Vector3 p) { agents[static_cast<std::size_t>(i)]->SetDestination(p); };
  // 540 frames of 1/60 s make 9 simulated seconds, enough for the first timers and for many second
  // ones too.
  for (int i = 0; i < kWarmUpFrames; ++i) {
    roam.Tick(kDt, retarget);
    nav.UpdateAgents(kDt);
  }
  for (auto _ : state) {
    roam.Tick(kDt, retarget);
    nav.UpdateAgents(kDt);
  }
  int moving = 0;
  // The squared speed is compared, so the limit is 0.1 units per second. It is a snapshot after
  // the last frame and shows whether the agents were really walking while timed.
  for (NavMeshAgent* a : agents) moving += a->velocity.sqrMagnitude() > 0.01f;
  state.counters["moving"] = moving;
  // A rate divided by itself into one: the time taken over iterations times n. With 600 iterations
  // of 1000 agents in 0.3 s this is 0.3 / 600000, half a microsecond per agent and frame. The
  // library holds the value in seconds.
  state.counters["us_per_agent"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Path following only.
void BM_Agents_Ours(benchmark::State& state) { AgentsOurs(state, false); }
BENCHMARK(BM_Agents_Ours)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// With separation, against BM_Agents_DetourCrowdSeparating.
void BM_Agents_OursSeparating(benchmark::State& state) { AgentsOurs(state, true); }
BENCHMARK(BM_Agents_OursSeparating)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Each value adds one feature to those of the value before it.
enum class CrowdFeatures { PathOnly, Separation, SeparationAndAvoidance };

void AgentsDetour(benchmark::State& state, CrowdFeatures features) {
  const int n = static_cast<int>(state.range(0));
  Fixture& f = Shared();
  DetourMesh& d = *f.detour;
  dtCrowd* crowd = dtAllocCrowd();
  // The crowd gets exactly n slots, and the largest radius it must expect, 0.6, lies above the 0.5
  // its agents have.
  crowd->init(n, 0.6f, d.mesh);
  Roam roam(n);
  dtCrowdAgentParams ap{};
  ap.radius = 0.5f;
  ap.height = 2;
  ap.maxAcceleration = 8;
  ap.maxSpeed = 3.5f;
  // Works out to 6 units for looking at neighbours, and 15 for the path shortcuts on the next
  // line.
  ap.collisionQueryRange = ap.radius * 12;
  ap.pathOptimizationRange = ap.radius * 30;
  ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (features != CrowdFeatures::PathOnly) ap.updateFlags |= DT_CROWD_SEPARATION;
  if (features == CrowdFeatures::SeparationAndAvoidance) ap.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  // Has an effect only when the separation flag is set, just as the avoidance type below needs the
  // avoidance flag, so both can be filled in for every feature set.
  ap.separationWeight = 2;
  ap.obstacleAvoidanceType = 3;
  std::vector<int> ids;
  // addAgent copies the parameters, so one struct serves all agents. The returned indices are kept
  // because later calls name an agent by them.
  for (int i = 0; i < n; ++i) ids.push_back(crowd->addAgent(&roam.starts[static_cast<std::size_t>(i)].x, &ap));
  const float ext[3] = {0.5f, 1, 0.5f};
  auto retarget = [&](int i, Vector3 p) {
    dtPolyRef ref = 0;
    float np[3];
    // Uses the crowd's own query and filter 0, the filter its agents have, since the parameters
    // were zeroed.
    crowd->getNavMeshQuery()->findNearestPoly(&p.x, ext, crowd->getFilter(0), &ref, np);
    // A zero reference means no polygon was near, and the agent keeps its old target. The request
    // just notes the target; the search for the path runs inside later calls of update, possibly
    // over several frames.
    if (ref) crowd->requestMoveTarget(ids[static_cast<std::size_t>(i)], ref, np);
  };
  for (int i = 0; i < kWarmUpFrames; ++i) {
    roam.Tick(kDt, retarget);
    crowd->update(kDt, nullptr);
  }
  for (auto _ : state) {
    roam.Tick(kDt, retarget);
    crowd->update(kDt, nullptr);
  }
  int moving = 0;
  for (int id : ids) {
    const dtCrowdAgent* a = crowd->getAgent(id);
    // Speed along the ground, with the same limit of 0.1 units per second as for our agents.
    moving += a->vel[0] * a->vel[0] + a->vel[2] * a->vel[2] > 0.01f;
  }
  state.counters["moving"] = moving;
  state.counters["us_per_agent"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  dtFreeCrowd(crowd);
}

// Path following only, as ours.
void BM_Agents_DetourCrowd(benchmark::State& state) { AgentsDetour(state, CrowdFeatures::PathOnly); }
BENCHMARK(BM_Agents_DetourCrowd)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// With agents kept apart (separation), as BM_Agents_OursSeparating.
void BM_Agents_DetourCrowdSeparating(benchmark::State& state) { AgentsDetour(state, CrowdFeatures::Separation); }
BENCHMARK(BM_Agents_DetourCrowdSeparating)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// With Detour's local avoidance and separation on (ours has no avoidance), for scale.
void BM_Agents_DetourCrowdAvoiding(benchmark::State& state) {
  AgentsDetour(state, CrowdFeatures::SeparationAndAvoidance);
}
BENCHMARK(BM_Agents_DetourCrowdAvoiding)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Like for like with ours, without the crowd: each agent keeps a Detour path
// corridor, walks to its next corner at its speed (turning and accelerating
// as ours do not matter here) and moves the corridor along.
void BM_Agents_DetourCorridor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Fixture& f = Shared();
  DetourMesh& d = *f.detour;
  Roam roam(n);
  const float ext[3] = {0.5f, 1, 0.5f};
  constexpr int kMaxPath = 256;
  // Held by unique_ptr because the corridor owns a buffer and must not be copied. When the vector
  // grows, pointers move and the walkers stay where they are.
  struct Walker {
    dtPathCorridor corridor;
    Vector3 pos;
    bool going = false;
  };
  std::vector<std::unique_ptr<Walker>> walkers;
  for (int i = 0; i < n; ++i) {
    auto w = std::make_unique<Walker>();
    // init allocates the corridor's polygon buffer and so has to come before reset.
    w->corridor.init(kMaxPath);
    dtPolyRef ref = 0;
    // The point found is written straight into pos, so the walker and its corridor begin at the
    // same place.
    d.query->findNearestPoly(&roam.starts[static_cast<std::size_t>(i)].x, ext, &d.filter, &ref, &w->pos.x);
    w->corridor.reset(ref, &w->pos.x);
    walkers.push_back(std::move(w));
  }
  std::vector<dtPolyRef> path(kMaxPath);
  auto retarget = [&](int i, Vector3 p) {
    Walker& w = *walkers[static_cast<std::size_t>(i)];
    dtPolyRef end = 0;
    float np[3];
    d.query->findNearestPoly(&p.x, ext, &d.filter, &end, np);
    int npath = 0;
    // The corridor's first polygon is the one the walker stands on, so no lookup is needed for the
    // start. If there is no end polygon or the search fails, the walker goes on along its old
    // corridor.
    if (!end || dtStatusFailed(d.query->findPath(w.corridor.getFirstPoly(), end, &w.pos.x, np, &d.filter, path.data(),
                                                 &npath, kMaxPath)))
      return;
    w.corridor.setCorridor(np, path.data(), npath);
    w.going = true;
  };
  auto step = [&] {
    float corners[3 * 2];
    unsigned char flags[2];
    dtPolyRef refs[2];
    for (auto& wp : walkers) {
      Walker& w = *wp;
      if (!w.going) continue;
      const int nc = w.corridor.findCorners(corners, flags, refs, 2, d.query, &d.filter);
      // With no corner left ahead the walker has arrived. It is skipped from then on until
      // retarget gives it a new path.
      if (nc == 0) {
        w.going = false;
        continue;
      }
      Vector3 to{corners[0] - w.pos.x, 0, corners[2] - w.pos.z};
      const float len = to.magnitude();
      // 3.5 units per second, the crowd's top speed, is about 0.058 units in a frame.
      const float stepLen = 3.5f * kDt;
      if (len < 0.05f && nc == 1) {
        w.going = false;
        continue;
      }
      // A corner within reach of this step is taken exactly, so the walker never overshoots it,
      // and the rest of the step is dropped. Otherwise the offset is shortened to one step: with
      // the corner 2 units away it is scaled by about 0.029. Here len is above stepLen, so the
      // division can't be by zero.
      Vector3 target = len <= stepLen ? Vector3{corners[0], w.pos.y, corners[2]} : w.pos + to * (stepLen / len);
      w.corridor.movePosition(&target.x, d.query, &d.filter);
      // movePosition keeps the walker on the mesh and drops the polygons it has left behind, so
      // the place reached may differ from the target. Reading it back keeps pos and the corridor
      // in step for the next frame.
      const float* at = w.corridor.getPos();
      w.pos = {at[0], at[1], at[2]};
    }
  };
  for (int i = 0; i < kWarmUpFrames; ++i) {
    roam.Tick(kDt, retarget);
    step();
  }
  for (auto _ : state) {
    roam.Tick(kDt, retarget);
    step();
  }
  int moving = 0;
  // Counts walkers that still have a path to follow, as they have no velocity to measure.
  for (auto& w : walkers) moving += w->going;
  state.counters["moving"] = moving;
  state.counters["us_per_agent"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Agents_DetourCorridor)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// ---- Building ------------------------------------------------------------------------

void BM_BuildMapMesh(benchmark::State& state) {
  // The outline and holes are made once, untimed. Each iteration then builds from the same input,
  // and letting go of the built mesh at the end of the loop body is timed with it.
  NavMeshBuildPolygon map = MakeMap();
  int polys = 0;
  for (auto _ : state) {
    auto m = NavMeshData::Build({map});
    polys = m->polyCount();
    benchmark::DoNotOptimize(m.get());
  }
  state.counters["polys"] = polys;
}
BENCHMARK(BM_BuildMapMesh)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of using BENCHMARK_MAIN so that the Detour version can be added to the
// context printed with the results. The macro has to be a string literal, since it is joined to
// its neighbours at compile time.
int main(int argc, char** argv) {
#ifdef CF_DETOUR_VERSION
  benchmark::AddCustomContext("detour", "Debian librecast-dev " CF_DETOUR_VERSION ", as packaged");
#endif
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv. What is left is reported as an error, so a
  // mistyped flag stops the run before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
