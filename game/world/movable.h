#pragma once
#include <memory>

#include "game/framework/nv_behaviour.h"

namespace cf {

class PanGestureRecognizer;

// A receiver of the pan dispatcher. Every receiver does nothing here;
// components that want a pan override the ones they need (bring the others
// in with `using Movable::GesturePanDelta;` and the like). Deltas and
// distances are in reference pixels (screen pixels over ScreenScaleH).
class Movable : public NVBehaviour {
 public:
  using Pan = std::shared_ptr<PanGestureRecognizer>;

  virtual void GesturePanDelta(float /*x*/, float /*y*/) {}
  virtual void GesturePanDelta(float /*x*/, float /*y*/, const Pan& /*pan*/) {}
  virtual void GesturePanDeltaX(float /*x*/) {}
  virtual void GesturePanDeltaX(float /*x*/, const Pan& /*pan*/) {}
  virtual void GesturePanDeltaY(float /*y*/) {}
  virtual void GesturePanDeltaY(float /*y*/, const Pan& /*pan*/) {}
  virtual void GesturePanDown() {}
  virtual void GesturePanDown(const Pan& /*pan*/) {}
  virtual void GesturePanUp() {}
  virtual void GesturePanUp(const Pan& /*pan*/) {}
  virtual void GesturePanDistance(float /*distanceX*/, float /*distanceY*/) {}
};

}  // namespace cf
