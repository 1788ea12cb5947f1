#pragma once
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace cf {

class Graphic;

// What a pointer hit: the topmost graphic under it.
struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<Graphic> graphic;
  Vector2 screenPosition;
  int sortingOrder = 0;
  int depth = 0;  // draw index within its canvas; higher is on top
  bool isValid() const { return static_cast<bool>(gameObject); }
};

// One pointer (a finger, or the mouse) as the UI sees it. Handlers receive the
// same object for the whole press, so they may keep fields across calls.
// Object fields are handles: they read empty once their object is destroyed.
class PointerEventData {
 public:
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };

  int pointerId = 0;
  Vector2 position;       // screen pixels, origin bottom-left
  Vector2 delta;          // since the previous frame
  Vector2 pressPosition;  // where the press started
  InputButton button = InputButton::Left;

  Ref<GameObject> pointerEnter;     // the object the pointer is over
  Ref<GameObject> pointerPress;     // receives up and click
  Ref<GameObject> rawPointerPress;  // what was hit at the press, handler or not
  Ref<GameObject> lastPress;
  Ref<GameObject> pointerDrag;  // receives the drag events
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  std::vector<Ref<GameObject>> hovered;

  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  float clickTime = 0;
  // A handler may mark the event used; nothing in the event system reads it.
  bool used = false;
  void Use() { used = true; }
  void Reset() { used = false; }

  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
  GameObject* pointerPressGameObject() const { return pointerPress.get(); }
};

}  // namespace cf
