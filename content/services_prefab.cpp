// The publisher services root, instantiated before the first scene.
#include "content/content.h"
#include "content/house_ads.h"
#include "content/economy.h"
#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics_manager.h"
#include "game/services/i18n_manager.h"
#include "game/services/nv_config.h"
#include "game/services/nv_data_manager.h"
#include "game/services/nv_manager.h"
#include "game/services/setting_manager.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"

namespace cf::content {

namespace {
// Puts each service on an object of its own under the root and returns the component, so the
// builder can wire services to each other.
template <typename T>
T* Child(GameObject& parent, const char* name) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent.transform(), false);
  return go->AddComponent<T>();
}
}  // namespace

// Registers the configuration and the root prefab under the paths their classes name. The services
// themselves come into being when the prefab's builder runs.
void RegisterServicesPrefab() {
  // The packaged configuration has no ad units; each run's root gets the
  // configuration of its ads mode (house ads unless told otherwise).
  Resources::Register(NVConfig::RESOURCE, std::make_shared<NVConfig>());
  Resources::Register(NVManager::RESOURCE, MakePrefab("NVManager", [](GameObject& root) {
                        // The ads mode is read when the builder runs, not at registration.
                        // GameSession::Boot therefore sets the mode before it calls
                        // NVManager::Boot.
                        root.AddComponent<NVManager>()->config = ShippedConfig(CurrentAdsMode());
                        Child<AnalyticsManager>(root, "AnalyticsManager");
                        Child<VibrationManager>(root, "VibrationManager");
                        Child<NVDataManager>(root, "NVDataManager");
                        Child<I18nManager>(root, "I18nManager");
                        auto* settings = Child<SettingManager>(root, "SettingManager");
                        // The panel is built from the settings component, so that component has to
                        // exist first; its content then points back at the panel.
                        settings->content = Ref<GameObject>(BuildSettingsPanel(settings));
                        Child<SoundManager>(root, "SoundManager");
                        auto* ads = Child<AdsManager>(root, "AdsManager");
                        AddHouseAds(*ads->gameObject(), *ads);
                        // The callback holds a Ref, not a raw pointer, and checks it on use, so it
                        // does nothing once the ads manager is gone.
                        settings->openMediationDebugger = [a = Ref<AdsManager>(ads)] {
                          if (a) a->ShowMediationDebugger();
                        };
                      }));
}

}  // namespace cf::content
