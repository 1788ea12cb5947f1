#pragma once
#include "engine/core/prefab.h"
#include "game/framework/nv_behaviour.h"
#include "game/monsters/base_monster.h"

namespace cf {

class Monster;
class MeshRenderer;

// What makes a fight readable, on every monster: a ring on the ground under
// each fighter tinted by its side, a short white flash and a floating number
// at every hit, and the status widget moved off the fight's line of sight
// (a team monster's bar below it, towards the camera, so it never covers the
// enemy in front; the enemy's stays over its head).
class FighterMarks : public NVBehaviour {
 public:
  // Set in the template: the ring (child of the monster), the holder of the
  // status widget, and the floating number (a TextXpEffect template).
  Ref<MeshRenderer> ring;
  Ref<Transform> widgetHolder;
  PrefabRef damageNumber;
  Color allyColor{0.24f, 0.48f, 1.0f, 0.9f};
  Color enemyColor{1.0f, 0.29f, 0.24f, 0.9f};
  static constexpr float FLASH_TIME = 0.08f;
  static constexpr Color FLASH_LIGHT{0.55f, 0.55f, 0.55f, 1};
  // Where a team monster's widget goes during a fight (monster space: low,
  // and in front of it towards the camera behind the team).
  static constexpr Vector3 ALLY_WIDGET_IN_FIGHT{0, 0.35f, -1.1f};

  void Awake() override;
  void OnDestroy() override;

  bool inFight() const { return _inFight; }
  // Whether a hit's light is on the body now.
  bool flashing() const { return _flashOn; }

 private:
  void OnState(BaseMonster::MonsterState state);
  void OnDamaged();
  void Flash();

  Ref<Monster> _monster;
  ListenerId _stateListener = 0, _damageListener = 0;
  Vector3 _widgetRest;
  float _lastPv = 0;
  bool _inFight = false;
  int _flash = 0;
  bool _flashOn = false;
};

}  // namespace cf
