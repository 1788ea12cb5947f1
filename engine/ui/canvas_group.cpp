#include "engine/ui/canvas_group.h"

#include "engine/core/game_object.h"

namespace cf {

namespace {
// Calls fn(group) for each enabled group from go upwards; stops after a group
// that ignores its parents.
template <typename Fn>
void WalkGroups(const GameObject* go, Fn&& fn) {
  for (const GameObject* g = go; g; g = g->transform()->parent() ? g->transform()->parent()->gameObject() : nullptr) {
    bool stop = false;
    for (auto* cg : g->GetComponents<CanvasGroup>()) {
      if (!cg->enabled()) continue;
      fn(*cg);
      if (cg->ignoreParentGroups) stop = true;
    }
    if (stop) return;
  }
}
}  // namespace

float CanvasGroup::InheritedAlpha(const GameObject* go) {
  float a = 1.0f;
  WalkGroups(go, [&](const CanvasGroup& cg) { a *= cg.alpha; });
  return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
  bool ok = true;
  WalkGroups(go, [&](const CanvasGroup& cg) { ok = ok && cg.interactable; });
  return ok;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* go) {
  bool ok = true;
  WalkGroups(go, [&](const CanvasGroup& cg) { ok = ok && cg.blocksRaycasts; });
  return ok;
}

}  // namespace cf
