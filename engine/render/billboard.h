#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cf {

// Turns its object to face the main camera every frame, just before drawing
// (after LateUpdate and the camera brain).
class Billboard : public Component {
 public:
  enum class Mode {
    AlignWithView,  // forward = camera forward: flat things read like a screen overlay
    FaceCamera,     // forward points from the camera to the object
  };
  Mode mode = Mode::AlignWithView;
  // Only turn about the world's up axis (things standing on the ground).
  bool lockUpAxis = false;

  void OnEnable() override;
  void OnDisable() override;
  // Applies the rotation for a camera at this pose.
  void Face(Vector3 cameraPosition, Quaternion cameraRotation);

 private:
  // The last pose faced and the transform's stamp right after: while neither
  // moves, facing again would set the very same rotation.
  bool faced_ = false;
  Mode facedMode_ = Mode::AlignWithView;
  bool facedLock_ = false;
  Vector3 facedPosition_;
  Quaternion facedRotation_;
  Quaternion facedTurn_;  // the world rotation set for it
  std::uint32_t facedStamp_ = 0;
  std::uint64_t facedHierarchy_ = 0;  // a move in the tree can give the same stamp sum
};

}  // namespace cf
