#include "game/world/camera_bounds.h"

#include "engine/render/virtual_camera.h"
#include "game/world/character.h"
#include "game/world/player.h"

namespace cf {

void CameraBounds::OnEnable() { Apply(true); }
void CameraBounds::OnDisable() { Apply(false); }

void CameraBounds::Apply(bool on) {
  // Only cameras that follow the avatar: arena and capture cameras frame
  // their fight where their zone put them.
  Character* avatar = PLAYER ? PLAYER->character.get() : nullptr;
  if (!avatar) return;
  for (VirtualCamera* v : gameObject()->world().FindObjectsOfType<VirtualCamera>(true)) {
    Transform* f = v->follow.get();
    if (!f || v->body == VirtualCamera::Body::Transform) continue;
    if (f != avatar->transform() && !f->IsChildOf(avatar->transform())) continue;
    v->confine = on;
    v->confineMin = min;
    v->confineMax = max;
  }
}

}  // namespace cf
