#pragma once
#include <string>

#include "engine/core/math.h"

namespace cf {

class Button;
class Canvas;
class GameObject;
class Image;
class Text;
class Transform;
class World;

// Building UI from code (scenes, templates, tests) and tapping it from the
// outside (tests, the autoplay bot).
namespace ui {

// A new active UI object with a RectTransform, under parent (or at a scene root).
GameObject* CreateUIObject(const std::string& name, Transform* parent = nullptr);
// A screen-space canvas with a CanvasScaler (1248 x 2688 reference, matching
// the width) and a GraphicRaycaster.
Canvas* CreateCanvas(const std::string& name, int sortingOrder = 0, Transform* parent = nullptr);
// A UI object of this size at anchoredPosition, with an image of this colour.
Image* CreateImage(const std::string& name, Transform* parent, Vector2 size, Vector2 anchoredPosition = {},
                   Color color = Color::white());
// An image with a button on it (the image is the button's target graphic).
Button* CreateButton(const std::string& name, Transform* parent, Vector2 size, Vector2 anchoredPosition = {});
Text* CreateText(const std::string& name, Transform* parent, const std::string& text, Vector2 size,
                 Vector2 anchoredPosition = {});

// Finger used by the tap helpers, away from the ids real fingers get.
inline constexpr int kSyntheticFingerId = 90;

// Screen-pixel centre of an object's rectangle (its position when it has none).
Vector2 ScreenCenter(const GameObject* go);
// Queues a finger down and up at a screen point: the press lands on the next
// frame and the release on the one after, so a button under it is clicked
// after two frames.
void ClickScreenPoint(World& w, Vector2 screenPoint, int fingerId = kSyntheticFingerId);
// Whether a tap at target's centre would reach target (or something inside it).
bool CanTap(World& w, const GameObject* target);
// Taps target's centre; false, with nothing queued, when something else
// covers it or it cannot be hit (inactive, off screen, no raycaster).
bool TapObject(World& w, const GameObject* target, int fingerId = kSyntheticFingerId);

}  // namespace ui
}  // namespace cf
