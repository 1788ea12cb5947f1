/*
 * Builds tweens that read an element's current value through one callback and write each step
 * through another.
 */
#include "game/framework/ui_tweens.h"

#include "engine/tween/tweens.h"
#include "engine/ui/image.h"

namespace cf {

Tween DOFade(Graphic* graphic, float alpha, float duration) {
  return Tweens::To(
      graphic, [graphic] { return graphic->color.a; },
      [graphic](float a) {
        // The colour is read again each step, so a tint changed mid-fade is kept.
        Color c = graphic->color;
        c.a = a;
        graphic->color = c;
      },
      alpha, duration);
}

Tween DOFillAmount(Image* image, float end, float duration) {
  return Tweens::To(
      image, [image] { return image->fillAmount(); }, [image](float v) { image->SetFillAmount(v); }, end, duration);
}

}  // namespace cf
