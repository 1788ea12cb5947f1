#include "engine/render/billboard.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_module.h"

namespace cf {

void Billboard::OnEnable() { gameObject()->world().Module<RenderModule>().Add(this); }
void Billboard::OnDisable() {
  if (auto* m = gameObject()->world().FindModule<RenderModule>()) m->Remove(this);
}

void Billboard::Face(Vector3 camPos, Quaternion camRot) {
  Transform* t = transform();
  Vector3 fwd = mode == Mode::AlignWithView ? camRot * Vector3::forward() : t->position() - camPos;
  Vector3 up = camRot * Vector3::up();
  if (lockUpAxis) {
    fwd.y = 0;
    up = Vector3::up();
  }
  if (fwd.sqrMagnitude() < 1e-10f) return;
  t->SetRotation(Quaternion::LookRotation(fwd, up));
}

}  // namespace cf
