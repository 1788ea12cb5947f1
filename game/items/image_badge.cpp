/*
 * Switches the badge picture's object on or off; without a picture, Show does nothing and shown is
 * false.
 */
#include "game/items/image_badge.h"

#include "engine/ui/image.h"

namespace cf {

void ImageBadge::Show(bool show) {
  if (iBadge) iBadge->gameObject()->SetActive(show);
}

void ImageBadge::Obtain() {
  Debug::Log("BADGE OBTAINED");
  Show(true);
}

bool ImageBadge::shown() const { return iBadge && iBadge->gameObject()->activeInHierarchy(); }

}  // namespace cf
