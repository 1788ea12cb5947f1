#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

class Slider;

// The timing bar of the capture game: a cursor (the slider's value, 0..1)
// bouncing along the bar and a window centred on it whose x scale is its width
// as a fraction of the bar. A cursor inside the window wins.
class CaptureBar : public NVBehaviour {
 public:
  // Bar lengths per second.
  float speedSlider = 1.0f;
  // Set in the template: the window, scaled along x around the bar's centre.
  Ref<GameObject> _greenImage;

  // On the first activation (the bar is hidden until a capture): the speed of play.
  void Awake() override;
  // Every activation: the cursor runs on from where it is.
  void OnEnable() override;
  // While running, bounces between the ends; the direction flips on the frame
  // the cursor is found at or beyond an end.
  void Update() override;

  void StopMove() { _move = false; }
  // Widens the window by 0.1 over 0.5 s, then the cursor runs again.
  void ResetBar();
  // Widens the window to the whole bar over 0.2 s.
  void FullCapture();
  // Whether the cursor is inside the window as wide as it is now (ends included).
  bool WinOrNot() const;
  // Window width, leaving its other scales alone.
  void SetSizeBar(float x);

  bool isMoving() const { return _move; }
  int direction() const { return _dir; }
  Slider* slider() const { return _slider.get(); }
  float windowWidth() const;

 private:
  Ref<Slider> _slider;
  bool _move = false;
  int _dir = 1;
};

}  // namespace cf
