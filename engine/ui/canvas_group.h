#pragma once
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

}  // namespace cf
