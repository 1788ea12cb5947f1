#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace cf {

class Scene;
class World;

namespace detail {
// dynamic_cast for component lookups. A failed cast walks the class tree and
// compares type names as strings, and lookups run many times a frame over
// components that are not the one wanted. Whether a concrete class is a T never
// changes, so the answer is remembered per class and only a real match is cast.
// Which per-frame steps T overrides: name lookup finds the most derived
// declaration, so a member pointer still of Component's type means none of
// T's classes defines it. One that cannot be named (private) counts as defined.
template <typename T>
constexpr std::uint8_t DefinedPhases() {
  std::uint8_t m = 0;
  if constexpr (requires { &T::Update; }) {
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= Component::kUpdatePhase;
  } else {
    m |= Component::kUpdatePhase;
  }
  if constexpr (requires { &T::LateUpdate; }) {
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= Component::kLateUpdatePhase;
  } else {
    m |= Component::kLateUpdatePhase;
  }
  return m;
}

// A small number per concrete component class, given at AddComponent: lookups
// index a table by it instead of asking the type system each time.
std::uint32_t NextComponentClassId();
template <typename T>
std::uint32_t ComponentClassId() {
  static const std::uint32_t id = NextComponentClassId();
  return id;
}

template <typename T>
T* ComponentCast(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    // Per class id: 0 not asked yet, 1 is a T, 2 is not.
    static thread_local std::vector<std::uint8_t> isA;
    const std::uint32_t id = c->classId();
    if (id == 0) return dynamic_cast<T*>(c);
    if (id >= isA.size()) isA.resize(id + 16, 0);
    std::uint8_t& known = isA[id];
    if (known == 0) known = dynamic_cast<T*>(c) != nullptr ? 1 : 2;
    if (known != 1) return nullptr;
    if constexpr (std::is_base_of_v<Component, T> && std::is_polymorphic_v<T>)
      return static_cast<T*>(c);
    else
      return dynamic_cast<T*>(c);
  }
}
}  // namespace detail

// A node of the scene graph: a name, a tag, a layer, an active flag, a
// transform and an ordered list of components. Owned by the world; create with
// GameObject::Create or Instantiate, remove with Destroy.
class GameObject : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  // A new, active object at the root of the scene being built, or of the active scene.
  static GameObject* Create(std::string name = "GameObject");
  // First active object with this name in the loaded scenes, or nullptr.
  static GameObject* Find(std::string_view name);

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  World& world() const { return *world_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);
  bool CompareTag(std::string_view t) const { return tag == t; }
  // Destroy() was called and the object goes at the end of the frame.
  bool pendingDestroy() const { return pendingDestroy_; }

  // Adds a component. On an object that is active in the hierarchy (and not
  // part of a scene or template being built) its Awake and OnEnable run before
  // this returns.
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    raw->phases_ = detail::DefinedPhases<T>();
    raw->classId_ = detail::ComponentClassId<T>();
    Attach(std::move(c));
    return raw;
  }

  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = detail::ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  // Calls fn(T*) for each live T on this object, in order, without making a list.
  template <typename T, typename Fn>
  void ForEachComponent(Fn&& fn) const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = detail::ComponentCast<T>(c.get())) fn(t);
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = detail::ComponentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  // Depth-first from this object; skips inactive objects unless asked.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_->children())
      if (auto* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // This object, then its ancestors.
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const GameObject* g = this; g; g = g->transform_->parent() ? g->transform_->parent()->gameObject() : nullptr) {
      if (!includeInactive && !g->activeInHierarchy_) continue;
      if (auto* t = g->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls OnMessage(name) on every enabled component; returns whether one handled it.
  bool SendMessage(std::string_view message);

  ~GameObject() override;

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend class SceneManager;
  GameObject() = default;
  void Attach(std::unique_ptr<Component> c);
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = detail::ComponentCast<T>(c.get())) out.push_back(t);
    for (Transform* ch : transform_->children()) ch->gameObject()->CollectInChildren<T>(out, includeInactive);
  }

  World* world_ = nullptr;
  Scene* scene_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::size_t slot_ = 0;  // index in the world's object table
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool inBuild_ = false;
  bool destroying_ = false;
  bool pendingDestroy_ = false;
};

bool Component::isActiveAndEnabled() const { return enabled_ && go_ && go_->activeInHierarchy() && !destroyed_; }

template <typename T>
T* Component::GetComponent() const {
  return go_ ? go_->GetComponent<T>() : nullptr;
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return go_ ? go_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return go_ ? go_->GetComponentInParent<T>(includeInactive) : nullptr;
}

}  // namespace cf
