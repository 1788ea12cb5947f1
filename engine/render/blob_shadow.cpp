/*
 * Puts the shadow on its world's render module list while enabled, and takes it off only if that
 * module exists.
 */
#include "engine/render/blob_shadow.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_module.h"

namespace cf {

void BlobShadow::OnEnable() { gameObject()->world().Module<RenderModule>().Add(this); }
void BlobShadow::OnDisable() {
  if (auto* m = gameObject()->world().FindModule<RenderModule>()) m->Remove(this);
}

}  // namespace cf
