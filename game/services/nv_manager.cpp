/*
 * Holds the one services root of a world, through which managers find each other, and counts and
 * times games for the analytics. Boot creates the root from its resource; Awake claims the
 * instance slot and makes sure a config exists. OnGameStarted and OnGameFinished work as a pair
 * guarded by one flag.
 */
#include "game/services/nv_manager.h"

#include "engine/resources/resources.h"
#include "game/services/analytics_manager.h"

namespace cf {

void NVManager::Awake() {
  if (instance && instance.get() != this) {
    Debug::LogWarning("[NVManager] a second services root was created; keeping the first");
    cf::Destroy(gameObject());
    return;
  }
  instance = Ref<NVManager>(this);
  if (!config) config = Resources::Load<NVConfig>(NVConfig::RESOURCE);
  if (!config) config = std::make_shared<NVConfig>();
}

void NVManager::OnDestroy() {
  // A rejected duplicate is destroyed too, and must not clear the slot that the first root holds.
  if (instance.get() == this) instance.reset();
}

void NVManager::OnGameStarted(int level) {
  if (_gameInProgress) return;
  _gameInProgress = true;
  _gamesStarted++;
  _level = level;
  _startTime = Time::unscaledTimeAsDouble();
  if (analyticsManager) analyticsManager->OnGameStarted(level);
}

void NVManager::OnGameFinished(bool levelComplete, int score) {
  if (!_gameInProgress) return;
  _gameInProgress = false;
  _gamesFinished++;
  if (analyticsManager)
    analyticsManager->OnGameFinished(_level, levelComplete, score,
                                     static_cast<float>(Time::unscaledTimeAsDouble() - _startTime));
}

NVManager* NVManager::Boot() {
  auto prefab = Resources::Load<Prefab>(RESOURCE);
  if (!prefab) {
    Debug::LogError("[NVManager] resource \"NVManager\" is missing; the publisher services are off");
    return nullptr;
  }
  GameObject* go = Instantiate(*prefab);
  DontDestroyOnLoad(go);
  return go->GetComponent<NVManager>();
}

}  // namespace cf
