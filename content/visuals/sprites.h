#pragma once
// Pictures the screens are drawn with, painted from a few numbers (no image
// files): rounded panels for nine-slicing, a gear, discs, a sky gradient.
// White shapes on clear, so an Image's colour tints them.
#include <memory>

#include "engine/core/math.h"
#include "engine/resources/sprite.h"

namespace cf::content::visuals {

// A clear w x h picture, for painting into.
std::shared_ptr<Sprite> BlankSprite(int w, int h);

// A rounded rectangle with its corners as the nine-slice border, so a Sliced
// image of any size keeps round corners of `radius` canvas units. Shaded ones
// darken slightly towards the bottom, which reads as a raised button.
std::shared_ptr<Sprite> RoundedPanel(int radius = 48, bool shaded = false);
// A soft dark blur of a rounded rectangle, drawn under buttons and panels.
std::shared_ptr<Sprite> SoftShadow(int radius = 48);
// A cog wheel: `teeth` teeth around a ring with a hole.
std::shared_ptr<Sprite> Gear(int size = 128, int teeth = 8);
// A five-pointed star, filled or as an outline of the given width.
std::shared_ptr<Sprite> Star(int size = 128, float outlineWidth = 0);
// A filled disc, or a ring of the given width.
std::shared_ptr<Sprite> Disc(int size = 128, float ringWidth = 0);
// A vertical gradient from bottom to top (for backdrops; stretched).
std::shared_ptr<Sprite> Gradient(Color bottom, Color top, int height = 128);

}  // namespace cf::content::visuals
