/*
 * Combines the effect of nested canvas groups on an object by walking from it towards the root:
 * alphas multiply, while the interaction and raycast flags must all be true. The static functions
 * walk the hierarchy at each call. The chain class remembers the enabled groups it found for one
 * object and reads their fields again at each question.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace cf {

namespace {
// Calls fn(group) for each enabled group from go upwards; stops after a group
// that ignores its parents.
template <typename Fn>
void WalkGroups(const GameObject* go, Fn&& fn) {
  for (const GameObject* g = go; g; g = g->transform()->parent() ? g->transform()->parent()->gameObject() : nullptr) {
    bool stop = false;
    g->ForEachComponent<CanvasGroup>([&](CanvasGroup* cg) {
      if (!cg->enabled()) return;
      fn(*cg);
      // Only noted here, so the other groups on the same object still count before the walk ends.
      if (cg->ignoreParentGroups) stop = true;
    });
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

void CanvasGroupChain::Find(const GameObject* go) {
  const std::uint64_t version = go->world().structureVersion();
  if (known_ && go == for_ && version == version_) return;
  entries_.clear();
  int level = 0;
  for (const GameObject* g = go; g; g = g->transform()->parent() ? g->transform()->parent()->gameObject() : nullptr) {
    g->ForEachComponent<CanvasGroup>([&](const CanvasGroup* cg) {
      // Groups above one that ignores its parents are stored too, since that flag can change
      // without a new structure version.
      if (cg->enabled()) entries_.push_back({cg, level});
    });
    ++level;
  }
  for_ = go;
  version_ = version;
  known_ = true;
}

template <typename Fn>
void CanvasGroupChain::Each(const GameObject* go, Fn&& fn) {
  Find(go);
  // Groups on one object all count; one that ignores its parents ends the walk after its object.
  int stopAfter = -1;
  for (const Entry& e : entries_) {
    if (stopAfter >= 0 && e.level > stopAfter) return;
    fn(*e.group);
    // With levels 0, 1, 1, 2 and the flag on the first level 1 entry, the second level 1 group
    // still counts and level 2 does not.
    if (e.group->ignoreParentGroups && stopAfter < 0) stopAfter = e.level;
  }
}

bool CanvasGroupChain::AllowsInteraction(const GameObject* go) {
  bool ok = true;
  Each(go, [&](const CanvasGroup& cg) { ok = ok && cg.interactable; });
  return ok;
}

float CanvasGroupChain::InheritedAlpha(const GameObject* go) {
  float a = 1.0f;
  Each(go, [&](const CanvasGroup& cg) { a *= cg.alpha; });
  return a;
}

}  // namespace cf
