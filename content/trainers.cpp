// Trainers, the flying icon of their monsters, the badge gate's mesh switch
// and the badge menu.
#include "content/trainers.h"

#include "content/content.h"
#include "content/species.h"
#include "content/ui_kit.h"
#include "content/visuals/humanoid.h"
#include "content/visuals/sprites.h"
#include "engine/anim/anim.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/physics.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/material.h"
#include "engine/render/trail_renderer.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/battle/enemy_trainer.h"
#include "game/battle/launcher_monster_trainer.h"
#include "game/framework/keep_on_screen.h"
#include "game/world/main_hud.h"
#include "game/flow/menus.h"
#include "game/items/image_badge.h"
#include "game/items/menu_badge.h"
#include "game/services/i18n_manager.h"
#include "game/world/look_at_cam.h"

namespace cf::content {

namespace {
// Canvas units are reference pixels; this many make one world unit.
constexpr float kCanvasUnitsPerWorldUnit = 200.0f;
constexpr float kSpottedHeight = 2.3f;
constexpr Color kSpottedColor{1.0f, 0.86f, 0.2f, 1};
constexpr float kTrainerSpeed = 3.5f;
constexpr int kBadgeSlots = 4;
// Badge colours, one per slot.
constexpr Color kBadgeColors[kBadgeSlots] = {
    {0.55f, 0.85f, 0.35f, 1}, {0.3f, 0.8f, 0.9f, 1}, {0.75f, 0.9f, 1.0f, 1}, {1.0f, 0.78f, 0.25f, 1}};

GameObject* Child(Transform* parent, const std::string& name, Vector3 localPosition = {}) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition(localPosition);
  return go;
}

// Idle and walk, switched by "Run"; "Start" and "Invoke" cue the send-out.
std::shared_ptr<AnimatorController> TrainerController() {
  static std::shared_ptr<AnimatorController> controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "TrainerController";
    c->AddParameter("Run", AnimatorControllerParameterType::Bool);
    c->AddParameter("Start", AnimatorControllerParameterType::Trigger);
    c->AddParameter("Invoke", AnimatorControllerParameterType::Trigger);
    c->AddState("idle", AnimationClip::Create("Idle", 2.0f, true));
    c->AddState("walk", AnimationClip::Create("Walk", kAvatarWalkCycle, true));
    c->AddTransition("idle", "walk").If("Run").Duration(0.1f);
    c->AddTransition("walk", "idle").IfNot("Run").Duration(0.15f);
    return c;
  }();
  return controller;
}

// A world-space canvas above `parent` that keeps facing the camera.
Transform* FacingCanvas(Transform* parent, const std::string& name, float height, Vector2 size) {
  GameObject* canvasObj = ui::CreateUIObject(name, parent);
  canvasObj->transform()->SetLocalPosition({0, height, 0});
  canvasObj->transform()->SetLocalScale(Vector3::one() * (1.0f / kCanvasUnitsPerWorldUnit));
  RectTransform::Of(canvasObj)->SetSizeDelta(size);
  canvasObj->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
  canvasObj->AddComponent<LookAtCam>();
  // Facing the camera shows the canvas's back: its content turns round.
  GameObject* face = ui::CreateUIObject("Face", canvasObj->transform());
  RectTransform::Of(face)->Stretch();
  face->transform()->SetLocalRotation(Quaternion::Euler(0, 180, 0));
  return face->transform();
}

visuals::HumanoidLook LookOf(const TrainerSpec& spec) {
  visuals::HumanoidLook look = visuals::TrainerLook(spec.look);
  // Nobody dresses like the avatar: no red caps or shirts among trainers.
  look.hasBag = false;
  if (spec.arenaChampion) {
    look.height = 1.12f;
    look.cap = kBadgeColors[(spec.badge + kBadgeSlots - 1) % kBadgeSlots];
    look.hasCap = true;
  }
  return look;
}
}  // namespace

EnemyTrainer* AddTrainer(Transform* parent, const TrainerSpec& spec) {
  GameObject* root = GameObject::Create("EnemyTrainer" + spec.id);
  if (parent) root->transform()->SetParent(parent, true);
  root->transform()->SetPosition(spec.position);

  auto* nav = root->AddComponent<NavMeshAgent>();
  nav->speed = kTrainerSpeed;
  nav->angularSpeed = 540.0f;
  nav->acceleration = 20.0f;
  nav->stoppingDistance = 0.0f;
  nav->radius = 0.35f;
  nav->height = 1.8f;
  // The body the avatar touches, and (ordinary trainers) the volume it is spotted in.
  root->AddComponent<CapsuleCollider>(0.45f, 1.8f, 1, Vector3{0, 0.9f, 0});
  if (!spec.arenaChampion) {
    auto* sight = root->AddComponent<SphereCollider>(kTrainerSightRadius, Vector3{0, 0.9f, 0});
    sight->isTrigger = true;
  }

  GameObject* model = Child(root->transform(), "Model");
  model->AddComponent<Animator>(TrainerController());
  visuals::BuildHumanoid(*model, LookOf(spec));
  root->AddComponent<BlobShadow>()->radius = 0.45f;

  // The "!" over its head, and what it says when it spots the avatar.
  Transform* fx = FacingCanvas(root->transform(), "FxSpotted", kSpottedHeight, {900, 420});
  kit::Label("Mark", fx, "!", 200, {300, 300}, {0.5f, 0.8f}, {}, kSpottedColor)->raycastTarget = false;
  const std::string line = Tr("trainer_" + spec.id) + ": " + Tr("trainer_" + spec.id + "_line");
  Text* lineText = kit::Label("Line", fx, line, 54, {900, 140}, {0.5f, 0.2f}, {}, kit::kPaper);
  lineText->raycastTarget = false;
  lineText->gameObject()->AddComponent<KeepOnScreen>();
  GameObject* fxRoot = fx->parent()->gameObject();
  fxRoot->SetActive(false);

  auto* trainer = root->AddComponent<EnemyTrainer>();
  trainer->pfMonsterBase = Resources::Load<Prefab>(kMonsterBodyPath);
  trainer->pfLauncherMonsterTrainer = LauncherMonsterTrainerTemplate();
  trainer->monsters = spec.team;
  trainer->fxSpotted = Ref<GameObject>(fxRoot);
  trainer->isMan = spec.isMan;
  trainer->arenaChampion = spec.arenaChampion;
  trainer->badge = spec.badge;
  return trainer;
}

PrefabRef LauncherMonsterTrainerTemplate() {
  static PrefabRef launcher = MakePrefab("LauncherMonsterTrainer", [](GameObject& root) {
    GameObject* trailObj = Child(root.transform(), "Trail");
    auto* trail = trailObj->AddComponent<TrailRenderer>();
    static auto material = Material::Create(ShaderKind::Additive, Color::white(), "LauncherTrail");
    trail->SetSharedMaterial(material);
    trail->time = 0.4f;
    trail->startWidth = 0.35f;
    trail->startColor = Color{1, 0.95f, 0.7f, 1};
    trail->endColor = Color{1, 0.8f, 0.3f, 0};
    Transform* face = FacingCanvas(root.transform(), "Canvas", 0, {220, 220});
    // The canvas sits at the icon's own origin: it is what flies.
    face->parent()->gameObject()->GetComponent<LookAtCam>()->SetEnabled(false);
    Image* icon = ui::CreateImage("Icon", face, {200, 200});
    icon->raycastTarget = false;
    auto* l = root.AddComponent<LauncherMonsterTrainer>();
    l->_trail = Ref<TrailRenderer>(trail);
    l->_iconMonster = Ref<Image>(icon);
  });
  return launcher;
}

void GateNavMesh::OnDisable() {
  // Only a gate leaving a live map hands the open mesh over; when the map
  // itself unloads, its surface has gone or goes with it.
  NavMeshSurface* s = surface.get();
  if (!s || !openData || !s->isActiveAndEnabled() || !s->registered()) return;
  s->navMeshData = openData;
  s->AddData();
}

MenuBadge* BuildBadgeMenu(MenuGame* menuGame) {
  using namespace kit;
  CF_FAIL_NULL(menuGame, nullptr);
  auto* menu = Panel("MenuBadge", menuGame->transform(), kShade)->gameObject()->AddComponent<MenuBadge>();
  Image* card = Card("Card", menu->transform(), {1100, 900});
  Label("Title", card->transform(), Tr("badges"), 90, {1000, 150}, {0.5f, 0.86f});
  GameObject* row = ui::CreateUIObject("Slots", card->transform());
  Place(RectTransform::Of(row), {0.5f, 0.5f}, {1000, 260});
  auto* layout = row->AddComponent<HorizontalLayoutGroup>();
  layout->spacing = 30;
  layout->childAlignment = TextAnchor::MiddleCenter;
  static const auto emblem = visuals::Star(128);
  for (int i = 0; i < kBadgeSlots; ++i) {
    Image* slot = ui::CreateImage("Slot" + std::to_string(i), row->transform(), {220, 220}, {}, Color(0, 0, 0, 0.15f));
    slot->raycastTarget = false;
    Image* picture = ui::CreateImage("Badge", slot->transform(), {190, 190}, {}, kBadgeColors[i]);
    picture->sprite = emblem;
    picture->raycastTarget = false;
    auto* b = slot->gameObject()->AddComponent<ImageBadge>();
    b->iBadge = Ref<Image>(picture);
  }
  menu->bBack = Ref<Button>(LabelButton("Back", card->transform(), Tr("close"), {500, kMinTouch}, {0.5f, 0.15f}));
  menu->gameObject()->SetActive(false);

  // The menu button hangs in the HUD's left column.
  if (MainHUD* hud = menuGame->mainHUD.get(); hud && hud->leftHUD) {
    // Hung from the column's top like the gear, so a short screen keeps it whole.
    Button* open = IconButton("BadgesButton", hud->leftHUD->transform(), emblem, {kMinTouch, kMinTouch}, {0.5f, 1.0f},
                              {0, -130}, kPaper, kBadgeColors[3]);
    Ref<MenuBadge> target(menu);
    open->onClick.AddListener([target] {
      if (target) target->Open();
    });
  }
  return menu;
}

}  // namespace cf::content
