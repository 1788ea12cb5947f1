#include "engine/anim/animator_system.h"

#include <algorithm>

#include "engine/anim/animator.h"

namespace cf {

AnimatorSystem::AnimatorSystem(World& world) : world_(world) {
  hook_ = world_.AddHook(
      FramePhase::LateUpdate, [this] { Step(); }, -1000);
}

// Animators are gone by now (the world frees objects before modules): touch none.
AnimatorSystem::~AnimatorSystem() { world_.RemoveHook(hook_); }

void AnimatorSystem::Add(Animator* a) {
  if (a->inSystem_) return;
  auto at = std::upper_bound(animators_.begin(), animators_.end(), a->creationIndex(),
                             [](std::uint64_t idx, const Animator* x) { return idx < x->creationIndex(); });
  animators_.insert(at, a);
  a->inSystem_ = true;
}

void AnimatorSystem::Remove(Animator* a) {
  if (!a->inSystem_) return;
  auto it = std::find(animators_.begin(), animators_.end(), a);
  if (it != animators_.end()) animators_.erase(it);
  a->inSystem_ = false;
}

void AnimatorSystem::Step() {
  if (animators_.empty()) return;
  // Event handlers may add, remove or destroy animators: walk a snapshot of handles.
  scratch_.assign(animators_.begin(), animators_.end());
  const TimeState& t = world_.time();
  for (auto& r : scratch_) {
    Animator* a = r.get();
    if (!a || !a->isActiveAndEnabled()) continue;
    float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime ? t.unscaledDeltaTime : t.deltaTime;
    world_.Guard("Animator", [&] { a->Advance(dt); });
  }
  scratch_.clear();
}

}  // namespace cf
