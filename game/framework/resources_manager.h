#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/prefab.h"
#include "engine/resources/sprite.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

// Named navigation-agent parameters, applied to a monster's agent.
class NavMeshAgentSetting : public Asset {
 public:
  float speed = 3.5f;
  float angularSpeed = 120.0f;
  float acceleration = 8.0f;
};

// Turns species numbers and setting names into packaged assets, loading each on
// first request and caching it for the life of the service.
class ResourcesManager : public NVBehaviour {
 public:
  static inline const std::string PATH_MONSTER = "Monster/";
  static inline const std::string PATH_MONSTER_ICON = "MonstersIcon/";
  static inline const std::string PATH_NAVMESH_AGENT_SETTINGS = "NavmeshAgentSettings/";

  // Set with the content (counted from 0 up to the first missing number).
  int numberMonster = 0;
  int numberMonsterIcon = 0;

  int executionOrder() const override { return -1; }
  void Awake() override;
  void ClaimServiceSlot() override { Claim(RESOURCESMANAGER, this); }

  // Species model template; ids at or above the count wrap around, negative ids
  // wrap the same way (-1 is the last species). Nothing when the count is 0.
  PrefabRef GetMonster(int id);
  std::shared_ptr<Sprite> GetMonsterIcon(int id);
  std::shared_ptr<NavMeshAgentSetting> GetNavmeshAgentSettings(const std::string& settingsName);

  // The content tool's counting rule, over the registered resources.
  static int CountMonsterModels();
  static int CountMonsterIcons();

 private:
  std::vector<PrefabRef> _monster;
  std::vector<std::shared_ptr<Sprite>> _monsterIcon;
  std::vector<std::shared_ptr<NavMeshAgentSetting>> _agentSettings;
};

}  // namespace cf
