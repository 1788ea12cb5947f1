#pragma once
#include "engine/core/scene.h"

namespace cf::content {
// Registers every packaged resource of the game (once per process).
void RegisterResources();
// The game's scenes: the main scene first, then the maps.
BuildList GameBuildList();
}  // namespace cf::content
