/*
 * Loads numbered and named assets through Resources on first request and keeps them in one cache
 * per kind. Awake sizes the two numbered caches from the public counts, so those counts must be
 * set before it runs. Model and icon requests share Numbered; agent settings are found by name
 * instead.
 */
#include "game/framework/resources_manager.h"

#include "engine/resources/resources.h"

namespace cf {

namespace {
// Slot of a numbered asset: the remainder, moved into range for negative ids.
int SlotOf(int id, std::size_t count) {
  int n = static_cast<int>(count);
  // With 5 slots, id 7 gives 2; id -1 leaves remainder -1, which becomes 4. count must not be 0,
  // which Numbered checks first.
  int r = id % n;
  return r < 0 ? r + n : r;
}

template <typename T>
std::shared_ptr<T> Numbered(std::vector<std::shared_ptr<T>>& cache, int id, const std::string& path,
                            const std::string& prefix, const char* what) {
  if (cache.empty()) {
    Debug::LogWarning(std::string("[ResourcesManager] no ") + what + " registered; cannot load id " +
                      std::to_string(id));
    return nullptr;
  }
  int slot = SlotOf(id, cache.size());
  auto& entry = cache[static_cast<std::size_t>(slot)];
  // The file number comes from the slot, not the id, so with 5 slots ids 2 and 7 share one asset.
  // A load that returns null is tried again on the next request.
  if (!entry) entry = Resources::Load<T>(path + prefix + std::to_string(slot));
  return entry;
}
}  // namespace

void ResourcesManager::Awake() {
  NVBehaviour::Awake();
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // size.
  _monster.assign(static_cast<std::size_t>(std::max(0, numberMonster)), nullptr);
  _monsterIcon.assign(static_cast<std::size_t>(std::max(0, numberMonsterIcon)), nullptr);
  _agentSettings.clear();
}

PrefabRef ResourcesManager::GetMonster(int id) {
  return Numbered(_monster, id, PATH_MONSTER, "Monster", "monster species");
}

std::shared_ptr<Sprite> ResourcesManager::GetMonsterIcon(int id) {
  return Numbered(_monsterIcon, id, PATH_MONSTER_ICON, "MonsterIcon", "monster icons");
}

std::shared_ptr<NavMeshAgentSetting> ResourcesManager::GetNavmeshAgentSettings(const std::string& settingsName) {
  auto find = [&]() -> std::shared_ptr<NavMeshAgentSetting> {
    for (auto& s : _agentSettings)
      if (s && s->name == settingsName) return s;
    return nullptr;
  };
  if (auto s = find()) return s;
  if (auto loaded = Resources::Load<NavMeshAgentSetting>(PATH_NAVMESH_AGENT_SETTINGS + settingsName))
    _agentSettings.push_back(loaded);
  return find();
}

int ResourcesManager::CountMonsterModels() { return Resources::CountNumbered(PATH_MONSTER, "Monster"); }
int ResourcesManager::CountMonsterIcons() { return Resources::CountNumbered(PATH_MONSTER_ICON, "MonsterIcon"); }

}  // namespace cf
