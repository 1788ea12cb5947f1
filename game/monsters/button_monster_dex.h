#pragma once
#include <functional>

#include "game/framework/nv_behaviour.h"

namespace cf {

class Button;
class Image;

// One species in the register's grid (and in the detail view's evolution step).
class ButtonMonsterDex : public NVBehaviour {
 public:
  // The ring around the icon; its second child is the mark of an undiscovered species.
  Ref<Image> iCircle;
  Ref<Image> iIconMonster;
  int id = 0;
  Ref<Button> button;
  Ref<Image> _image;

  // On creation: the button and the image on the same object.
  void Awake() override;
  void InitImage(int id);
  // Adds a click action: the preview and the detail view take this species, then a runs.
  void SetButton(std::function<void()> a);
  void Discover(bool discover);
};

}  // namespace cf
