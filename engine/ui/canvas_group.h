#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"

namespace cf {

class GameObject;

// Fades, locks or lets pointer hits through a whole UI subtree.
// alpha multiplies every graphic below; interactable = false makes selectables
// below non-interactable (they still catch pointer hits); blocksRaycasts =
// false lets hits pass through the subtree to whatever is underneath.
// ignoreParentGroups stops the effect of groups further up.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Combined effect of the enabled groups on go and its ancestors.
  static float InheritedAlpha(const GameObject* go);
  static bool AllowsInteraction(const GameObject* go);
  static bool AllowsRaycasts(const GameObject* go);
};

// The enabled groups on one object and above it, found once and kept until the
// world's structure changes (a move, an activation, a group added, enabled,
// disabled or destroyed); their fields are read fresh at every question.
class CanvasGroupChain {
 public:
  bool AllowsInteraction(const GameObject* go);
  float InheritedAlpha(const GameObject* go);

 private:
  void Find(const GameObject* go);
  template <typename Fn>
  void Each(const GameObject* go, Fn&& fn);
  struct Entry {
    const CanvasGroup* group;
    int level;  // 0 on the object, 1 on its parent...
  };
  std::vector<Entry> entries_;
  const GameObject* for_ = nullptr;
  std::uint64_t version_ = 0;
  bool known_ = false;
};

}  // namespace cf
