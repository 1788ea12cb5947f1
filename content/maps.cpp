// The map scenes of the world chain, "Map0" to "Map4" (each place in content/maps/).
#include "content/content.h"
#include "content/maps/map_kit.h"

namespace cf::content {

void AddMapScenes(BuildList& list) {
  maps::RegisterGroundLayerNames();
  list.push_back({"Map0", maps::BuildMeadow});
  list.push_back({"Map1", maps::BuildForest});
  list.push_back({"Map2", maps::BuildShore});
  list.push_back({"Map3", maps::BuildSnow});
  list.push_back({"Map4", maps::BuildTown});
}

}  // namespace cf::content
