/*
 * Turns the memory the device reports into a quality level for the engine, and serves developer
 * tools: frame-rate labels, a button that cycles the level and a panel that loads a scene by name.
 * Detection only stores the level in _currentQuality; a separate step applies it, which the button
 * reuses. Frame rates come from the analytics service and read 0 while it is absent.
 */
#include "game/framework/manager_quality_setting.h"

#include "engine/core/touch_keyboard.h"
#include "engine/platform/quality_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/framework/a_game.h"
#include "game/framework/nv_scene_manager.h"
#include "game/services/analytics_manager.h"
#include "game/services/nv_manager.h"

namespace cf {

namespace {
AnalyticsManager* Analytics() {
  NVManager* nv = NVManager::instance.get();
  return nv ? nv->analyticsManager.get() : nullptr;
}
}  // namespace

ManagerQualitySetting::Quality ManagerQualitySetting::QualityForMemory(int systemMb, int graphicsMb) {
  // The limits apply to the average of both sizes: 6000 and 2000 give 4000, so Medium. Widening
  // before the addition keeps two large ints from overflowing.
  const long long m = (static_cast<long long>(systemMb) + graphicsMb) / 2;
  if (m > minHighValue) return Quality::High;
  if (m > minMediumValue) return Quality::Medium;
  return Quality::Low;
}

void ManagerQualitySetting::Awake() {
  if (!instance) instance = Ref<ManagerQualitySetting>(this);
  NVBehaviour::Awake();
  AutoDectionQuality();
  SetQualitySetting();
}

void ManagerQualitySetting::OnDestroy() {
  // Only the holder empties the slot, so the end of a second component leaves the first
  // registered.
  if (instance.get() == this) instance.reset();
  NVBehaviour::OnDestroy();
}

void ManagerQualitySetting::AutoDectionQuality() {
  _currentQuality = QualityForMemory(SystemInfo::systemMemorySize(), SystemInfo::graphicsMemorySize());
}

void ManagerQualitySetting::SetQualitySetting() {
  if (_currentQuality == Quality::none) return;
  // Engine levels count from 0 and Quality from 1: Low (1) becomes level 0, High (3) level 2.
  QualitySettings::SetQualityLevel(static_cast<int>(_currentQuality) - 1);
}

void ManagerQualitySetting::CycleQuality() {
  _currentQuality =
      _currentQuality == Quality::High ? Quality::Low : static_cast<Quality>(static_cast<int>(_currentQuality) + 1);
  SetQualitySetting();
}

void ManagerQualitySetting::Start() {
  // Debug is read once here, so turning it on later shows the label but gives the button no
  // action.
  if (!Debug || !ChangeQualityButton) return;
  Ref<ManagerQualitySetting> self(this);
  ChangeQualityButton->onClick.AddListener([self] {
    if (self) self->CycleQuality();
  });
}

void ManagerQualitySetting::LateUpdate() {
  if (!Debug || !text) return;
  AnalyticsManager* a = Analytics();
  const int fps = a ? a->GetFps() : 0, ads = a ? a->GetFpsAds() : 0, game = a ? a->GetFpsNoAds() : 0;
  text->text = "FPSGlobal : " + std::to_string(fps) + "\nFPSinAds : " + std::to_string(ads) +
               "\nFPSinGame : " + std::to_string(game) +
               "\nQuality : " + std::to_string(QualitySettings::GetQualityLevel());
}

void FpsDebug::Update() {
  AnalyticsManager* a = Analytics();
  if (tFps) tFps->text = "FPS: " + std::to_string(a ? a->GetFpsNoAds() : 0);
}

void DebugScene::Awake() {
  NVBehaviour::Awake();
  Ref<DebugScene> self(this);
  if (button)
    button->onClick.AddListener([self] {
      if (!self || !self->inputField || !AGAME) return;
      NvSceneManager* loader = AGAME->GetComponentInChildren<NvSceneManager>(true);
      if (loader) loader->LoadScene(self->inputField->text, nullptr);
    });
  if (inputButton)
    inputButton->onClick.AddListener([self] {
      if (self) self->OnFieldTapped();
    });
}

void DebugScene::OnFieldTapped() {
  CF_FAIL_NULL(inputField);
  TouchScreenKeyboard::Options o;
  o.text = inputField->text;
  o.autocorrection = false;
  _keyboard = TouchScreenKeyboard::Open(o);
  if (_keyboard) return;
  // No keyboard on this platform: step through the maps of the build list.
  SceneManager& sm = gameObject()->world().scenes();
  const int n = sm.sceneCountInBuildSettings();
  // With a single scene n - 1 would be 0, and the remainder below a division by zero.
  if (n <= 1) return;
  // Cycles through 1 to n - 1, passing over index 0: with n = 4 the steps go 2, 3, 1.
  _nextScene = _nextScene % (n - 1) + 1;
  inputField->text = sm.GetBuildSceneName(_nextScene);
}

void DebugScene::Update() {
  if (_keyboard && inputField) {
    // Copied before the active test, so the last text typed is kept on the frame the keyboard
    // closes.
    inputField->text = _keyboard->text();
    if (!_keyboard->active()) _keyboard.reset();
  }
  Scene* active = gameObject()->world().scenes().GetActiveScene();
  if (text) text->text = active ? active->name() : "";
}

}  // namespace cf
