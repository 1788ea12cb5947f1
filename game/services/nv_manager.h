#pragma once
#include "engine/core/world_slot.h"
#include <memory>

#include "engine/core/engine.h"
#include "game/services/nv_config.h"

namespace cf {

class SoundManager;
class SettingManager;
class AdsManager;
class AnalyticsManager;
class VibrationManager;
class NVDataManager;
class I18nManager;

// Root of the publisher's service layer. Instantiated from the "NVManager"
// resource before the first scene and kept across loads; its managers register
// themselves in its fields on creation.
class NVManager : public Component {
 public:
  static inline const std::string RESOURCE = "NVManager";
  // The current world's services root (one per game session).
  static inline WorldSlot<NVManager> instance;
  static inline const char* SDK_VERSION = "2.1.0";

  Ref<SoundManager> soundManager;
  Ref<SettingManager> settingManager;
  Ref<AdsManager> adsManager;
  Ref<AnalyticsManager> analyticsManager;
  Ref<VibrationManager> vibrationManager;
  Ref<NVDataManager> dataManager;
  Ref<I18nManager> i18nManager;
  std::shared_ptr<NVConfig> config;

  int executionOrder() const override { return -20; }
  void Awake() override;
  void OnDestroy() override;

  // Marks a game as started; a second start before a finish is ignored.
  void OnGameStarted(int level);
  // Only the first finish after a start counts.
  void OnGameFinished(bool levelComplete, int score);
  bool gameInProgress() const { return _gameInProgress; }
  int gamesStarted() const { return _gamesStarted; }
  int gamesFinished() const { return _gamesFinished; }

  // The start-up hook: instantiate the root from its resource and keep it
  // across scene loads. Returns it (or nullptr when the resource is missing).
  static NVManager* Boot();

 private:
  bool _gameInProgress = false;
  int _gamesStarted = 0;
  int _gamesFinished = 0;
  int _level = 0;
  double _startTime = 0;
};

}  // namespace cf
