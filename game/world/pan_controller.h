#pragma once
#include <memory>
#include <vector>

#include "game/framework/nv_behaviour.h"
#include "game/world/movable.h"

namespace cf {

class GestureRecognizer;
class PanGestureRecognizer;

// Hands one pan gesture to every Movable under the Game object.
class PanController : public NVBehaviour {
 public:
  // On creation: replaces any earlier gesture of its own with a new pan that
  // begins as soon as a finger is down.
  void Awake() override;
  // When first active: collects the active Movables under the Game object.
  void Start() override;
  // Unregisters the gesture, then the base step.
  void OnDestroy() override;

  const std::vector<Ref<Movable>>& movables() const { return _movables; }
  const std::shared_ptr<PanGestureRecognizer>& pan() const { return _pan; }

 private:
  void OnPan(GestureRecognizer& gesture);
  std::vector<Ref<Movable>> _movables;
  std::shared_ptr<PanGestureRecognizer> _pan;
};

}  // namespace cf
