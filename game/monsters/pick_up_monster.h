#pragma once
#include "engine/core/world_slot.h"
#include "game/base/world_hook.h"
#include "game/framework/nv_behaviour.h"

namespace cf {

class Button;
class Image;
class TrailRenderer;

// Shows where a captured monster went when the team is full: its icon appears
// in front of the avatar, hovers, then flies on a curve with a streak into the
// in-game screen's inventory button, which pulses once.
class PickUpMonster : public NVBehaviour {
 public:
  // The in-game inventory button the icon flies into, set where the in-game screen is built.
  static inline WorldHandle<PickUpMonster, Button> inventoryButton;
  static constexpr float HOLD_TIME = 1.1f;
  // Depth in front of the camera of the flight's end, under the button.
  static constexpr float END_DEPTH = 20.0f;
  static constexpr float CURVE_HEIGHT = 6.0f;

  // The current world's pick-up animation.
  static PickUpMonster* Instance() { return instance.get(); }

  Ref<TrailRenderer> _trail;
  Ref<Image> _iconMonster;

  // On creation: the streak is off; registers the instance.
  void Awake() override;
  void OnDestroy() override;

  void LaunchPickUp(Vector3 startPos, int idMonster);
  // The flight's end: under the inventory button, END_DEPTH in front of the camera.
  Vector3 GetPosUIInventory() const;
  // Flights started and not yet landed.
  int flying() const { return _flying; }
  // Flights that reached the button.
  int landed() const { return _landed; }

 private:
  Task PickUp(Vector3 s);
  int _flying = 0;
  int _landed = 0;
  static inline WorldSlot<PickUpMonster> instance;
};

}  // namespace cf
