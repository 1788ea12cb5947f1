#pragma once
#include <functional>

#include "engine/core/engine.h"

namespace cf {

class Button;
class Image;
class Text;
class CanvasScaler;

// The publisher's settings panel: switches for sound effects, music and
// vibration, the language button, the privacy button, the version label and
// two ways to close. Every switch is saved and applied at once.
class SettingManager : public Component {
 public:
  static inline const Color COLOR_ON{1, 1, 1, 1};
  static inline const Color COLOR_OFF{0.7f, 0.7f, 0.7f, 1};
  // Two clicks on the version label closer than this open the ads debugger.
  static constexpr float VERSION_DOUBLE_CLICK = 0.3f;

  Ref<GameObject> content;
  Ref<Button> bClose, bCloseBlackBG;
  Ref<Button> bDataPrivacy;
  Ref<Button> bSoundEffect, bSoundMusic, bVibration;
  Ref<GameObject> panelBts;
  Ref<Button> bLang;
  Ref<Text> tVersion;
  Ref<Button> bVersion;
  // Shows a switch's state in words beside its tint (set in the scene; optional).
  Ref<Text> tSoundEffect, tSoundMusic, tVibration;
  float _versionLastClick = -1000;
  // The advertising SDK's mediation debugging screen; none on our platforms.
  std::function<void()> openMediationDebugger;

  int executionOrder() const override { return -10; }
  // On creation: canvas match, registration, which switches exist, version.
  void Awake() override;
  // When first active: the language button, the switch group, the actions.
  void Start() override;
  void Show();
  void Close();
  bool shown() const { return content && content->activeSelf(); }
  void UpdateIHM();
  void UpdateCanvasScaler();
  void OnVersionClick();

  // Whether the platform can vibrate at all (the web shell says so, for the
  // run it drives); a platform that cannot hides the vibration switch.
  static void SetVibrationAvailable(bool available);
  static bool VibrationAvailable();

 private:
  void Tint(Button* b, bool on, Text* label);
  void ShowFlag();
};

}  // namespace cf
