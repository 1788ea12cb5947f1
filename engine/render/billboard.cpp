#include "engine/render/billboard.h"


#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_module.h"
#include "engine/render/still_pose.h"

namespace cf {

void Billboard::OnEnable() {
  faced_ = false;
  gameObject()->world().Module<RenderModule>().Add(this);
}
void Billboard::OnDisable() {
  if (auto* m = gameObject()->world().FindModule<RenderModule>()) m->Remove(this);
}

void Billboard::Face(Vector3 camPos, Quaternion camRot) {
  Transform* t = transform();
  // Compared bit for bit: a skipped turn must be exactly the one it stands for.
  const std::uint64_t hierarchy = gameObject()->world().hierarchyVersion();
  if (faced_ && facedMode_ == mode && facedLock_ == lockUpAxis && t->changeStamp() == facedStamp_ &&
      hierarchy == facedHierarchy_ && SameBits(facedPosition_, camPos) &&
      SameBits(facedRotation_, camRot))
    return;
  // Aligned with the view, the turn hangs on the camera's rotation alone: an
  // object that only moved takes the one it took last time.
  Quaternion turn = facedTurn_;
  if (!(faced_ && mode == Mode::AlignWithView && facedMode_ == mode && facedLock_ == lockUpAxis &&
        SameBits(facedRotation_, camRot))) {
    Vector3 fwd = mode == Mode::AlignWithView ? camRot * Vector3::forward() : t->position() - camPos;
    Vector3 up = camRot * Vector3::up();
    if (lockUpAxis) {
      fwd.y = 0;
      up = Vector3::up();
    }
    if (fwd.sqrMagnitude() < 1e-10f) {
      faced_ = false;
      return;
    }
    turn = Quaternion::LookRotation(fwd, up);
  }
  SetRotationUnlessThere(t, turn);
  facedTurn_ = turn;
  faced_ = true;
  facedMode_ = mode;
  facedLock_ = lockUpAxis;
  facedPosition_ = camPos;
  facedRotation_ = camRot;
  facedStamp_ = t->changeStamp();
  facedHierarchy_ = hierarchy;
}

}  // namespace cf
