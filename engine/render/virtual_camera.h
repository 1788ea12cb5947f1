#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace cf {

class Transform;

// A camera pose the CameraBrain on the main camera can take. The enabled one
// with the highest priority drives the main camera; among equal priorities the
// one enabled last wins. Enabling or disabling one (or its object) blends the
// view to the new winner.
class VirtualCamera : public Component {
 public:
  // How the position is found.
  enum class Body {
    Transform,    // this object's own position
    WorldOffset,  // follow's position + followOffset in world axes
    TargetOffset  // follow's position + followOffset turned by follow's yaw
  };
  // How the rotation is found.
  enum class Aim {
    Transform,  // this object's own rotation
    LookAt      // towards lookAt's position + lookAtOffset (or follow's, when lookAt is empty)
  };

  int priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;
  Body body = Body::WorldOffset;
  Aim aim = Aim::LookAt;
  Vector3 followOffset{0, 9, -7};
  Vector3 lookAtOffset{0, 1, 0};
  // Seconds to catch up with a moving target (0: rigid).
  float positionDamping = 0.0f;
  float fieldOfView = 60.0f;
  // Blend time when this camera takes over (negative: the brain's default).
  float blendInTime = -1.0f;
  // When set, the position stays inside [confineMin, confineMax] on world x
  // and z (a map's bounds): the camera stops at the edge and turns to its target.
  bool confine = false;
  Vector2 confineMin, confineMax;

  // A portrait follow rig: behind (-z) and above the target, looking slightly
  // above its feet; screen up stays world forward.
  void SetPortraitFollow(Transform* target, float distance = 7.0f, float height = 9.0f, float lookHeight = 1.0f);

  // The pose computed for this frame (also written to this object's transform).
  Vector3 statePosition() const { return pos_; }
  Quaternion stateRotation() const { return rot_; }
  // Whether a brain shows this camera now (alone or blending in).
  bool isLive() const { return live_; }

  // Computes this frame's pose; dt is used for damping.
  void UpdateState(float dt);
  // Forgets damping history: the next update snaps to the target.
  void ResetDamping() { hasPrev_ = false; }

  void OnEnable() override;
  void OnDisable() override;
  std::uint64_t activationStamp() const { return stamp_; }

 private:
  friend class CameraBrain;
  Vector3 pos_;
  Quaternion rot_;
  bool hasPrev_ = false;
  bool live_ = false;
  std::uint64_t stamp_ = 0;
};

enum class CameraBlendStyle { Cut, Linear, EaseInOut };

// On the main camera: each frame, just before drawing, moves the camera to the
// live virtual camera, blending between them when the winner changes.
class CameraBrain : public Component {
 public:
  CameraBlendStyle defaultBlendStyle = CameraBlendStyle::EaseInOut;
  float defaultBlendTime = 1.0f;
  // Blend in real time instead of game time.
  bool ignoreTimeScale = false;

  VirtualCamera* ActiveVirtualCamera() const { return active_.get(); }
  bool IsBlending() const { return blending_; }
  // 0..1 progress of the running blend (1 when none), before easing.
  float blendProgress() const;

  // Picks the winner and poses the camera (called by the render module each frame).
  void ManualUpdate(float dt);
  static float Ease(CameraBlendStyle style, float t);

  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<VirtualCamera> active_;
  bool blending_ = false;
  bool first_ = true;
  float blendTime_ = 0, blendElapsed_ = 0;
  Vector3 fromPos_;
  Quaternion fromRot_;
  float fromFov_ = 60;
};

}  // namespace cf
