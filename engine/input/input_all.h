#pragma once
// The whole input layer in one include, for game code.
#include "engine/input/gesture_recognizer.h"
#include "engine/input/gesture_recognizers.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"
