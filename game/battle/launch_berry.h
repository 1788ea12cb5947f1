#pragma once
#include "engine/core/world_slot.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class Image;
class TrailRenderer;

// The berry thrown from the capture panel's berry button at the wild monster:
// it flies from under the button to just above the monster with a trail, and
// where it lands the capture window opens to the whole bar and a burst shows.
class LaunchBerry : public NVBehaviour {
 public:
  static constexpr float FLIGHT_TIME = 0.8f;
  // Depth in front of the camera at which the throw starts.
  static constexpr float START_DEPTH = 5.0f;

  // The current world's berry thrower.
  static LaunchBerry* Instance() { return instance.get(); }

  PrefabRef prefPart;
  Ref<TrailRenderer> _trail;
  Ref<Image> _iconBerry;

  // On creation: the trail is off between throws; registers the instance.
  void Awake() override;
  void OnDestroy() override;

  void LaunchB(Vector3 endPosition);
  // Under the berry button, START_DEPTH in front of the camera.
  Vector3 GetPosUIButtonBerry() const;
  bool isFlying() const { return _flying; }

 private:
  bool _flying = false;
  static inline WorldSlot<LaunchBerry> instance;
};

}  // namespace cf
