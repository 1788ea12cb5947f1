/*
 * Drives a real camera by choosing one virtual camera and taking over or blending towards its
 * pose. In UpdateState a virtual camera works out its position from the follow target, then its
 * rotation; ManualUpdate calls this for the chosen one and writes the result to the brain's own
 * transform and Camera. Both classes register with the render module when enabled. live_ marks the
 * chosen virtual camera and is cleared on a switch or when either side is disabled.
 */
#include "engine/render/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/render/still_pose.h"

namespace cf {

// ---- Virtual camera ---------------------------------------------------------------

void VirtualCamera::SetPortraitFollow(Transform* target, float distance, float height, float lookHeight) {
  follow = target;
  lookAt = target;
  body = Body::WorldOffset;
  aim = Aim::LookAt;
  // The offset is in world axes, so a turning target doesn't swing the camera: distance 5 and
  // height 2 put it at the target plus (0, 2, -5).
  followOffset = {0, height, -distance};
  lookAtOffset = {0, lookHeight, 0};
}

void VirtualCamera::UpdateState(float dt) {
  Transform* t = transform();
  Transform* f = follow.get();
  Vector3 desired = t->position();
  if (f && body == Body::WorldOffset) {
    desired = f->position() + followOffset;
  } else if (f && body == Body::TargetOffset) {
    Vector3 fwd = f->forward();
    // Keeps only the heading, so a target that tilts doesn't lift or drop the camera. One facing
    // straight up or down has no heading, and the offset stays unrotated.
    fwd.y = 0;
    Quaternion yaw = fwd.sqrMagnitude() > 1e-8f ? Quaternion::LookRotation(fwd) : Quaternion::identity();
    desired = f->position() + yaw * followOffset;
  }
  if (confine) {
    // The confine limits are ground-plane pairs whose y bounds world z. std::clamp needs low <=
    // high, so a maximum below its minimum is raised to the minimum.
    desired.x = std::clamp(desired.x, confineMin.x, std::max(confineMin.x, confineMax.x));
    desired.z = std::clamp(desired.z, confineMin.y, std::max(confineMin.y, confineMax.y));
  }
  // The first update after OnEnable skips this, so the camera starts at its goal and doesn't glide
  // in from an old position. With positionDamping and dt both 0.5, k is about 0.63.
  if (positionDamping > 0 && hasPrev_ && dt > 0) {
    // Frame-rate independent approach: the same fraction per second whatever the step.
    float k = 1.0f - std::exp(-dt / positionDamping);
    pos_ = Vector3::LerpUnclamped(pos_, desired, k);
  } else {
    pos_ = desired;
  }
  hasPrev_ = true;

  rot_ = t->rotation();
  Transform* target = lookAt ? lookAt.get() : f;
  if (aim == Aim::LookAt && target) {
    // Aims from the damped position, so the aim point stays centred while the camera lags behind.
    Vector3 dir = target->position() + lookAtOffset - pos_;
    if (dir.sqrMagnitude() > 1e-8f) rot_ = Quaternion::LookRotation(dir, Vector3::up());
  }
  t->SetPositionAndRotation(pos_, rot_);
}

void VirtualCamera::OnEnable() {
  auto& m = gameObject()->world().Module<RenderModule>();
  stamp_ = m.NextActivationStamp();
  hasPrev_ = false;
  m.Add(this);
}

void VirtualCamera::OnDisable() {
  live_ = false;
  if (auto* m = gameObject()->world().FindModule<RenderModule>()) m->Remove(this);
}

// ---- Brain ------------------------------------------------------------------------

float CameraBrain::Ease(CameraBlendStyle style, float t) {
  t = Mathf::Clamp01(t);
  switch (style) {
    case CameraBlendStyle::Cut: return 1.0f;
    case CameraBlendStyle::Linear: return t;
    // Starts and ends with zero slope: t = 0.25 gives 0.0625 * 2.5, about 0.16.
    case CameraBlendStyle::EaseInOut: return t * t * (3.0f - 2.0f * t);
  }
  return t;
}

float CameraBrain::blendProgress() const {
  if (!blending_ || blendTime_ <= 0) return 1.0f;
  return Mathf::Clamp01(blendElapsed_ / blendTime_);
}

void CameraBrain::ManualUpdate(float dt) {
  auto& m = gameObject()->world().Module<RenderModule>();
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : m.virtualCameras()) {
    if (!v->isActiveAndEnabled()) continue;
    // Highest priority wins; among equals, the one enabled last.
    if (!best || v->priority > best->priority ||
        (v->priority == best->priority && v->activationStamp() > best->activationStamp()))
      best = v;
  }
  Transform* t = transform();
  Camera* cam = GetComponent<Camera>();
  VirtualCamera* prev = active_.get();
  if (best != prev) {
    if (prev) prev->live_ = false;
    active_ = best;
    if (best) {
      // A negative blendInTime selects the brain's default, while zero is a real value and cuts.
      float time = best->blendInTime >= 0 ? best->blendInTime : defaultBlendTime;
      bool cut = first_ || defaultBlendStyle == CameraBlendStyle::Cut || time <= 0;
      // Blend from wherever the camera is now, so switching mid-blend stays smooth.
      fromPos_ = t->position();
      fromRot_ = t->rotation();
      fromFov_ = cam ? cam->fieldOfView : best->fieldOfView;
      blending_ = !cut;
      blendTime_ = time;
      blendElapsed_ = 0;
      best->ResetDamping();
    } else {
      blending_ = false;
    }
  }
  first_ = false;
  if (!best) return;
  best->live_ = true;
  // Runs during a blend too, so the blend ends where the virtual camera is by then, not where it
  // was at the switch.
  best->UpdateState(dt);
  Vector3 pos = best->statePosition();
  Quaternion rot = best->stateRotation();
  float fov = best->fieldOfView;
  if (blending_) {
    blendElapsed_ += std::max(dt, 0.0f);
    // blendTime_ is above zero whenever blending_ is set, since time <= 0 cuts. Ease clamps an
    // overshoot such as 0.52 of 0.5 to 1, so the last step lands on the virtual camera's pose.
    float k = Ease(defaultBlendStyle, blendElapsed_ / blendTime_);
    pos = Vector3::LerpUnclamped(fromPos_, pos, k);
    rot = Quaternion::Slerp(fromRot_, rot, k);
    fov = Mathf::LerpUnclamped(fromFov_, fov, k);
    if (blendElapsed_ >= blendTime_) blending_ = false;
  }
  // A camera that stands still keeps its stamp (and its matrices with it).
  SetPoseUnlessThere(t, pos, rot);
  if (cam) cam->fieldOfView = fov;
}

void CameraBrain::OnEnable() {
  // Makes the next update cut to its virtual camera instead of blending from an old pose.
  first_ = true;
  active_.reset();
  gameObject()->world().Module<RenderModule>().Add(this);
}

void CameraBrain::OnDisable() {
  if (VirtualCamera* v = active_.get()) v->live_ = false;
  if (auto* m = gameObject()->world().FindModule<RenderModule>()) m->Remove(this);
}

}  // namespace cf
