/*
 * Keeps enabled lights listed in their world's render module, and reads the render settings from
 * the current world's module, by reference.
 */
#include "engine/render/light.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_module.h"

namespace cf {

void Light::OnEnable() { gameObject()->world().Module<RenderModule>().Add(this); }
void Light::OnDisable() {
  if (auto* m = gameObject()->world().FindModule<RenderModule>()) m->Remove(this);
}

RenderSettings& RenderSettings::Get() { return World::Current().Module<RenderModule>().settings; }

}  // namespace cf
