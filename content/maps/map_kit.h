#pragma once
// Builders for the map scenes. Every map is a 64 x 64 square around the
// origin with the same skeleton, so the world reads as one road:
//
//   north edge   obstacles, the portal to the next map at (0, 26) and its
//                arrival point "SpawnPoint_North" at (0, 18)
//   west edge    the passage from the previous map (its arrival at x = -24)
//   middle       the path along z = 0, the start point "SpawnPoint_Start"
//   east edge    the passage to the next map (its arrival at x = 24)
//   south        the encounter area, kept free of obstacles and spawners for
//                battle zones, trainers, champions and traders
//
// A map's spawners sit in the two northern quarters, so only one of them is
// near the avatar wherever it arrives. Their areas are large enough that
// points at least 10 units from the avatar remain wherever it stands in them.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_data.h"
#include "game/base/data_monster.h"
#include "game/world/monster_spawner.h"
#include "game/world/scene_transition.h"

namespace cf {
class Trader;
class Map;
class NavMeshSurface;
class ZoneManager;
class Portail;
}  // namespace cf

namespace cf::content::maps {

inline constexpr float kHalfSize = 32;
// How far inside the map's sides the follow camera stops, and how much
// nearer than its usual distance it may come to an avatar at the south edge.
inline constexpr float kCameraMargin = 2;
inline constexpr float kCameraBackRoom = 4;
// Walkable outlines are inset, and obstacle holes grown, by the agents' radius.
inline constexpr float kAgentRadius = 0.5f;
inline constexpr int kMapCount = 5;
// How far a spawner area's corners reach beyond the distance spawns keep
// from the avatar, when it stands in the area's middle.
inline constexpr float kSpawnerMargin = 3;

// Ground layers, as the avatar's footsteps read them.
enum GroundLayer : int { Concrete = 19, Grass = 20, Wood = 21, Stone = 22, Snow = 23, Metal = 24, Sand = 25 };
// Names the ground layers in the project's layer table (once per process).
void RegisterGroundLayerNames();

// A rectangle of the ground plane.
struct Area {
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  bool Overlaps(const Area& o) const { return minX < o.maxX && o.minX < maxX && minZ < o.maxZ && o.minZ < maxZ; }
  bool Contains(float x, float z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
  Area Grown(float by) const { return {minX - by, minZ - by, maxX + by, maxZ + by}; }
};

// The room every map keeps free for encounters (battle zones, trainers, traders).
inline constexpr Area kEncounterArea{-20, -30, 20, -14};
// Obstacles stay out of these: the path, the passages, the portal and the arrival points.
const std::vector<Area>& KeepClearAreas();

inline constexpr Vector3 kStartPoint{2, 0, -3};
inline constexpr Vector3 kNorthPoint{0, 0, 18};
inline constexpr Vector3 kWestPoint{-24, 0, 0};
inline constexpr Vector3 kEastPoint{24, 0, 0};
inline constexpr Vector3 kPortalPosition{0, 0, 26};

// Colours of a place.
struct Palette {
  Color ground, path, plaza;
  Color foliage, foliageTip, trunk;
  Color rock;
  Color wall, roof;
  Color accent;  // gates and the portal
};

enum class TreeKind { Round, Pine, SnowPine, Palm };

// "MapN" for n = 0..4.
std::string MapName(int index);

// Builds one map scene. Calls read like the scene's object list; Finish()
// builds the navigation mesh from the walkable square minus every obstacle.
class MapBuilder {
 public:
  MapBuilder(int index, const char* place, const Palette& palette);

  const Palette& palette() const { return palette_; }
  int index() const { return index_; }

  // The whole square, on a ground layer.
  GameObject* Ground(GroundLayer layer);
  // A surface laid over the ground (its top slightly higher, so a footstep
  // ray meets it first).
  GameObject* Patch(const std::string& name, GroundLayer layer, Area area, Color color);

  // Obstacles: a collider, a hole in the navigation mesh around it, a model.
  // An obstacle that would overlap another or a keep-clear area is left out
  // with an error line (a content mistake shows in the tests).
  GameObject* Tree(float x, float z, TreeKind kind, float size = 1);
  GameObject* Rock(float x, float z, float radius);
  GameObject* House(float x, float z, float width, float depth);
  GameObject* Block(const std::string& name, float x, float z, float width, float depth, float height, Color color);

  // The map's arrival points (start, north, west, east) on a Map component.
  Map* SpawnPoints();
  // The spawners' parent.
  ZoneManager* Zones();
  MonsterSpawner* Spawner(const std::string& name, float x, float z, float width, float depth,
                          std::vector<MonsterSpawner::StructSpawnMonster> table);
  // The portal at kPortalPosition to `scene`.
  Portail* Portal(const std::string& scene);
  // A passage at the west (west = true) or east edge. Wired passages leave
  // when the avatar walks in; an unwired one is only an arrival point.
  SceneTransition* Gate(bool west, SceneTransition::DestinationIdentifier id, const std::string& scene, bool isLast,
                        bool wired = true);
  // The object encounters hang under, at kEncounterArea: the map's wild
  // battle zone, and room for trainers, champions and traders.
  GameObject* Encounters();
  // A trading post south of the path, west of the start (see trader_posts.cpp).
  Trader* TraderPost(const std::string& traderId, std::vector<DataMonster> pool);

  // This map's trainers, arena champion, trainer battle zone and badge gate
  // (content/maps/map_trainers.cpp holds each map's cast).
  void Trainers();
  // A gate across the portal (north) and the forward passage (east) that
  // stands until badge `badge` is held; the navigation mesh leaves those
  // passages out while it stands.
  GameObject* BadgeGate(int badge, bool north, bool east);

  // Builds and registers the navigation mesh.
  void Finish();

  // Obstacles placed so far (for the checks of the tests).
  const std::vector<Area>& obstacleAreas() const { return obstacles_; }

 private:
  bool Reserve(const std::string& name, Area footprint);
  // With a badge gate: the surface gets the mesh with the gate's passages cut
  // out, and the gate keeps `open` to hand over once it is gone.
  void GateMeshes(NavMeshSurface* surface, const NavMeshBuildPolygon& open);
  GameObject* Make(const std::string& name, Transform* parent, Vector3 position);

  int index_;
  Palette palette_;
  GameObject* root_ = nullptr;          // "Environment"
  GameObject* obstacleRoot_ = nullptr;  // "Obstacles"
  ZoneManager* zones_ = nullptr;
  std::vector<Area> obstacles_;
  std::vector<Area> patches_;  // surfaces laid on the ground (kept free of dressing)
  std::vector<std::vector<Vector3>> holes_;
  // The badge gate and the passages it cuts out of the walkable square.
  GameObject* gate_ = nullptr;
  bool gateNorth_ = false, gateEast_ = false;
};

// The walkable ground where a badge gate stands: the portal's plaza and the
// forward passage are cut out of the square's edge.
inline constexpr Area kGateNorthCut{-4, 22, 4, kHalfSize};
inline constexpr Area kGateEastCut{27, -7.2f, kHalfSize, 7.2f};

// The map builders, one per place.
void BuildMeadow(Scene& scene);  // Map0
void BuildForest(Scene& scene);  // Map1
void BuildShore(Scene& scene);   // Map2
void BuildSnow(Scene& scene);    // Map3
void BuildTown(Scene& scene);    // Map4

}  // namespace cf::content::maps
