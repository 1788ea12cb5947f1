#pragma once
#include <string>

#include "game/framework/keep_on_screen.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class Camera;
class Text;

// The floating "+N" a battle spawns over each monster that gains experience:
// it grows in, rises 1.2 above its canvas and goes away.
class TextXpEffect : public NVBehaviour, public CameraLabel {
 public:
  // Set in the template: the canvas holding the text, and the text.
  Ref<GameObject> _canvas;
  Ref<Text> _text;
  // What goes before the number ("+" for experience, "-" for damage), how
  // high it rises over how long.
  std::string prefix = "+";
  float rise = 1.2f;
  float riseTime = 2.0f;

  // On creation: invisible (scale 0) until launched.
  void Awake() override;
  void OnEnable() override { AddCameraLabel(this, this, kNudgedLabelOrder); }
  void OnDisable() override { RemoveCameraLabel(this); }
  // Each frame, once the camera is posed: the canvas faces the camera and is
  // nudged sideways so the whole text stays inside the screen.
  void PlaceForCamera() override;
  // Screen pixels kept clear between the text and a screen side.
  static constexpr float SCREEN_MARGIN = 8.0f;

  void LaunchEffect(int gainXp);
  // The same after delay seconds of game time.
  void LaunchEffect(int gainXp, float delay);

 private:
  // True when it slid the text.
  bool KeepInsideScreen(Camera* camera);
  bool _baseKnown = false;
  Vector3 _canvasBase;
};

}  // namespace cf
