/*
 * Creates an object tree from a prefab: Build opens a world build, fills and parents a new root,
 * and leaves the build open for the calling Instantiate overload to close with EndBuild.
 */
#include "engine/core/prefab.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace cf {

namespace {
GameObject* Build(const Prefab& prefab, Transform* parent) {
  World& w = World::Current();
  w.BeginBuild();
  GameObject* go = w.CreateGameObject(prefab.name);
  if (prefab.build) w.Guard("template build", [&] { prefab.build(*go); });
  if (parent) go->transform()->SetParent(parent, false);
  return go;
}
}  // namespace

GameObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Transform* parent) {
  GameObject* go = Build(prefab, parent);
  // The pose is set after parenting and while the build is still open.
  go->transform()->SetPositionAndRotation(position, rotation);
  World::Current().EndBuild();
  return go;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
  GameObject* go = Build(prefab, parent);
  World::Current().EndBuild();
  return go;
}

}  // namespace cf
