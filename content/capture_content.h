#pragma once
// The capture's panel, flying berry, pick-up icon and effects.
#include "engine/core/prefab.h"

namespace cf {
class MenuCapture;
class MenuGame;
}  // namespace cf

namespace cf::content {

// The capture panel under the in-game screen (its berry, second-chance and
// give-up buttons), the berry thrower and the pick-up animation beside it.
MenuCapture* BuildCaptureMenu(MenuGame* menuGame);
// The sparkles of a capture that worked, and the burst of a berry landing.
PrefabRef FxGoodCaptureTemplate();
PrefabRef FxBerryBurstTemplate();

}  // namespace cf::content
