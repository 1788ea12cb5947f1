#pragma once
// What makes a map look lived in without changing how it plays: the land
// beyond its edges (more ground, a wall of trees, the sea by the shore) and
// small things on the ground (grass tufts, flowers, shells, snow mounds).
// Nothing here collides or blocks the navigation mesh; each layer is one
// combined mesh, so a whole map's dressing costs a few draw calls.
#include <functional>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace cf {
class GameObject;
class MeshBuilder;
class Transform;
}  // namespace cf

namespace cf::content::visuals {

struct MapLook {
  int index = 0;  // 0 meadow, 1 forest, 2 shore, 3 snow, 4 town
  float halfSize = 32;
  Color ground, path, foliage, foliageTip, trunk, rock, accent;
};

// Builds the dressing under `parent`. `blocked(x, z)` says where nothing may
// stand inside the map (paths, patches, obstacles, keep-clear areas). The
// meshes are made on a map's first load and shared by later ones.
void DressMap(Transform* parent, const MapLook& look, const std::function<bool(float, float)>& blocked);
// The same spread over frames, for a map change: the returned step is called
// once a frame until it answers true, and lays the dressing under `parent`
// then (nothing if it is gone). A slice of a couple of milliseconds a frame
// (a few columns of the tree ring, the sea, the small things, laying it out),
// or, when threaded, all of them made on a thread meanwhile.
std::function<bool()> DressMapInSteps(Ref<GameObject> parent, const MapLook& look,
                                      std::function<bool(float, float)> blocked);
// For windows that draw in real time (natively): when the dressing appears then
// depends on the machine, so runs that must replay exactly (headless, tests)
// keep it off.
void SetDressingThreaded(bool threaded);

// Windows, a door frame, a step and a chimney for a house of this footprint
// (walls 2.5 high, its door on the -z side), added to its model.
void AddHouseDetails(MeshBuilder& b, float width, float depth, Color wall, Color roof, Color wood);

}  // namespace cf::content::visuals
