// The monster body's fight marks: the side-tinted ring on the ground and the
// floating damage numbers (see FighterMarks).
#include "content/battle_zones.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "game/monsters/fighter_marks.h"

namespace cf::content {

void AddFighterMarks(GameObject& root, Transform* widgetHolder) {
  // Both statics are made on the first call and shared by every later body, so a change to the
  // mesh would show under all of them.
  static const std::shared_ptr<Mesh> ring = MeshBuilder::Disc(0.75f, 24, Color::white(), true);
  static const PrefabRef damage =
      FloatingNumberTemplate("FxDamageNumber", Color(1.0f, 0.36f, 0.3f, 1), "-", 0.8f, 0.7f, 110);
  GameObject* go = GameObject::Create("FightRing");
  go->transform()->SetParent(root.transform(), false);
  // Local to the body, so the ring follows it, 0.03 above its origin to keep clear of ground at
  // that height.
  go->transform()->SetLocalPosition({0, 0.03f, 0});
  go->AddComponent<MeshFilter>(ring);
  auto* r = go->AddComponent<MeshRenderer>(Material::Create(ShaderKind::Transparent, Color::white(), "FightRing"));
  auto* marks = root.AddComponent<FighterMarks>();
  marks->ring = Ref<MeshRenderer>(r);
  marks->widgetHolder = Ref<Transform>(widgetHolder);
  marks->damageNumber = damage;
  // Only the ring's object starts inactive; the marks component sits on the root, so it is not
  // switched off along with the ring.
  go->SetActive(false);
}

}  // namespace cf::content
