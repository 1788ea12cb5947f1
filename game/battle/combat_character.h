#pragma once
#include <functional>

#include "engine/core/prefab.h"
#include "engine/input/gesture_recognizer.h"
#include "game/framework/nv_behaviour.h"
#include "game/monsters/type_effect.h"

namespace cf {

class LineRenderer;
class UiJoystick;

// The avatar's potion thrower (arming, aiming, throwing) is written on its own;
// the battle menu only needs the two calls below. The thrower fills them in on
// the menu it serves, so the menu never depends on how potions fly.
struct PotionThrowerHooks {
  // Arms one potion of this effect (big: the wide burst earned by an ad).
  std::function<void(TypeEffect effect, bool isBig)> SetPrediction;
  // Cancels any aim in progress.
  std::function<void()> ResetPred;
};

// The avatar's potion thrower. A battle menu press arms a potion, which
// waits nearly invisible at the avatar; drags on the screen move the aiming
// marker over the ground (right is +x, up is +z), and lifting the finger
// throws it in a one-second arc to the aim point, where it bursts.
class CombatCharacter : public NVBehaviour {
 public:
  // How far ahead (world +z) a fresh aim starts.
  static constexpr float AIM_START = 2.0f;
  // The aim's original rate: world units per pixel of drag per second of
  // frame time, tuned on the 1248 x 2688 reference screen at 60 frames a second.
  static constexpr float AIM_SPEED = 0.13f;
  // The same rate as a distance: world units per reference pixel of finger
  // travel. Drags are measured in reference pixels, so the aim follows the
  // finger the same way at any frame rate and pixel density.
  static constexpr float AIM_PER_REF_PIXEL = AIM_SPEED / 60.0f;
  // The marker floats this high above the aim point.
  static constexpr float MARKER_HEIGHT = 0.5f;
  // The line stops this short of the aim point (towards world -z).
  static constexpr float LINE_SHORT = 0.6f;
  // The arc's top, above the midpoint.
  static constexpr float ARC_HEIGHT = 2.0f;
  static constexpr float ARMED_SCALE = 0.01f;
  static constexpr float THROWN_SCALE = 0.5f;

  // Set in the scene: what is thrown (it carries a Potion) and the aiming
  // marker (it carries a PotionPrediction).
  PrefabRef _potion;
  Ref<GameObject> _predictionView;
  // The potion armed last.
  Ref<GameObject> currentPotion;

  bool isReadyToLaunch() const { return _isReadyToLaunch; }
  Vector3 posPrediction() const { return _posPrediction; }
  LineRenderer* line() const { return _line.get(); }

  // On creation: takes the avatar's line renderer, listens to the in-game
  // joystick's gestures and plugs itself into the battle menu.
  void Awake() override;
  // When first active: the battle menu may have been built after this woke.
  void Start() override;
  void OnDestroy() override;

  // Arms a potion of this effect (big: the wide burst) 2 units ahead.
  void SetPrediction(TypeEffect effect, bool isBig);
  // Moves the aim by addPos (world units) and redraws the marker and the line
  // from startPos.
  void Prediction(Vector3 startPos, Vector3 addPos);
  // Throws the armed potion.
  void EndPrediction();
  // Cancels the aim. A potion already thrown still lands; an armed one that
  // was never thrown is removed.
  void ResetPred();

 protected:
  // The flight: a quadratic arc from the avatar (wherever it is now), over
  // the raised midpoint, to the aim point, in one second of game time.
  Task PotionLaunch(Ref<GameObject> potion);

  bool _isReadyToLaunch = false;
  Vector3 _posPrediction;
  Ref<LineRenderer> _line;

 private:
  void OnGesture(GestureRecognizer& gesture, GestureRecognizerState state);
  void ConnectMenu();
  // The armed potion not thrown yet: a cancel removes it.
  Ref<GameObject> _armed;
  Ref<UiJoystick> _joystick;
  ListenerId _gestureListener = 0;
};

}  // namespace cf
