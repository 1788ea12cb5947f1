// Wild battle zones, the battle coordinator and the experience text.
#include "content/battle_zones.h"

#include <string>

#include "content/capture_content.h"
#include "content/ui_kit.h"
#include "content/visuals/scene_look.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/ui.h"
#include "game/battle/battle_system.h"
#include "game/battle/trainer_battle_zone.h"
#include "game/battle/wild_battle_zone.h"
#include "game/monsters/text_xp_effect.h"

namespace cf::content {

namespace {
// The arena camera sits behind the avatar's marker and looks over the field;
// it outranks the map's follow camera while its zone is active.
constexpr int kArenaCameraPriority = 20;
// Close enough that the fighters read at phone size.
constexpr Vector3 kArenaCameraOffset{0, 5.2f, -6.8f};
constexpr float kArenaFieldOfView = 50.0f;
constexpr Vector3 kArenaLookOffset{0, 0, 0.5f};
// Canvas units are reference pixels; this many make one world unit.
constexpr float kTextUnitsPerWorldUnit = 200.0f;
constexpr float kTextHeight = 1.9f;
constexpr Color kXpColor{1.0f, 0.86f, 0.25f, 1};

GameObject* Marker(const std::string& name, Transform* parent, Vector3 localPosition) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition(localPosition);
  return go;
}

// A row of three markers across world x.
GameObject* Row(const std::string& name, Transform* parent, float z) {
  GameObject* row = Marker(name, parent, {0, 0, z});
  for (int i = 0; i < 3; ++i) Marker(name + std::to_string(i), row->transform(), {(i - 1) * kArenaSpacing, 0, 0});
  return row;
}

// The zone's own camera, resting off until its fight.
VirtualCamera* ArenaCamera(Transform* root) {
  GameObject* camObj = Marker("ArenaCam", root, kArenaCameraOffset);
  auto* vcam = camObj->AddComponent<VirtualCamera>();
  vcam->priority = kArenaCameraPriority;
  vcam->follow = Ref<Transform>(root);
  vcam->lookAt = Ref<Transform>(root);
  vcam->body = VirtualCamera::Body::WorldOffset;
  vcam->followOffset = kArenaCameraOffset;
  vcam->aim = VirtualCamera::Aim::LookAt;
  vcam->lookAtOffset = kArenaLookOffset;
  vcam->fieldOfView = kArenaFieldOfView;
  camObj->SetActive(false);
  return vcam;
}
}  // namespace

PrefabRef FloatingNumberTemplate(const std::string& name, Color color, const std::string& prefix, float rise,
                                 float riseTime, int fontSize) {
  return MakePrefab(name, [=](GameObject& root) {
    GameObject* canvasObj = ui::CreateUIObject("Canvas", root.transform());
    canvasObj->transform()->SetLocalPosition({0, kTextHeight, 0});
    canvasObj->transform()->SetLocalScale(Vector3::one() * (1.0f / kTextUnitsPerWorldUnit));
    RectTransform::Of(canvasObj)->SetSizeDelta({300, 120});
    canvasObj->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    Text* text =
        kit::Label("Text", canvasObj->transform(), prefix + "0", fontSize, {300, 120}, {0.5f, 0.5f}, {}, color);
    text->raycastTarget = false;
    // The effect turns its canvas to look at the camera; text reads from its
    // back side, so it is turned round inside the canvas to face the view.
    text->transform()->SetLocalRotation(Quaternion::Euler(0, 180, 0));
    auto* effect = root.AddComponent<TextXpEffect>();
    effect->_canvas = Ref<GameObject>(canvasObj);
    effect->_text = Ref<Text>(text);
    effect->prefix = prefix;
    effect->rise = rise;
    effect->riseTime = riseTime;
  });
}

PrefabRef FxGainXpTemplate() {
  static PrefabRef fx = FloatingNumberTemplate("FxGainXp", kXpColor, "+", 1.2f, 2.0f, 90);
  return fx;
}

WildBattleZone* AddWildBattleZone(Transform* parent, Vector3 center) {
  GameObject* root = GameObject::Create("WildBattleZone");
  // Inactive before anything wakes: the coordinator's first activation is
  // the zone's creation.
  root->SetActive(false);
  if (parent) root->transform()->SetParent(parent, false);
  root->transform()->SetPosition(center);
  auto* zone = root->AddComponent<WildBattleZone>();

  zone->_playerPos = Ref<GameObject>(Marker("PlayerPos", root->transform(), kArenaPlayerMarker));
  zone->_allySpawn = Ref<GameObject>(Row("AllySpawn", root->transform(), kArenaAllyRow));
  zone->_enemySpawn = Ref<GameObject>(Row("EnemySpawn", root->transform(), kArenaEnemyRow));
  zone->_fxGainXp = FxGainXpTemplate();
  zone->_prefCaptureCam = visuals::CaptureCamTemplate();
  zone->_fxGoodCapture = FxGoodCaptureTemplate();

  zone->_vcam = Ref<VirtualCamera>(ArenaCamera(root->transform()));
  return zone;
}

TrainerBattleZone* AddTrainerBattleZone(Transform* parent, Vector3 center) {
  GameObject* root = GameObject::Create("TrainerBattleZone");
  root->SetActive(false);
  if (parent) root->transform()->SetParent(parent, false);
  root->transform()->SetPosition(center);
  auto* zone = root->AddComponent<TrainerBattleZone>();
  zone->tPlayerPos = Ref<GameObject>(Marker("PlayerPos", root->transform(), kArenaPlayerMarker));
  zone->tEnemyPos = Ref<GameObject>(Marker("EnemyPos", root->transform(), {0, 0, kArenaTrainerRow}));
  // Filled middle first, so a lone monster stands in the middle of its row.
  Transform* allies = Row("AllyPos", root->transform(), kArenaAllyRow)->transform();
  Transform* enemies = Row("MonsterEnemyPos", root->transform(), kArenaEnemyRow)->transform();
  for (int i : {1, 0, 2}) {
    zone->tMonsterAllyPos.emplace_back(allies->GetChild(i)->gameObject());
    zone->tMonsterEnemyPos.emplace_back(enemies->GetChild(i)->gameObject());
  }
  zone->_fxGainXp = FxGainXpTemplate();
  zone->vcam = Ref<VirtualCamera>(ArenaCamera(root->transform()));
  return zone;
}

BattleSystem* AddBattleSystem(Transform* parent) {
  GameObject* go = GameObject::Create("BattleSystem");
  if (parent) go->transform()->SetParent(parent, false);
  return go->AddComponent<BattleSystem>();
}

}  // namespace cf::content
