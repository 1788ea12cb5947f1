// Who stands in each map's encounter area: two trainers with fixed teams of
// the map's levels, from the forest on an arena champion whose badge opens
// the gate of the next map, and the trainer battle zone they all fight in.
#include <cmath>

#include "content/battle_zones.h"
#include "content/maps/map_kit.h"
#include "content/trainers.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "game/items/check_badge.h"

namespace cf::content::maps {

namespace {
// Where things stand in the encounter area (kEncounterArea).
constexpr Vector3 kTrainerZoneCentre{0, 0, -25};
constexpr Vector3 kWestTrainer{-13, 0, -17};
constexpr Vector3 kEastTrainer{13, 0, -17};
constexpr Vector3 kChampionPost{0, 0, -16.5f};
constexpr Area kArenaFloor{-5, -29.5f, 5, -15};

struct MapCast {
  std::vector<TrainerSpec> trainers;
  // The badge the map's gate asks for, or -1 for no gate.
  int gateBadge = -1;
  bool gateNorth = true, gateEast = true;
};

DataMonster M(int id, int lvl) { return DataMonster{id, lvl, 0, false}; }

// Levels follow the wild ones of each map (Map0 2-4, Map1 3-8, Map2 11-15,
// Map3 16-21, Map4 22-28), the forest's a step above its gentle wild ones;
// species are the map's own. Champion n grants
// badge count n; the gate of map n + 1 asks for badge index n - 1.
const MapCast& CastOf(int map) {
  static const MapCast casts[kMapCount] = {
      {{{"Meadow1", kWestTrainer, 0, true, {M(14, 3), M(8, 4)}}, {"Meadow2", kEastTrainer, 1, false, {M(12, 5)}}}},
      {{{"Forest1", kWestTrainer, 2, true, {M(10, 7), M(0, 8)}},
        {"Forest2", kEastTrainer, 3, false, {M(15, 9)}},
        {"Champion1", kChampionPost, 1, false, {M(12, 10), M(15, 11)}, true, 1}}},
      {{{"Shore1", kWestTrainer, 0, true, {M(4, 12), M(6, 12)}},
        {"Shore2", kEastTrainer, 2, false, {M(5, 14)}},
        {"Champion2", kChampionPost, 3, true, {M(14, 15), M(6, 16)}, true, 2}},
       0},
      {{{"Snow1", kWestTrainer, 3, true, {M(13, 17), M(7, 18)}},
        {"Snow2", kEastTrainer, 1, false, {M(15, 20)}},
        {"Champion3", kChampionPost, 0, false, {M(7, 21), M(13, 22)}, true, 3}},
       1},
      {{{"Town1", kWestTrainer, 2, true, {M(9, 23), M(2, 24)}},
        {"Town2", kEastTrainer, 3, false, {M(11, 26)}},
        {"Champion4", kChampionPost, 1, true, {M(3, 27), M(9, 28), M(11, 28)}, true, 4}},
       2,
       /*gateNorth=*/false},
  };
  return casts[std::clamp(map, 0, kMapCount - 1)];
}

// Posts and two rails along the open sides of a cut.
void AddFence(MeshBuilder& b, Vector3 from, Vector3 to, Color color) {
  const Vector3 d = to - from;
  const float length = d.magnitude();
  const int posts = std::max(2, static_cast<int>(length / 1.6f) + 1);
  for (int i = 0; i < posts; ++i) {
    const Vector3 p = from + d * (static_cast<float>(i) / static_cast<float>(posts - 1));
    b.SetTransform({p.x, 0.8f, p.z}).AddBox({0.25f, 1.6f, 0.25f}, color);
  }
  const Vector3 mid = from + d * 0.5f;
  const Quaternion turn = Quaternion::Euler(0, std::atan2(d.x, d.z) * Mathf::Rad2Deg, 0);
  for (float h : {0.6f, 1.25f}) b.SetTransform({mid.x, h, mid.z}, turn).AddBox({0.12f, 0.16f, length}, color);
}

NavMeshBuildPolygon CutGround(const NavMeshBuildPolygon& open, bool north, bool east) {
  const float e = kHalfSize - kAgentRadius;
  std::vector<Vector3> ring = {{-e, 0, -e}, {e, 0, -e}};
  if (east) {
    ring.insert(ring.end(), {{e, 0, kGateEastCut.minZ},
                             {kGateEastCut.minX, 0, kGateEastCut.minZ},
                             {kGateEastCut.minX, 0, kGateEastCut.maxZ},
                             {e, 0, kGateEastCut.maxZ}});
  }
  ring.push_back({e, 0, e});
  if (north) {
    ring.insert(ring.end(), {{kGateNorthCut.maxX, 0, e},
                             {kGateNorthCut.maxX, 0, kGateNorthCut.minZ},
                             {kGateNorthCut.minX, 0, kGateNorthCut.minZ},
                             {kGateNorthCut.minX, 0, e}});
  }
  ring.push_back({-e, 0, e});
  NavMeshBuildPolygon cut;
  cut.outline = ring;
  // Holes of things standing wholly beyond the gate (its passage's posts) go with the ground they stood in.
  for (const auto& hole : open.holes) {
    bool beyond = true;
    for (const Vector3& p : hole) {
      const bool inNorth = north && kGateNorthCut.Contains(p.x, p.z);
      const bool inEast = east && kGateEastCut.Grown(0.01f).Contains(p.x, p.z);
      beyond = beyond && (inNorth || inEast);
    }
    if (!beyond) cut.holes.push_back(hole);
  }
  return cut;
}
}  // namespace

void MapBuilder::Trainers() {
  const MapCast& cast = CastOf(index_);
  GameObject* room = Make("Trainers", nullptr, {});
  bool champion = false;
  for (const TrainerSpec& spec : cast.trainers) {
    AddTrainer(room->transform(), spec);
    champion = champion || spec.arenaChampion;
  }
  if (champion) Patch("Arena", Stone, kArenaFloor, palette_.plaza);
  AddTrainerBattleZone(room->transform(), kTrainerZoneCentre);
  if (cast.gateBadge >= 0) BadgeGate(cast.gateBadge, cast.gateNorth, cast.gateEast);
}

GameObject* MapBuilder::BadgeGate(int badge, bool north, bool east) {
  GameObject* gate = Make("BadgeGate" + std::to_string(badge), nullptr, {});
  gate->AddComponent<CheckBadge>()->badge = badge;
  const Color c = palette_.accent;
  MeshBuilder b;
  const float e = kHalfSize - kAgentRadius;
  if (north) {
    const Area& a = kGateNorthCut;
    AddFence(b, {a.minX, 0, e}, {a.minX, 0, a.minZ}, c);
    AddFence(b, {a.minX, 0, a.minZ}, {a.maxX, 0, a.minZ}, c);
    AddFence(b, {a.maxX, 0, a.minZ}, {a.maxX, 0, e}, c);
  }
  if (east) {
    const Area& a = kGateEastCut;
    AddFence(b, {e, 0, a.minZ}, {a.minX, 0, a.minZ}, c);
    AddFence(b, {a.minX, 0, a.minZ}, {a.minX, 0, a.maxZ}, c);
    AddFence(b, {a.minX, 0, a.maxZ}, {e, 0, a.maxZ}, c);
  }
  gate->AddComponent<MeshFilter>(b.Build("BadgeGate"));
  static auto material = Material::Create(ShaderKind::Lit, Color::white(), "BadgeGate");
  gate->AddComponent<MeshRenderer>(material);
  gate_ = gate;
  gateNorth_ = north;
  gateEast_ = east;
  return gate;
}

void MapBuilder::GateMeshes(NavMeshSurface* surface, const NavMeshBuildPolygon& open) {
  auto* swap = gate_->AddComponent<GateNavMesh>();
  swap->surface = Ref<NavMeshSurface>(surface);
  swap->openData = surface->navMeshData;
  surface->navMeshData = NavMeshData::Build({CutGround(open, gateNorth_, gateEast_)});
}

}  // namespace cf::content::maps
