// Potions: the bottle, its burst, and the avatar's aiming line and marker.
#include "content/potion.h"

#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "game/battle/combat_character.h"
#include "game/battle/potion.h"
#include "game/battle/potion_prediction.h"
#include "game/world/character.h"

namespace cf::content {

namespace {
// The neck and cork heights below are worked out from this radius, so a bigger bottle carries them
// up with it.
constexpr float kBottleRadius = 0.35f;
// Particles are born at the start and live 0.7 seconds at most, so 1.2 seconds lets the last of
// them fade before the object goes.
constexpr float kBurstLifetime = 1.2f;
// The marker's disc matches the burst: radius 0.5 x 1.25 x the size factor is
// the sphere's full reach of a thrown potion (0.2 x 6.25 x the factor x 0.5).
constexpr float kMarkerScale = 1.25f;
constexpr Color kMarkerColor{1, 1, 1, 0.45f};
constexpr Color kLineColor{1, 1, 1, 0.8f};

// The parent is set before the local position, so the offset is read in the parent's space: a neck
// at 0.45 sits that far above the bottle's centre wherever the potion is.
GameObject* Child(Transform* parent, const char* name, Vector3 localPosition = {}) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition(localPosition);
  return go;
}

// Returns the renderer so that a caller can keep it for tinting, as PotionTemplate does for the
// body and neck. The mesh is moved in, and a new material is created on each call.
MeshRenderer* Dress(GameObject* go, std::shared_ptr<Mesh> mesh, ShaderKind shader = ShaderKind::Lit,
                    Color color = Color::white()) {
  go->AddComponent<MeshFilter>(std::move(mesh));
  return go->AddComponent<MeshRenderer>(Material::Create(shader, color));
}
}  // namespace

// The prefab is made on the first call and kept in a static, so later calls hand out the same one.
PrefabRef PotionBurstTemplate() {
  static PrefabRef burst = MakePrefab("PotionBurst", [](GameObject& root) {
    auto* ps = root.AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.3f;
    ps->main.startLifetime = MinMaxFloat(0.4f, 0.7f);
    ps->main.startSpeed = MinMaxFloat(1.5f, 3.0f);
    ps->main.startSize = MinMaxFloat(0.15f, 0.3f);
    // Simulated in world space, particles already in the air don't follow the root if it moves.
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->emission.rateOverTime = 0;
    // The steady rate is zero, so the particles come from this single burst of 30 at time 0.
    ps->emission.bursts = {ParticleBurst{0, 30, 1, 0.01f}};
    ps->shape.shapeType = ParticleShapeType::Sphere;
    ps->shape.radius = 0.3f;
    ps->sizeOverLifetime.enabled = true;
    ps->colorOverLifetime.enabled = true;
    // Without a renderer stepping the particles nothing else would remove it.
    Destroy(&root, kBurstLifetime);
  });
  return burst;
}

PrefabRef PotionTemplate() {
  static PrefabRef potion = MakePrefab("Potion", [](GameObject& root) {
    // A kinematic body lets the trigger hear the monsters' plain colliders.
    auto* rb = root.AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    // The radius starts at 0 and the collider is switched off below, so the potion touches nothing
    // in flight until both are changed.
    auto* sphere = root.AddComponent<SphereCollider>(0.0f);
    sphere->isTrigger = true;
    // Silent until the burst enables it.
    sphere->SetEnabled(false);

    // The bottle has to stay the root's first child. Neck and cork hang from the bottle, not the
    // root, so they spin with it.
    GameObject* bottle = Child(root.transform(), "Bottle");
    MeshRenderer* body = Dress(bottle, MeshBuilder::Sphere(kBottleRadius, 12, 8));
    // With a radius of 0.35 the neck is placed at 0.45 and the cork at 0.62 above the bottle's
    // centre.
    GameObject* neck = Child(bottle->transform(), "Neck", {0, kBottleRadius + 0.1f, 0});
    MeshRenderer* neckMesh = Dress(neck, MeshBuilder::Cylinder(0.1f, 0.25f, 8));
    GameObject* cork = Child(bottle->transform(), "Cork", {0, kBottleRadius + 0.27f, 0});
    Dress(cork, MeshBuilder::Cylinder(0.12f, 0.08f, 8), ShaderKind::Lit, Color::FromHex(0x9a6a3a));

    auto* p = root.AddComponent<Potion>();
    // The cork is left out of this list, so it keeps its own brown whatever tint the glass gets.
    p->_meshRenders = {Ref<MeshRenderer>(body), Ref<MeshRenderer>(neckMesh)};
    p->_fxEplode = PotionBurstTemplate();
  });
  return potion;
}

// A null avatar yields nullptr before anything is created, so no stray marker is left in the
// scene.
CombatCharacter* AddPotionThrower(Character* avatar) {
  CF_FAIL_NULL(avatar, nullptr);
  GameObject* go = avatar->gameObject();
  auto* line = go->AddComponent<LineRenderer>();
  line->SetSharedMaterial(Material::Create(ShaderKind::Unlit, Color::white()));
  line->SetPositionCount(2);
  line->startWidth = 0.08f;
  line->endWidth = 0.08f;
  line->startColor = line->endColor = kLineColor;
  // Line and marker both start hidden. The line's two points get their positions later, so showing
  // it now would draw a meaningless segment.
  line->SetEnabled(false);

  GameObject* marker = GameObject::Create("PotionPrediction");
  marker->transform()->SetLocalScale({kMarkerScale, 1, kMarkerScale});
  Dress(marker, MeshBuilder::Disc(0.5f, 24, Color::white(), true), ShaderKind::Transparent, kMarkerColor);
  marker->AddComponent<PotionPrediction>();
  marker->SetActive(false);

  auto* thrower = go->AddComponent<CombatCharacter>();
  thrower->_potion = PotionTemplate();
  // The marker isn't below the avatar in the hierarchy, so the thrower reaches it through this
  // reference.
  thrower->_predictionView = Ref<GameObject>(marker);
  return thrower;
}

}  // namespace cf::content
