/*
 * Finds and switches game objects, joins components to them and delivers named messages. The
 * current world creates the objects and is told of each component added and each change of
 * effective active state.
 */
#include "engine/core/game_object.h"

#include <atomic>

#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace cf {

std::uint32_t detail::NextComponentClassId() {
  // Starts at 1 because 0 marks a class id as unknown.
  static std::atomic<std::uint32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

GameObject* GameObject::Create(std::string name) { return World::Current().CreateGameObject(std::move(name)); }

GameObject* GameObject::Find(std::string_view name) {
  World& w = World::Current();
  for (Scene* s : w.scenes().SearchOrder()) {
    // Filled in reverse so that the first root is popped first, which gives depth-first search in
    // sibling order.
    std::vector<GameObject*> stack(s->GetRootGameObjects().rbegin(), s->GetRootGameObjects().rend());
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      // Skips the whole subtree, as the children are not pushed.
      if (!g->activeInHierarchy_) continue;
      if (g->name == name) return g;
      auto& ch = g->transform_->children();
      for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
    }
  }
  return nullptr;
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  world_->TouchHierarchy();
  Transform* p = transform_->parent();
  // Under an inactive parent only the object's own flag changes.
  bool now = value && (!p || p->gameObject()->activeInHierarchy_);
  if (now != activeInHierarchy_) world_->OnActiveChanged(this, now);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The back pointers must be set before Attached and the world's callback can use them.
  raw->go_ = this;
  raw->transform_ = transform_;
  components_.push_back(std::move(c));
  raw->Attached();
  world_->OnComponentAdded(raw);
}

bool GameObject::SendMessage(std::string_view message) {
  bool handled = false;
  auto snapshot = GetComponents<Component>();
  // A handler may destroy components, so each reference is checked again before its call.
  std::vector<Ref<Component>> refs(snapshot.begin(), snapshot.end());
  for (auto& r : refs) {
    Component* c = r.get();
    if (!c || !c->enabled()) continue;
    world_->Guard("message", [&] { handled = c->OnMessage(message) || handled; });
  }
  return handled;
}

}  // namespace cf
