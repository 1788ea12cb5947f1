#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

class Image;
class Monster;
class TrailRenderer;

// The icon that carries a trainer's monster into the arena: it flies on a
// curve over the field facing the camera, and the monster pops up on landing.
class LauncherMonsterTrainer : public NVBehaviour {
 public:
  // Height of the flight's control point above the midpoint, along the camera's up.
  static constexpr float ARC_HEIGHT = 6.0f;

  Ref<TrailRenderer> _trail;
  Ref<Image> _iconMonster;

  // On creation: the trail stays off until a launch.
  void Awake() override;
  void LaunchMonster(Vector3 startPos, Vector3 endPos, int idMonster, Monster* m);

 private:
  Task GoMonster(Vector3 startPos, Vector3 endPos, Ref<Monster> m);
};

}  // namespace cf
