/*
 * Flies a monster's icon along a curve, then scales the monster up and removes itself.
 * LaunchMonster prepares the trail and icon and starts GoMonster, which moves the object once a
 * frame. The object is destroyed at the end, so it serves a single launch.
 */
#include "game/battle/launcher_monster_trainer.h"

#include "engine/render/camera.h"
#include "engine/render/trail_renderer.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "game/battle/a_battle_zone.h"
#include "game/framework/resources_manager.h"
#include "game/monsters/monster.h"

namespace cf {

namespace {
constexpr float kPopTime = 0.5f;
constexpr float kShrinkTime = 0.3f;
}  // namespace

void LauncherMonsterTrainer::Awake() {
  NVBehaviour::Awake();
  if (_trail) _trail->SetEnabled(false);
}

void LauncherMonsterTrainer::LaunchMonster(Vector3 startPos, Vector3 endPos, int idMonster, Monster* m) {
  transform()->SetPosition(startPos + Vector3(0, 0, 1));
  if (_trail) {
    _trail->SetEnabled(true);
    _trail->Clear();
  }
  if (_iconMonster) {
    _iconMonster->gameObject()->SetActive(true);
    if (RESOURCESMANAGER) _iconMonster->sprite = RESOURCESMANAGER->GetMonsterIcon(idMonster);
  }
  StartCoroutine(GoMonster(startPos, endPos, Ref<Monster>(m)));
}

Task LauncherMonsterTrainer::GoMonster(Vector3 startPos, Vector3 endPos, Ref<Monster> m) {
  float t = 0;
  while (t < 1) {
    const float s = Mathf::Clamp01(t);
    Camera* camera = CAM && CAM->nvCamera ? CAM->nvCamera.get() : nullptr;
    const Vector3 up = camera ? camera->transform()->up() : Vector3::up();
    // Recomputed each frame to follow a turning camera. The curve rises only halfway to this
    // point: at s = 0.5 its weight is 0.5, so the lift is 3 of the 6 units.
    const Vector3 c = (startPos + endPos) * 0.5f + up * ARC_HEIGHT;
    // Quadratic curve from the trainer over the field to the marker.
    const float u = 1 - s;
    transform()->SetPosition(startPos * (u * u) + c * (2 * u * s) + endPos * (s * s));
    if (camera) transform()->LookAt(camera->transform()->position());
    // Adding elapsed seconds makes the flight last about one second at any frame rate.
    t += Time::deltaTime();
    co_await EndOfFrame{};
  }
  // The monster may have been destroyed during the flight, hence the check.
  if (m) DOScale(m->transform(), ABattleZone::SCALE_BATTLE, kPopTime);
  Ref<GameObject> self(gameObject());
  DOKill(transform());
  DOScale(transform(), Vector3::zero(), kShrinkTime).OnComplete([self] {
    if (self) Destroy(self.get());
  });
}

}  // namespace cf
