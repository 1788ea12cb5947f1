#pragma once
#include <memory>

#include "game/framework/nv_behaviour.h"

namespace cf {

class Material;
class Renderer;

// Tints a species model's materials ("_Color") for a while, then fades them
// back; the evolution screen's flashes. Only red, green and blue change: each
// material keeps its own alpha.
class ColorChanger : public NVBehaviour {
 public:
  // Every active renderer below this object (itself included).
  void ChangeColorRec(Color color, float transitionTime, float duration);
  // Every active renderer below t.
  void ChangeColorRecFrom(Transform* t, Color color, float transitionTime, float duration);
  // Every material of one renderer (its own copies, assigned back).
  void ChangeColors(Renderer* targetRenderer, Color color, float transitionTime, float duration);
  // transitionTime 0: at once. duration > 0: after holding that long (game
  // time), back to the colour it had in twice transitionTime.
  void ChangeColor(const std::shared_ptr<Material>& m, Color color, float transitionTime, float duration);
  // Every active renderer below t gets m as its own material.
  void SetMatRec(Transform* t, const std::shared_ptr<Material>& m);
};

}  // namespace cf
