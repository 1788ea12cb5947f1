#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace cf {

class Animator;

// Advances every enabled animator of a world once per frame, in creation
// order, at the start of the LateUpdate phase (after Update, frame tasks and
// tweens; before components' LateUpdate). Animators join in OnEnable and leave
// in OnDisable.
class AnimatorSystem : public WorldModule {
 public:
  explicit AnimatorSystem(World& world);
  ~AnimatorSystem() override;

  void Add(Animator* a);
  void Remove(Animator* a);
  std::size_t animatorCount() const { return animators_.size(); }
  // One frame: called by the world's hook.
  void Step();

 private:
  World& world_;
  World::HookId hook_ = 0;
  std::vector<Animator*> animators_;  // by creation index
  std::vector<Ref<Animator>> scratch_;
};

}  // namespace cf
