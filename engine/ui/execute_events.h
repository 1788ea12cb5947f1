#pragma once
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/event_interfaces.h"

namespace cf {

// Delivery of pointer events to handler components.
namespace ExecuteEvents {

// Does an enabled component of this object (not its parents) implement H?
template <typename H>
bool CanHandle(const GameObject* go) {
  if (!go || !go->activeInHierarchy()) return false;
  for (auto& c : go->components())
    if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

// The object itself or its nearest ancestor that can handle H, or nullptr.
template <typename H>
GameObject* GetEventHandler(GameObject* go) {
  for (GameObject* g = go; g; g = g->transform()->parent() ? g->transform()->parent()->gameObject() : nullptr)
    if (CanHandle<H>(g)) return g;
  return nullptr;
}

// Calls fn on every enabled H component of go. Returns whether there was one.
template <typename H>
bool Execute(GameObject* go, PointerEventData& e, void (H::*fn)(PointerEventData&)) {
  if (!go || !go->activeInHierarchy()) return false;
  std::vector<std::pair<Ref<Component>, H*>> targets;
  for (auto& c : go->components())
    if (c->isActiveAndEnabled())
      if (H* h = dynamic_cast<H*>(c.get())) targets.emplace_back(Ref<Component>(c.get()), h);
  World& w = go->world();
  for (auto& target : targets) {
    Component* c = target.first.get();
    H* h = target.second;
    if (!c || !c->isActiveAndEnabled()) continue;
    w.Guard("pointer event", [&] { (h->*fn)(e); });
  }
  return !targets.empty();
}

// Delivers to the nearest ancestor-or-self that handles H; returns it or nullptr.
template <typename H>
GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& e, void (H::*fn)(PointerEventData&)) {
  GameObject* target = GetEventHandler<H>(go);
  if (target) Execute<H>(target, e, fn);
  return target;
}

}  // namespace ExecuteEvents
}  // namespace cf
