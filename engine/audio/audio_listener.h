#pragma once
#include "engine/core/component.h"

namespace cf {

// Where sounds are heard from, usually on the main camera. One listener is
// active: the first enabled one in creation order (a warning names the
// others). Without one, everything is silent.
//
// volume and pause are global to the current world: pause holds every voice
// except those of sources with ignoreListenerPause (sounds started while
// paused wait too).
class AudioListener : public Component {
 public:
  static float volume();
  static void SetVolume(float v);
  static bool pause();
  static void SetPause(bool paused);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace cf
