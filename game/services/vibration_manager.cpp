/*
 * Forwards a light impact to the platform's play function after checking the configuration, the
 * player's flag and a wait per key.
 */
#include "game/services/vibration_manager.h"

#include "engine/core/world_slot.h"
#include "game/services/nv_data_manager.h"
#include "game/services/nv_manager.h"

namespace cf {

void VibrationManager::SetBackend(void (*play)(int)) { PerWorld<Haptics>().play = play; }

void VibrationManager::Awake() {
  if (NVManager::instance) NVManager::instance->vibrationManager = Ref<VibrationManager>(this);
}

void VibrationManager::LightImpact(float delta, const std::string& key) {
  auto* nv = NVManager::instance.get();
  if (nv && nv->config && !nv->config->Vibration) return;
  if (nv && nv->dataManager && !nv->dataManager->GetVibration()) return;
  double now = Time::unscaledTimeAsDouble();
  auto it = _next.find(key);
  if (it != _next.end() && now < it->second) return;
  // An impact at 10.00 with a delta of 0.03 blocks its key until 10.03; refused calls do not
  // prolong the wait.
  _next[key] = now + delta;
  ++_impacts;
  if (auto play = PerWorld<Haptics>().play) play(10);
}

}  // namespace cf
