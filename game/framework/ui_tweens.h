#pragma once
// Tweens of UI elements, with the element as their target: they die with it
// and DOKill(element) stops them.
#include "engine/tween/tween.h"

namespace cf {

class Graphic;
class Image;

// Fades the element's colour alpha to alpha, keeping its other channels.
Tween DOFade(Graphic* graphic, float alpha, float duration);
// Fills an image (its fill amount) to end.
Tween DOFillAmount(Image* image, float end, float duration);

}  // namespace cf
