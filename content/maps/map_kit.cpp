/*
 * Builds a playable map from a palette and a series of calls for ground, obstacles, spawn points,
 * spawners, portal and gates. Trees, rocks, houses and blocks first ask Reserve for their place
 * and are left out if it refuses; otherwise the grown footprint goes into obstacles_ and a
 * matching hole into holes_. Finish turns the holes into the nav mesh and uses the footprints to
 * keep decoration away, so it has to be called last: an obstacle added later would have a collider
 * but no hole. Models come from a cache that lasts as long as the process, looked up by a text
 * key.
 */
#include "content/maps/map_kit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "content/battle_zones.h"
#include "content/species.h"
#include "content/visuals/effects.h"
#include "engine/resources/resources.h"
#include "game/world/camera_bounds.h"
#include "game/world/occluder_fade.h"
#include "content/visuals/map_dressing.h"
#include "content/visuals/scene_look.h"
#include "engine/core/shared_cache.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "game/world/character_trigger_event.h"
#include "game/world/map.h"
#include "game/world/portail.h"
#include "game/world/zone_manager.h"

namespace cf::content::maps {

// Called by AddMapScenes and again by every MapBuilder, so the flag makes repeated calls do
// nothing. The enum values serve as layer numbers, which Ground and Patch assign to their objects.
void RegisterGroundLayerNames() {
  static bool done = false;
  if (done) return;
  done = true;
  LayerMask::SetLayerName(Concrete, "Concrete");
  LayerMask::SetLayerName(Grass, "Grass");
  LayerMask::SetLayerName(Wood, "Wood");
  LayerMask::SetLayerName(Stone, "Stone");
  LayerMask::SetLayerName(Snow, "Snow");
  LayerMask::SetLayerName(Metal, "Metal");
  LayerMask::SetLayerName(Sand, "Sand");
}

// Each entry is minX, minZ, maxX, maxZ. Reserve refuses an obstacle that touches one of these
// areas, and Finish keeps decoration off them too, except for the encounter area. The path is 7
// units deep along the whole map and widens to 10 in the passages beyond x -20 and 20.
const std::vector<Area>& KeepClearAreas() {
  static const std::vector<Area> areas = {
      {-kHalfSize, -3.5f, kHalfSize, 3.5f},  // the path
      {-kHalfSize, -5, -20, 5},              // west passage
      {20, -5, kHalfSize, 5},                // east passage
      {-5, 14, 5, kHalfSize},                // portal and its arrival point
      {-2, -7, 6, 1},                        // start point
      kEncounterArea,
  };
  return areas;
}

std::string MapName(int index) { return "Map" + std::to_string(index); }

namespace {

// Models are the same in every run and every map load: built once per
// process and shared by every world (never changed once made).
std::shared_ptr<Mesh> CachedMesh(const std::string& key, const std::function<std::shared_ptr<Mesh>()>& make) {
  // make runs only when the key is new, so the key must name everything that changes the mesh, or
  // two different models would share the one built first.
  static SharedCache<std::string, Mesh> cache;
  return cache.Get(key, make);
}

// Each channel is cut to a whole number from 0 to 255 and alpha is ignored: (1, 0.5, 0) gives
// "255.127.0". Colours that differ by less than one step can therefore share a mesh.
std::string Key(Color c) {
  return std::to_string(static_cast<int>(c.r * 255)) + "." + std::to_string(static_cast<int>(c.g * 255)) + "." +
         std::to_string(static_cast<int>(c.b * 255));
}

// Vertex colours carry the look; one white material draws everything.
std::shared_ptr<Material> SharedMaterial() {
  // One instance for all props of all maps: changing it anywhere would change every one of them.
  static std::shared_ptr<Material> m = Material::Create(ShaderKind::Lit, Color::white(), "MapProps");
  return m;
}

void Dress(GameObject* go, std::shared_ptr<Mesh> mesh) {
  go->AddComponent<MeshFilter>(std::move(mesh));
  go->AddComponent<MeshRenderer>(SharedMaterial());
}

// Also brightens, for s above 1, with each channel capped at 1: 0.8 at 1.3 would be 1.04 and
// becomes 1. Alpha is kept as it is.
Color Shade(Color c, float s) {
  return {std::min(1.0f, c.r * s), std::min(1.0f, c.g * s), std::min(1.0f, c.b * s), c.a};
}

std::vector<Vector3> Rectangle(const Area& a) { return NavMeshBuildPolygon::Rectangle(a.minX, a.minZ, a.maxX, a.maxZ); }

// Takes half sizes, so callers with a full width and depth pass them divided by two.
Area Footprint(float x, float z, float halfW, float halfD) { return {x - halfW, z - halfD, x + halfW, z + halfD}; }

}  // namespace

MapBuilder::MapBuilder(int index, const char* place, const Palette& palette) : index_(index), palette_(palette) {
  RegisterGroundLayerNames();
  visuals::ApplyAtmosphere(visuals::MapAtmosphere(index));
  root_ = Make(std::string("Environment_") + place, nullptr, {});
  // Obstacles get a root of their own because Finish puts OccluderFade on it; the ground and
  // patches, directly under root_, stay out of that.
  obstacleRoot_ = Make("Obstacles", root_->transform(), {});
}

GameObject* MapBuilder::Make(const std::string& name, Transform* parent, Vector3 position) {
  GameObject* go = GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition(position);
  return go;
}

GameObject* MapBuilder::Ground(GroundLayer layer) {
  GameObject* g = Make("Ground", root_->transform(), {});
  g->layer = layer;
  // 0.2 thick and centred at -0.1, so its top lies at y 0, level with the visible plane.
  g->AddComponent<BoxCollider>(Vector3(2 * kHalfSize, 0.2f, 2 * kHalfSize), Vector3(0, -0.1f, 0));
  Color c = palette_.ground;
  Dress(g, CachedMesh("ground" + Key(c), [c] { return MeshBuilder::Plane({2 * kHalfSize, 2 * kHalfSize}, 8, 8, c); }));
  return g;
}

GameObject* MapBuilder::Patch(const std::string& name, GroundLayer layer, Area a, Color color) {
  const float w = a.maxX - a.minX, d = a.maxZ - a.minZ;
  // Remembered so that Finish can keep grass and other decoration off the surface. A patch is not
  // an obstacle and cuts no hole.
  patches_.push_back(a);
  GameObject* g = Make(name, root_->transform(), {(a.minX + a.maxX) / 2, 0, (a.minZ + a.maxZ) / 2});
  g->layer = layer;
  // Top at 0.02: above the base ground, well below the 0.1 a footstep ray starts from.
  g->AddComponent<BoxCollider>(Vector3(w, 0.2f, d), Vector3(0, -0.08f, 0));
  // Raised to the height of the collider's top, which also keeps it from flickering against the
  // ground plane at y 0.
  GameObject* look = Make("Surface", g->transform(), {0, 0.02f, 0});
  Dress(look, CachedMesh("patch" + std::to_string(w) + "x" + std::to_string(d) + Key(color), [w, d, color] {
          return MeshBuilder::Plane({w, d}, 1, 1, color);
        }));
  return g;
}

// Decides whether an obstacle may stand here and, if so, records it. The footprint is grown by the
// agent's radius first, so what is tested is the area the agent's centre may not enter. Stored
// obstacles are grown as well, so two of them need a gap of at least twice that radius, wide
// enough to walk through, and their holes do not overlap in the nav mesh.
bool MapBuilder::Reserve(const std::string& name, Area footprint) {
  const Area hole = footprint.Grown(kAgentRadius);
  // The same limit Finish uses for the outline of the walkable ground: a hole has to lie fully
  // inside it.
  const float edge = kHalfSize - kAgentRadius;
  std::string why;
  if (hole.minX <= -edge || hole.maxX >= edge || hole.minZ <= -edge || hole.maxZ >= edge) why = "crosses the map edge";
  // The loops look for a reason only while why is empty, so the log names the first one found.
  for (const Area& k : KeepClearAreas())
    if (why.empty() && hole.Overlaps(k)) why = "blocks a passage, an arrival point or the encounter area";
  for (const Area& o : obstacles_)
    if (why.empty() && hole.Overlaps(o)) why = "overlaps another obstacle";
  if (!why.empty()) {
    // A refused obstacle is logged and skipped, and the rest of the map is still built. The caller
    // then returns null, so code that uses the returned object has to check it.
    Debug::LogError("[Maps] " + MapName(index_) + ": obstacle " + name + " left out: it " + why);
    return false;
  }
  obstacles_.push_back(hole);
  return true;
}

GameObject* MapBuilder::Tree(float x, float z, TreeKind kind, float size) {
  // For a pine of size 1.1 this is 0.99, so it reserves a square of about 2 by 2 units before the
  // agent's radius is added.
  const float reach = (kind == TreeKind::Palm ? 0.5f : 0.9f) * size;  // the hole covers the trunk and low branches
  if (!Reserve("Tree", Footprint(x, z, reach, reach))) return nullptr;
  GameObject* t = Make("Tree", obstacleRoot_->transform(), {x, 0, z});
  // Collider and model are made at size 1; the object's scale sizes both.
  auto* trunk = t->AddComponent<CapsuleCollider>();
  // Height 3 centred at 1.5 makes the capsule stand on the ground, from y 0 to 3 before scaling.
  trunk->radius = 0.35f;
  trunk->height = 3;
  trunk->center = {0, 1.5f, 0};
  holes_.push_back(NavMeshBuildPolygon::Circle(x, z, reach + kAgentRadius, 6));

  const Palette p = palette_;
  // Size is not part of the key because the object's scale applies it: pines of size 1.1 and 1.4
  // with the same colours share one mesh.
  const std::string key =
      "tree" + std::to_string(static_cast<int>(kind)) + Key(p.foliage) + Key(p.foliageTip) + Key(p.trunk);
  t->transform()->SetLocalScale(Vector3::one() * size);
  Dress(
      t, CachedMesh(key, [kind, p] {
        MeshBuilder b;
        switch (kind) {
          case TreeKind::Round:
            b.SetTransform({0, 0.8f, 0}).AddCylinder(0.25f, 1.6f, 6, p.trunk);
            b.SetTransform({0, 2.2f, 0}).AddIcosphere(1.1f, 1, p.foliage);
            break;
          case TreeKind::Pine:
          case TreeKind::SnowPine:
            b.SetTransform({0, 0.5f, 0}).AddCylinder(0.2f, 1.0f, 6, p.trunk);
            b.SetTransform({0, 1.6f, 0}).AddCone(1.1f, 1.6f, 7, p.foliage);
            // The only difference between the two pines: a snow pine takes the tip colour on the
            // middle cone as well as on the top one.
            b.SetTransform({0, 2.6f, 0}).AddCone(0.8f, 1.4f, 7, kind == TreeKind::SnowPine ? p.foliageTip : p.foliage);
            b.SetTransform({0, 3.4f, 0}).AddCone(0.45f, 0.9f, 7, p.foliageTip);
            break;
          case TreeKind::Palm:
            b.SetTransform({0, 1.5f, 0}).AddCylinder(0.18f, 3.0f, 6, p.trunk);
            // The flat scale turns the ball into a wide, thin crown on top of the trunk, which
            // ends at y 3.
            b.SetTransform({0, 3.1f, 0}, Quaternion::identity(), {1.6f, 0.35f, 1.6f}).AddIcosphere(0.9f, 1, p.foliage);
            break;
        }
        return b.Build("Tree");
      }));
  return t;
}

GameObject* MapBuilder::Rock(float x, float z, float radius) {
  if (!Reserve("Rock", Footprint(x, z, radius, radius))) return nullptr;
  GameObject* r = Make("Rock", obstacleRoot_->transform(), {x, 0, z});
  r->AddComponent<SphereCollider>(1.0f, Vector3(0, 0.5f, 0));  // scaled by radius below
  holes_.push_back(NavMeshBuildPolygon::Circle(x, z, radius + kAgentRadius, 7));
  const Color c = palette_.rock;
  // Picks one of four shapes by the number of holes so far, this rock's included: as the sixth
  // obstacle it gets 6 % 4 + 1 = 3. The same map thus gets the same rocks on every load, but
  // adding an obstacle before a rock can change its shape.
  const std::uint64_t seed = static_cast<std::uint64_t>(holes_.size() % 4 + 1);
  r->transform()->SetLocalScale(Vector3::one() * radius);
  Dress(r, CachedMesh("rock" + std::to_string(seed) + Key(c), [c, seed] {
          BlobShape s;
          s.radii = {1.0f, 0.7f, 0.9f};
          s.subdivisions = 1;
          s.bumpiness = 0.18f;
          s.flattenBottom = 0.35f;
          s.seed = seed;
          s.top = c;
          s.bottom = Shade(c, 0.75f);
          return MeshBuilder::Blob(s);
        }));
  return r;
}

// The collider, the hole and the model are all made at full size from width and depth, with no
// scaling of the object, so each size of house has its own mesh.
GameObject* MapBuilder::House(float x, float z, float width, float depth) {
  if (!Reserve("House", Footprint(x, z, width / 2, depth / 2))) return nullptr;
  GameObject* h = Make("House", obstacleRoot_->transform(), {x, 0, z});
  h->AddComponent<BoxCollider>(Vector3(width, 3, depth), Vector3(0, 1.5f, 0));
  holes_.push_back(Rectangle(Footprint(x, z, width / 2, depth / 2).Grown(kAgentRadius)));
  const Palette p = palette_;
  Dress(h, CachedMesh("house" + std::to_string(width) + "x" + std::to_string(depth) + Key(p.wall) + Key(p.roof),
                      [width, depth, p] {
                        MeshBuilder b;
                        b.SetTransform({0, 1.25f, 0}).AddBox({width, 2.5f, depth}, p.wall);
                        // A cone with four sides makes a pyramid. At 1.2 high and centred at 3.1,
                        // its base sits at 2.5, exactly on top of the walls.
                        b.SetTransform({0, 3.1f, 0}, Quaternion::Euler(0, 45, 0), {width * 0.75f, 1, depth * 0.75f})
                            .AddCone(1.0f, 1.2f, 4, p.roof);
                        // The door is on the south side. It is 0.05 thick and centred 0.01 outside
                        // the wall, so its face stands 0.035 in front of it and does not flicker.
                        b.SetTransform({0, 0.8f, -depth / 2 - 0.01f}).AddBox({0.8f, 1.6f, 0.05f}, p.trunk);
                        visuals::AddHouseDetails(b, width, depth, p.wall, p.roof, p.trunk);
                        return b.Build("House");
                      }));
  return h;
}

// Mind the order of the sizes: depth comes before height here, while the box itself takes width,
// height, depth. The log in the forest is 5 wide, 0.8 deep and 0.8 high.
GameObject* MapBuilder::Block(const std::string& name, float x, float z, float width, float depth, float height,
                              Color color) {
  if (!Reserve(name, Footprint(x, z, width / 2, depth / 2))) return nullptr;
  GameObject* b = Make(name, obstacleRoot_->transform(), {x, 0, z});
  b->AddComponent<BoxCollider>(Vector3(width, height, depth), Vector3(0, height / 2, 0));
  holes_.push_back(Rectangle(Footprint(x, z, width / 2, depth / 2).Grown(kAgentRadius)));
  // The box mesh is centred on its own origin, so the model is a child raised by half the height,
  // while the block's own origin stays on the ground.
  GameObject* look = Make("Model", b->transform(), {0, height / 2, 0});
  Dress(look, CachedMesh("block" + std::to_string(width) + "x" + std::to_string(depth) + "x" + std::to_string(height) +
                             Key(color),
                         [width, depth, height, color] {
                           return MeshBuilder::Box({width, height, depth}, color);
                         }));
  return b;
}

// Makes the scene's Map component, so a map calls this once. The points hang on an object at the
// origin, so their local positions are world positions too.
Map* MapBuilder::SpawnPoints() {
  GameObject* go = Make("Map", nullptr, {});
  auto* map = go->AddComponent<Map>();
  const std::pair<const char*, Vector3> points[] = {
      {"SpawnPoint_Start", kStartPoint},
      {"SpawnPoint_North", kNorthPoint},
      {"SpawnPoint_West", kWestPoint},
      {"SpawnPoint_East", kEastPoint},
  };
  for (const auto& [name, at] : points) map->spawnPoints.emplace_back(Make(name, go->transform(), at));
  return map;
}

// Made on first use and then shared. Spawner calls this as well, so it does not matter whether a
// map asks for its zones before or after its spawners.
ZoneManager* MapBuilder::Zones() {
  if (!zones_) zones_ = Make("ZoneManager", nullptr, {})->AddComponent<ZoneManager>();
  return zones_;
}

MonsterSpawner* MapBuilder::Spawner(const std::string& name, float x, float z, float width, float depth,
                                    std::vector<MonsterSpawner::StructSpawnMonster> table) {
  // The avatar often stands in the middle of an area, chasing its monsters:
  // the corners must still lie well beyond the distance spawns keep from it,
  // or every top-up there finds no point.
  const float halfDiagonal = std::sqrt(width * width + depth * depth) / 2;
  // Only logged: the spawner is still made with the area it was given.
  if (halfDiagonal < MonsterSpawner::MIN_DISTANCE_TO_CHARACTER + kSpawnerMargin)
    Debug::LogError("[Maps] " + MapName(index_) + ": spawner " + name +
                    " area is too small for spawns away from the avatar");
  GameObject* go = Make(name, Zones()->transform(), {x, 0, z});
  auto* s = go->AddComponent<MonsterSpawner>();
  s->_prefabMonster = Resources::Load<Prefab>(kMonsterBodyPath);
  s->_volumeSize = {width, 0, depth};
  s->_dataSpawn = std::move(table);
  s->isRunning = true;
  return s;
}

// Every map has its portal at the same position. The trigger's radius of 1.5 is slightly less than
// the visible disc's 1.6, so the avatar has to step onto the disc to set it off.
Portail* MapBuilder::Portal(const std::string& scene) {
  GameObject* go = Make("Portail_" + scene, nullptr, kPortalPosition);
  auto* portal = go->AddComponent<Portail>();
  portal->scene = scene;
  auto* trigger = go->AddComponent<SphereCollider>(1.5f, Vector3(0, 1, 0));
  // A trigger reports the avatar entering it, where a solid collider would keep it out.
  trigger->isTrigger = true;
  const Color c = palette_.accent;
  Dress(go, CachedMesh("portal" + Key(c), [c] {
          MeshBuilder b;
          b.SetTransform({0, 0.03f, 0}).AddCylinder(1.6f, 0.06f, 16, c);
          b.SetTransform({0, 0.1f, 0}).AddCylinder(1.1f, 0.08f, 16, Shade(c, 1.3f));
          return b.Build("Portal");
        }));
  visuals::AddPortalGlow(*go, c);
  return portal;
}

// West puts the gate at x -30 and east at x 30. The arrival point is 6 units further in, at 24 on
// the east side, while the trigger spans 28.5 to 31.5; someone arriving thus does not touch it and
// get sent straight back. With wired false the gate keeps its posts and destination but has no
// trigger. The posts at z -6 and 6 start 5.5 from the middle, just outside the passage kept clear
// up to 5, so there is little room to move them inward.
SceneTransition* MapBuilder::Gate(bool west, SceneTransition::DestinationIdentifier id, const std::string& scene,
                                  bool isLast, bool wired) {
  const float side = west ? -1.0f : 1.0f;
  const std::string name = std::string("SceneTransition_") + ToString(id) + (west ? "_West" : "_East");
  GameObject* go = Make(name, nullptr, {side * 30, 0, 0});
  auto* t = go->AddComponent<SceneTransition>();
  t->destinationIdentifier = id;
  t->transitionScene = scene;
  t->isLast = isLast;
  // The arrival point stands well inside the map, outside the trigger.
  t->spawnPoint = Ref<GameObject>(Make("SpawnPoint", go->transform(), {-side * 6, 0, 0}));
  if (wired) {
    auto* trigger = go->AddComponent<BoxCollider>(Vector3(3, 3, 8), Vector3(0, 1.5f, 0));
    trigger->isTrigger = true;
    auto* events = go->AddComponent<CharacterTriggerEvent>();
    // The listener holds a Ref and tests it before use, so an event that comes after the
    // transition is gone does nothing.
    Ref<SceneTransition> self(t);
    events->onCharacterTrigger.AddListener([self] {
      if (self) self->Transition();
    });
  }
  // Two posts mark the passage.
  for (float z : {-6.0f, 6.0f}) Block("GatePost", side * 30, z, 1, 1, 3.2f, palette_.accent);
  return t;
}

// The room sits at the centre of the encounter area. That area is also one of those kept clear, so
// no obstacle can be in the way of a fight there.
GameObject* MapBuilder::Encounters() {
  const Area& a = kEncounterArea;
  const Vector3 centre{(a.minX + a.maxX) / 2, 0, (a.minZ + a.maxZ) / 2};
  GameObject* room = Make("Encounters", nullptr, centre);
  // The wild battle zone rests here, inactive; a fight brings it to the avatar.
  AddWildBattleZone(room->transform(), centre);
  return room;
}

void MapBuilder::Finish() {
  NavMeshBuildPolygon ground;
  const float edge = kHalfSize - kAgentRadius;
  // The outline is pulled in by the agent's radius just as the holes are grown by it, so the mesh
  // describes where the agent's centre may go, and its body stays on the map and out of the
  // obstacles.
  ground.outline = NavMeshBuildPolygon::Rectangle(-edge, -edge, edge, edge);
  ground.holes = holes_;
  GameObject* go = Make("NavMesh", root_->transform(), {});
  auto* surface = go->AddComponent<NavMeshSurface>(NavMeshData::Build({ground}));
  if (gate_) GateMeshes(surface, ground);
  // Trees and houses between the camera and the avatar let it be seen.
  obstacleRoot_->AddComponent<OccluderFade>();
  // The follow camera stays over the map, a little inside its sides and far
  // edge; behind the avatar at the near (south) edge it may hang back far
  // enough to keep looking ahead rather than straight down.
  auto* bounds = root_->AddComponent<CameraBounds>();
  bounds->min = {-kHalfSize + kCameraMargin, -kHalfSize - visuals::kFollowDistance + kCameraBackRoom};
  bounds->max = {kHalfSize - kCameraMargin, kHalfSize - kCameraMargin};

  // Looks only: the land beyond the edges and small things on the ground,
  // kept off every path, surface and obstacle. They are made over the frames
  // after the map's build, under the loading screen, so no frame pays for all.
  const Palette& p = palette_;
  visuals::MapLook look{index_, kHalfSize, p.ground, p.path, p.foliage, p.foliageTip, p.trunk, p.rock, p.accent};
  // This work runs after the map function has returned and its local MapBuilder is gone, so the
  // test captures copies of the two lists instead of this, and the root is passed as a Ref.
  World::Current().scenes().DeferBuildWork(visuals::DressMapInSteps(
      Ref<GameObject>(root_), look, [patches = patches_, obstacles = obstacles_](float x, float z) {
        // The test answers true where nothing may be placed.
        for (const Area& k : KeepClearAreas()) {
          // Grass may grow where encounters stand; paths and arrivals stay bare.
          const bool encounters = k.minX == kEncounterArea.minX && k.minZ == kEncounterArea.minZ;
          // A margin of 0.5 widens the path's limit from 3.5 to 4, so a tuft at z 3.8 is refused
          // and one at 4.2 passes this check.
          if (!encounters && k.Grown(0.5f).Contains(x, z)) return true;
        }
        // Patches get a margin of 0.4: the forest's boardwalk, 1.5 to each side, stays bare up to
        // 1.9.
        for (const Area& a : patches)
          if (a.Grown(0.4f).Contains(x, z)) return true;
        // No margin is added here, since Reserve stored these areas already grown by the agent's
        // radius.
        for (const Area& o : obstacles)
          if (o.Contains(x, z)) return true;
        return false;
      }));
}

}  // namespace cf::content::maps
