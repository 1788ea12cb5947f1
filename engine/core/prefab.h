#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/asset.h"

namespace cf {

class GameObject;
class Transform;

// A template: a registered function that fills a fresh root object with its
// components and children, the way a scene file would.
class Prefab : public Asset {
 public:
  Prefab() = default;
  Prefab(std::string n, std::function<void(GameObject&)> b) : build(std::move(b)) { name = std::move(n); }
  std::function<void(GameObject&)> build;
};
using PrefabRef = std::shared_ptr<Prefab>;

inline PrefabRef MakePrefab(std::string name, std::function<void(GameObject&)> build) {
  return std::make_shared<Prefab>(std::move(name), std::move(build));
}

// Builds a new object tree from a template. Without a parent the new root goes
// into the active scene. Awake and OnEnable of its components run before it
// returns (unless a scene or template is being built around it).
GameObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
// Under parent, keeping the template's local pose.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);

// The new root's component of type T (nullptr when the template has none).
template <typename T>
T* InstantiateAs(const Prefab& prefab, Vector3 position, Quaternion rotation, Transform* parent = nullptr) {
  GameObject* go = Instantiate(prefab, position, rotation, parent);
  return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace cf
