// The player's avatar and the joystick that walks it.
#include <cmath>
#include <memory>

#include "content/content.h"
#include "content/visuals/humanoid.h"
#include "content/visuals/sprites.h"
#include "engine/render/blob_shadow.h"
#include "engine/anim/anim.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/world/character.h"
#include "game/world/character_animation.h"
#include "game/world/ui_joystick.h"

namespace cf::content {

namespace {

GameObject* Child(GameObject& parent, const char* name, Vector3 localPosition = {}) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent.transform(), false);
  go->transform()->SetLocalPosition(localPosition);
  return go;
}

// Idle and walk, switched by "Run"; a walk cycle puts each foot down once.
std::shared_ptr<AnimatorController> AvatarController() {
  static std::shared_ptr<AnimatorController> controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "AvatarController";
    c->AddParameter("Run", AnimatorControllerParameterType::Bool);
    auto idle = AnimationClip::Create("Idle", 2.0f, true);
    auto walk = AnimationClip::Create("Walk", kAvatarWalkCycle, true);
    walk->AddEvent(kAvatarWalkCycle * 0.25f, "Footstep");
    walk->AddEvent(kAvatarWalkCycle * 0.75f, "Footstep");
    c->AddState("idle", idle);
    c->AddState("walk", walk);
    c->AddTransition("idle", "walk").If("Run").Duration(0.1f);
    c->AddTransition("walk", "idle").IfNot("Run").Duration(0.15f);
    return c;
  }();
  return controller;
}

}  // namespace

PrefabRef AvatarTemplate() {
  static PrefabRef avatar = MakePrefab("Character", [](GameObject& root) {
    // The wild monsters' search looks for the avatar on this layer.
    LayerMask::SetLayerName(kPlayerLayer, "Player");
    root.tag = "Player";
    root.layer = kPlayerLayer;

    auto* nav = root.AddComponent<NavMeshAgent>();
    nav->speed = 4.5f;
    nav->angularSpeed = 720.0f;
    nav->acceleration = 40.0f;
    nav->stoppingDistance = 0.0f;
    nav->radius = 0.35f;
    nav->height = 1.8f;

    // Contacts only: the agent moves the avatar, nothing pushes it.
    auto* rb = root.AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    root.AddComponent<CapsuleCollider>(0.35f, 1.8f, 1, Vector3{0, 0.9f, 0});

    // The model turns with the root; its mesh is drawn from here, its
    // animator's walk events reach the relay beside it.
    GameObject* model = Child(root, "Model");
    model->layer = kPlayerLayer;
    model->AddComponent<Animator>(AvatarController());
    model->AddComponent<CharacterAnimation>();
    visuals::BuildHumanoid(*model, visuals::AvatarLook());
    root.AddComponent<BlobShadow>()->radius = 0.45f;

    // What a follow camera tracks and looks at: chest height, no rotation of
    // its own worth following (the rig uses world offsets).
    Child(root, "CameraTarget", {0, 1.2f, 0})->layer = kPlayerLayer;

    root.AddComponent<Character>();
  });
  return avatar;
}

UiJoystick* BuildJoystick(Transform* parent) {
  // The whole screen is the touch area; nothing in it takes pointer hits, so
  // every touch that misses the buttons goes to the joystick's gesture.
  GameObject* area = ui::CreateUIObject("UiJoystick", parent);
  RectTransform::Of(area)->Stretch();
  auto* joystick = area->AddComponent<UiJoystick>();
  joystick->isStatic = false;

  const float diameter = UiJoystick::MAX_DISTANCE * 2;
  Image* bg = ui::CreateImage("Bg", area->transform(), {diameter, diameter}, {}, Color(1, 1, 1, 0.55f));
  bg->sprite = visuals::Disc(128, 10);
  bg->raycastTarget = false;
  bg->gameObject()->SetActive(false);
  Image* knob =
      ui::CreateImage("Point", bg->transform(), {diameter * 0.4f, diameter * 0.4f}, {}, Color(1, 1, 1, 0.85f));
  knob->sprite = visuals::Disc(64, 0);
  knob->raycastTarget = false;

  joystick->iBg = Ref<Image>(bg);
  joystick->iPoint = Ref<Image>(knob);
  return joystick;
}

}  // namespace cf::content
