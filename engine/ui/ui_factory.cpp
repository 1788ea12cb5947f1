/*
 * Assembles ready-made UI objects and simulates taps on them. The creators build on one another:
 * each starts from CreateUIObject, and a button is an image with one more component. TapObject
 * first asks CanTap whether a raycast at the target's centre reaches it, then queues a touch
 * there.
 */
#include "engine/ui/ui_factory.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace cf::ui {

GameObject* CreateUIObject(const std::string& name, Transform* parent) {
  GameObject* go = GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent, false);
  RectTransform::Of(go);
  return go;
}

Canvas* CreateCanvas(const std::string& name, int sortingOrder, Transform* parent) {
  GameObject* go = CreateUIObject(name, parent);
  go->AddComponent<CanvasScaler>();
  auto* c = go->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  go->AddComponent<GraphicRaycaster>();
  c->UpdateScreenGeometry();
  return c;
}

Image* CreateImage(const std::string& name, Transform* parent, Vector2 size, Vector2 anchoredPosition, Color color) {
  GameObject* go = CreateUIObject(name, parent);
  auto* rt = go->GetComponent<RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(anchoredPosition);
  auto* img = go->AddComponent<Image>();
  img->color = color;
  return img;
}

Button* CreateButton(const std::string& name, Transform* parent, Vector2 size, Vector2 anchoredPosition) {
  Image* img = CreateImage(name, parent, size, anchoredPosition);
  auto* b = img->gameObject()->AddComponent<Button>();
  // Set explicitly, so the button's state shows on this image without relying on the lookup in
  // Selectable::Awake.
  b->targetGraphic = img;
  b->RefreshState(true);
  return b;
}

Text* CreateText(const std::string& name, Transform* parent, const std::string& text, Vector2 size,
                 Vector2 anchoredPosition) {
  GameObject* go = CreateUIObject(name, parent);
  auto* rt = go->GetComponent<RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(anchoredPosition);
  auto* t = go->AddComponent<Text>();
  t->text = text;
  return t;
}

Vector2 ScreenCenter(const GameObject* go) {
  if (!go) return {};
  if (auto* rt = go->GetComponent<RectTransform>()) return rt->screenCenter();
  // With no rectangle, the world x and y are used as screen pixels without conversion.
  Vector3 p = go->transform()->position();
  return {p.x, p.y};
}

void ClickScreenPoint(World& w, Vector2 p, int fingerId) {
  InputModule& in = InputModule::Of(w);
  in.InjectTouch(fingerId, TouchPhase::Began, p);
  in.InjectTouch(fingerId, TouchPhase::Ended, p);
}

bool CanTap(World& w, const GameObject* target) {
  if (!target || !target->activeInHierarchy()) return false;
  EventSystem& es = EventSystem::Of(w);
  // Brought up to date before the centre is read and the ray is cast, so both use the current
  // layout.
  es.UpdateLayout();
  RaycastResult hit = es.Raycast(ScreenCenter(target));
  GameObject* g = hit.gameObject.get();
  // A hit on a descendant counts, such as a label lying over its button; a hit on a parent or
  // sibling does not.
  return g && (g == target || g->transform()->IsChildOf(target->transform()));
}

bool TapObject(World& w, const GameObject* target, int fingerId) {
  // Also rejects a null target before its centre is needed.
  if (!CanTap(w, target)) return false;
  ClickScreenPoint(w, ScreenCenter(target), fingerId);
  return true;
}

}  // namespace cf::ui
