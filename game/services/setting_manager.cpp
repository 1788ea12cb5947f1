#include "game/services/setting_manager.h"

#include "game/services/nv_manager.h"

namespace cf {

void SettingManager::Awake() {
  if (NVManager::instance) NVManager::instance->settingManager = Ref<SettingManager>(this);
}

void SettingManager::Show() {
  if (content) content->SetActive(true);
}

void SettingManager::Close() {
  if (content) content->SetActive(false);
}

}  // namespace cf
