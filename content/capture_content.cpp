// The capture's content: the capture panel of the in-game screen, the berry
// that flies from its button, the icon that flies to the inventory, and the
// effects of a good capture and of a berry's landing.
#include "content/capture_content.h"

#include "content/ui_kit.h"
#include "content/visuals/effects.h"
#include "content/visuals/sprites.h"
#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/ui.h"
#include "game/battle/launch_berry.h"
#include "game/battle/menu_capture.h"
#include "game/flow/menus.h"
#include "game/monsters/pick_up_monster.h"
#include "game/services/i18n_manager.h"

namespace cf::content {

namespace {
constexpr Color kBerry{0.62f, 0.16f, 0.55f, 1};
constexpr Color kBerryLeaf{0.3f, 0.68f, 0.28f, 1};
constexpr Color kRewardColor{0.99f, 0.78f, 0.2f, 1};
constexpr Color kGiveUpColor{0.85f, 0.85f, 0.82f, 1};
// Canvas units per world unit on the flying pictures.
constexpr float kUnitsPerWorldUnit = 200.0f;

// Built on the first call and shared by later ones, so a change to the returned mesh would show
// wherever it is used.
std::shared_ptr<Mesh> BerryMesh() {
  static std::shared_ptr<Mesh> mesh = [] {
    MeshBuilder b;
    b.AddIcosphere(0.22f, 1, kBerry);
    // The transform lifts the leaf by 0.22, the radius of the sphere, to put it at the top of the
    // fruit.
    b.SetTransform({0, 0.22f, 0}).AddCone(0.08f, 0.12f, 5, kBerryLeaf);
    return b.Build("Berry");
  }();
  return mesh;
}

std::shared_ptr<Sprite> BerrySprite() {
  static auto sprite = visuals::Disc(128);
  return sprite;
}

TrailRenderer* Streak(GameObject& go, Color color, float width) {
  auto* trail = go.AddComponent<TrailRenderer>();
  // One material serves all streaks. It stays white because each trail brings its own colour
  // through startColor and endColor; tinting it here would tint the berry's and the icon's trail
  // alike.
  static auto material = Material::Create(ShaderKind::Additive, Color::white(), "FlightStreak");
  trail->SetSharedMaterial(material);
  trail->time = 0.35f;
  trail->minVertexDistance = 0.05f;
  trail->startWidth = width;
  trail->endWidth = 0;
  trail->startColor = color;
  // The tail keeps the start colour and only loses its alpha, so the streak fades without shifting
  // in hue while it narrows to nothing.
  trail->endColor = Color{color.r, color.g, color.b, 0};
  return trail;
}

// A small world-space canvas on go carrying one picture.
Image* FlyingPicture(GameObject& go, const char* name, Vector2 size) {
  GameObject* canvasObj = ui::CreateUIObject("Canvas", go.transform());
  // At 1/200 scale, a picture 90 units wide is 0.45 world units across and one of 260 units is
  // 1.3.
  canvasObj->transform()->SetLocalScale(Vector3::one() * (1.0f / kUnitsPerWorldUnit));
  RectTransform::Of(canvasObj)->SetSizeDelta(size);
  canvasObj->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
  Image* image = ui::CreateImage(name, canvasObj->transform(), size);
  image->raycastTarget = false;
  return image;
}

PrefabRef Fx(const char* name, visuals::FxKind kind, float lifetime) {
  // kind and lifetime are captured by value because the builder can run after Fx has returned. The
  // delayed Destroy sits inside it, so an effect it builds removes itself and the code that spawns
  // it need not.
  return MakePrefab(name, [kind, lifetime](GameObject& root) {
    visuals::AddFxParticles(root, kind);
    Destroy(&root, lifetime);
  });
}
}  // namespace

PrefabRef FxGoodCaptureTemplate() {
  static PrefabRef fx = Fx("FxGoodCapture", visuals::FxKind::GoodCapture, 2.5f);
  return fx;
}

PrefabRef FxBerryBurstTemplate() {
  static PrefabRef fx = Fx("FxBerryBurst", visuals::FxKind::BerryBurst, 1.2f);
  return fx;
}

MenuCapture* BuildCaptureMenu(MenuGame* menuGame) {
  CF_FAIL_NULL(menuGame, nullptr);
  // A second call returns the menu already built. Without this, another thrown berry and another
  // flying icon would be added under the root as well.
  if (menuGame->menuCapture) return menuGame->menuCapture.get();
  using namespace kit;
  auto* menu = Container("MenuCapture", menuGame->transform())->gameObject()->AddComponent<MenuCapture>();
  // The berry sits low on the left, in thumb reach; its count in a corner badge.
  Button* berry =
      IconButton("BaieCapture", menu->transform(), BerrySprite(), {230, 230}, {0.16f, 0.3f}, {}, kPaper, kBerry);
  Image* badge = Card("Count", berry->transform(), {110, 90}, kInk);
  Place(RectTransform::Of(badge->gameObject()), {0.85f, 0.85f}, {110, 90});
  // The badge overlaps the button's corner, so neither it nor its number may catch the touch meant
  // for the berry.
  badge->raycastTarget = false;
  Text* count = Label("Nb", badge->transform(), "0", 60, {110, 90}, {0.5f, 0.5f}, {}, kPaper);
  count->raycastTarget = false;
  menu->butBaieCapture = Ref<Button>(berry);
  menu->nbBaieText = Ref<Text>(count);
  menu->butReward = Ref<Button>(
      LabelButton("Reward", menu->transform(), Tr("second_chance"), {760, 210}, {0.5f, 0.3f}, {}, kRewardColor));
  menu->butNoThank = Ref<Button>(
      LabelButton("NoThank", menu->transform(), Tr("give_up"), {520, kMinTouch}, {0.5f, 0.18f}, {}, kGiveUpColor));
  // The buttons are switched off one by one, apart from the menu itself. Activating the menu
  // therefore shows none of them; each must be switched on for the moment it belongs to.
  for (Button* b : {menu->butBaieCapture.get(), menu->butReward.get(), menu->butNoThank.get()})
    b->gameObject()->SetActive(false);
  menu->gameObject()->SetActive(false);
  menuGame->menuCapture = Ref<MenuCapture>(menu);

  // The berry in flight: a small fruit with a picture and a trail.
  GameObject* thrown = GameObject::Create("LaunchBerry");
  // Parented to the root and not to the menu, so that hiding the capture menu does not hide a
  // berry in flight.
  thrown->transform()->SetParent(menuGame->transform()->root(), false);
  auto* launcher = thrown->AddComponent<LaunchBerry>();
  Image* icon = FlyingPicture(*thrown, "IconBerry", {90, 90});
  icon->sprite = BerrySprite();
  icon->color = kBerry;
  GameObject* model = GameObject::Create("Model");
  model->transform()->SetParent(icon->transform(), false);
  // The model hangs below the canvas, which is scaled by 1/200. Multiplying by 200 cancels that,
  // so the fruit keeps its radius of 0.22 world units. Both places must use the same constant.
  model->transform()->SetLocalScale(Vector3::one() * kUnitsPerWorldUnit);
  model->AddComponent<MeshFilter>(BerryMesh());
  model->AddComponent<MeshRenderer>(Material::Create(ShaderKind::Lit, Color::white(), "Berry"));
  launcher->_iconBerry = Ref<Image>(icon);
  // The trail sits on the thrown object itself, outside the scaled canvas, so its width of 0.18 is
  // not shrunk with the picture.
  launcher->_trail = Ref<TrailRenderer>(Streak(*thrown, Color{0.95f, 0.6f, 0.95f, 1}, 0.18f));
  launcher->prefPart = FxBerryBurstTemplate();

  // The species icon that flies to the inventory button.
  GameObject* pick = GameObject::Create("PickUpMonster");
  pick->transform()->SetParent(menuGame->transform()->root(), false);
  auto* pickUp = pick->AddComponent<PickUpMonster>();
  // No sprite is set here, unlike the berry's icon, since the picture depends on the species
  // caught.
  pickUp->_iconMonster = Ref<Image>(FlyingPicture(*pick, "IconMonster", {260, 260}));
  pickUp->_trail = Ref<TrailRenderer>(Streak(*pick, Color{1.0f, 0.93f, 0.55f, 1}, 0.4f));
  return menu;
}

}  // namespace cf::content
