/*
 * Runs the turntable and clears the spawn point of a 3D stage.
 */
#include "game/monsters/stage.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tweens.h"

namespace cf::stage {

void SpinPivot(GameObject* pivot) {
  if (!pivot) return;
  Transform* t = pivot->transform();
  t->SetLocalPosition(Vector3::zero());
  t->SetLocalRotation(Quaternion::identity());
  // Ends the spin of an earlier call, so that two never add up.
  DOKill(t);
  // Linear easing keeps a steady 72 degrees a second, with no slowing where one turn meets the
  // next.
  DORotate(t, Vector3(0, 360, 0), 5.0f, RotateMode::WorldAxisAdd)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Incremental);
}

void ClearSpawn(GameObject* spawn) {
  if (!spawn) return;
  std::vector<Transform*> children = spawn->transform()->children();
  for (Transform* c : children) Destroy(c->gameObject());
}

}  // namespace cf::stage
