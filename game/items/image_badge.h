#pragma once
#include "game/framework/nv_behaviour.h"

namespace cf {

class Image;

// One badge slot of the badge menu: its picture shows while the badge is held.
class ImageBadge : public NVBehaviour {
 public:
  Ref<Image> iBadge;

  void Show(bool show);
  void Obtain();
  bool shown() const;
};

}  // namespace cf
