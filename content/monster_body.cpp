// The body every live monster is instantiated from; the species model goes
// inside it when the monster is initialised.
#include "content/content.h"
#include "content/species.h"
#include "content/visuals/effects.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/monster.h"
#include "game/monsters/wild_monster_ai.h"

namespace cf::content {

namespace {
// Height of the status widget above the monster's feet.
constexpr float kWidgetHeight = 1.6f;

std::shared_ptr<NavMeshAgentSetting> Setting(const char* name) {
  return Resources::Load<NavMeshAgentSetting>(ResourcesManager::PATH_NAVMESH_AGENT_SETTINGS + name);
}

// An effect marker that goes away by itself after `lifetime` seconds (0:
// stays until its owner removes it). Its particles come with the effect pack.
void RegisterFx(const char* path, const char* name, float lifetime, visuals::FxKind kind) {
  Resources::Register(path, MakePrefab(name, [lifetime, kind](GameObject& root) {
                        visuals::AddFxParticles(root, kind);
                        if (lifetime > 0) Destroy(&root, lifetime);
                      }));
}
}  // namespace

void RegisterMonsterBody() {
  RegisterFx(kFxHitPath, "FxHit", 1.0f, visuals::FxKind::Hit);
  RegisterFx(kFxDeathPath, "FxDeath", 2.0f, visuals::FxKind::Death);
  // Shown for as long as the capture lasts; the monster removes it.
  RegisterFx(kFxStunPath, "FxStun", 0, visuals::FxKind::Stun);
  RegisterFx(kFxHealingPath, "FxHealing", 1.5f, visuals::FxKind::Healing);
  RegisterFx(kFxDamagePath, "FxDamage", 1.5f, visuals::FxKind::Damage);

  Resources::Register(kMonsterBodyPath, MakePrefab("MonsterBody", [](GameObject& root) {
                        // Walks on the map's mesh; the state's agent setting sets its pace.
                        auto* nav = root.AddComponent<NavMeshAgent>();
                        nav->radius = 0.35f;
                        nav->height = 1.0f;
                        // Monsters keep apart (fighters round a target, followers in file); the
                        // avatar and trainers never yield. Two radii (0.7, less at arena scale)
                        // stay inside melee range 1, so opponents still reach each other.
                        nav->separationWeight = 1.0f;

                        // What the avatar touches to start a wild battle (the object is tagged
                        // "Monster" while the monster is wild).
                        root.AddComponent<CapsuleCollider>(0.4f, 1.0f, 1, Vector3{0, 0.5f, 0});

                        auto* monster = root.AddComponent<Monster>();
                        monster->_fxHit = Resources::Load<Prefab>(kFxHitPath);
                        monster->_fxDeath = Resources::Load<Prefab>(kFxDeathPath);
                        monster->_fxStun = Resources::Load<Prefab>(kFxStunPath);
                        monster->_fxHealing = Resources::Load<Prefab>(kFxHealingPath);
                        monster->_fxDamage = Resources::Load<Prefab>(kFxDamagePath);
                        monster->_followNavSetting = Setting(kFollowNavSetting);
                        monster->_wildNavSetting = Setting(kWildNavSetting);
                        monster->_battleNavSetting = Setting(kBattleNavSetting);

                        // Off until the monster's state and the mesh let it steer.
                        root.AddComponent<WildMonsterAI>()->SetEnabled(false);

                        // The status widget (health, level, capture bar) lives here, above the head.
                        GameObject* widget = GameObject::Create("StatusWidget");
                        widget->transform()->SetParent(root.transform(), false);
                        widget->transform()->SetLocalPosition({0, kWidgetHeight, 0});
                        if (PrefabRef w = Resources::Load<Prefab>("Templates/MonsterWidget"))
                          Instantiate(*w, widget->transform());
                        AddFighterMarks(root, widget->transform());
                      }));
}

}  // namespace cf::content
