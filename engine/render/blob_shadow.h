#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cf {

// A soft dark disc on the ground under this object (cheap shadow for phones).
// Drawn while enabled and active; the disc follows the object's x/z and lies
// at the ground height (RenderSettings::groundHeight) or the object's height.
class BlobShadow : public Component {
 public:
  float radius = 0.5f;
  // Multiplies the alpha of RenderSettings::shadowColor.
  float opacity = 1.0f;
  Vector3 offset;
  // The disc shrinks and fades as the object rises above the ground, gone at this height.
  float fadeHeight = 4.0f;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace cf
