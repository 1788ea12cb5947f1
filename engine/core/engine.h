#pragma once
// Everything of the engine core in one include, for game code.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/core/task.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
