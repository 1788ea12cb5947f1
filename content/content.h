#pragma once
#include "engine/core/scene.h"

namespace cf::content {
// Registers every packaged resource of the game (once per process; later calls do nothing).
void RegisterResources();
// The game's scenes: the main scene first, then the maps "Map0", "Map1", ...
BuildList GameBuildList();

inline constexpr const char* kMainScene = "Main";

// Parts of the build list, each in its own file.
void BuildMainScene(Scene& scene);
void RegisterServicesPrefab();
void AddMapScenes(BuildList& list);
}  // namespace cf::content
