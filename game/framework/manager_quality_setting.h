#pragma once
#include <cstdint>

#include "game/framework/nv_behaviour.h"

namespace cf {

class Button;
class Text;

// Picks the graphics quality level once at start from the device's memory,
// and in developer mode shows frame rates and cycles the level by a button.
class ManagerQualitySetting : public NVBehaviour {
 public:
  enum class Quality : std::int32_t { none = 0, Low = 1, Medium = 2, High = 3 };

  static inline WorldSlot<ManagerQualitySetting> instance;
  static constexpr int minMediumValue = 2500;
  static constexpr int minHighValue = 5250;

  bool Debug = false;
  Ref<Text> text;
  Ref<Button> ChangeQualityButton;

  Quality currentQuality() const { return _currentQuality; }

  // Before every other game component.
  int executionOrder() const override { return -2; }
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  void AutoDectionQuality();
  void SetQualitySetting();
  // The button's action: High goes back to Low, any other level to the next.
  void CycleQuality();
  // The level for a memory sum (system + graphics, in MB).
  static Quality QualityForMemory(int systemMb, int graphicsMb);

 private:
  Quality _currentQuality = Quality::none;
};

// A frame-rate label (developer mode).
class FpsDebug : public NVBehaviour {
 public:
  Ref<Text> tFps;
  void Update() override;
};

class TouchScreenKeyboard;

// Shows the active scene's name and loads the scene named in its field
// (developer mode).
class DebugScene : public NVBehaviour {
 public:
  Ref<Button> button;
  // The field's text; tapping the field opens the on-screen keyboard where the
  // platform has one, and otherwise steps through the build list's maps.
  Ref<Text> inputField;
  Ref<Button> inputButton;
  Ref<Text> text;

  void Awake() override;
  void Update() override;
  void OnFieldTapped();

 private:
  std::shared_ptr<TouchScreenKeyboard> _keyboard;
  // The field starts on "Map0", the first scene after the main one.
  int _nextScene = 1;
};

}  // namespace cf
