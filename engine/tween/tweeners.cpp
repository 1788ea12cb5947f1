/*
 * Gives rotation, jump, punch and shake tweens their start values and their motion. Startup reads
 * the transform once and works out the end or the offsets; Apply then computes each pose from
 * those stored values, not from the current transform, so errors do not build up from frame to
 * frame. Rotation and jump tweens use loopOffset to carry on past the end, while punches and
 * shakes ignore it and repeat around the same start.
 */
#include "engine/tween/tweeners.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"

namespace cf {

Quaternion TweenRotationPower(const Quaternion& a, const Quaternion& b, float s) {
  Quaternion c = b * Quaternion::Inverse(a);
  // q and -q are the same rotation, and the one with positive w turns the short way: 270 degrees
  // one way becomes 90 the other.
  if (c.w < 0) c = {-c.x, -c.y, -c.z, -c.w};
  float w = std::min(c.w, 1.0f);
  float sinHalf = std::sqrt(std::max(0.0f, 1.0f - w * w));
  // Also keeps the axis division below away from zero.
  if (sinHalf < 1e-6f) return a;  // a and b are the same rotation
  float degrees = 2.0f * std::acos(w) * Mathf::Rad2Deg;
  Vector3 axis{c.x / sinHalf, c.y / sinHalf, c.z / sinHalf};
  // With a at identity and b at 90 degrees about Y, s = 0.5 gives 45 degrees and s = 2 gives 180.
  return (Quaternion::AngleAxis(degrees * s, axis) * a).normalized();
}

Quaternion TweenValueOps<Quaternion>::At(Quaternion a, Quaternion b, float s) { return TweenRotationPower(a, b, s); }

// ---- Rotation ---------------------------------------------------------------

void RotateTween::Set(const Quaternion& q) {
  if (local)
    transform->SetLocalRotation(q);
  else
    transform->SetRotation(q);
}

void RotateTween::Startup() {
  start_ = local ? transform->localRotation() : transform->rotation();
  if (lookAt) {
    Vector3 d = lookPoint - transform->position();
    // A look point at the object's own position gives no direction, so the current rotation is
    // kept.
    Quaternion world = d.sqrMagnitude() < 1e-12f ? transform->rotation() : Quaternion::LookRotation(d, lookUp);
    if (constraint != AxisConstraint::None) {
      // Keep every Euler angle but the free one, so a character only turns about its vertical.
      int axis = constraint == AxisConstraint::X ? 0 : (constraint == AxisConstraint::Y ? 1 : 2);
      Vector3 keep = transform->rotation().eulerAngles();
      keep[axis] = world.eulerAngles()[axis];
      world = Quaternion::Euler(keep);
    }
    // start_ and Set work in the parent's frame for local tweens, so the world rotation is
    // converted: parent yaw 30 and world yaw 90 give local yaw 60.
    final_ = local && transform->parent() ? Quaternion::Inverse(transform->parent()->rotation()) * world : world;
    // change_ is not filled in on this path, so Apply must take the branch that uses only start_
    // and final_.
    mode = RotateMode::Fast;
    return;
  }
  if (endIsQuaternion) {
    final_ = relative ? (start_ * endRotation).normalized() : endRotation;
    mode = RotateMode::Fast;
    return;
  }
  switch (mode) {
    case RotateMode::Fast: final_ = Quaternion::Euler(relative ? start_.eulerAngles() + endEuler : endEuler); break;
    // The angles are kept as plain numbers so whole turns survive: from yaw 90 to 450, change_ is
    // 360, one full spin, though final_ looks the same as the start.
    case RotateMode::FastBeyond360:
      startEuler_ = start_.eulerAngles();
      change_ = relative ? endEuler : endEuler - startEuler_;
      final_ = Quaternion::Euler(relative ? startEuler_ + change_ : endEuler);
      break;
    case RotateMode::WorldAxisAdd:
      change_ = endEuler;
      // Multiplying on the left turns about the fixed outer axes; the next case multiplies on the
      // right, about the object's own axes.
      final_ = Quaternion::Euler(change_) * start_;
      break;
    case RotateMode::LocalAxisAdd:
      change_ = endEuler;
      final_ = start_ * Quaternion::Euler(change_);
      break;
  }
}

void RotateTween::Apply(int loopOffset, float eased) {
  // The stored ends are written as they are, free of rounding. Later incremental loops skip this:
  // loop 2 at 0.5 gives s = 2.5.
  if (loopOffset == 0 && eased == 1.0f) return Set(final_);
  if (loopOffset == 0 && eased == 0.0f) return Set(start_);
  float s = static_cast<float>(loopOffset) + eased;
  switch (mode) {
    case RotateMode::Fast: return Set(TweenRotationPower(start_, final_, s));
    case RotateMode::FastBeyond360: return Set(Quaternion::Euler(startEuler_ + change_ * s));
    case RotateMode::WorldAxisAdd: return Set(Quaternion::Euler(change_ * s) * start_);
    case RotateMode::LocalAxisAdd: return Set(start_ * Quaternion::Euler(change_ * s));
  }
}

// ---- Jump -------------------------------------------------------------------

void JumpTween::Startup() {
  start_ = local ? transform->localPosition() : transform->position();
  final_ = relative ? start_ + endValue : endValue;
}

void JumpTween::Apply(int loopOffset, float eased) {
  Vector3 p;
  if (loopOffset == 0 && eased == 1.0f) {
    p = final_;
  } else if (loopOffset == 0 && eased == 0.0f) {
    p = start_;
  } else {
    p = TweenValueOps<Vector3>::At(start_, final_, static_cast<float>(loopOffset) + eased);
    // Each hop is a parabola: up with OutQuad, down with InQuad, peaking at jumpPower.
    int jumps = std::max(1, numJumps);
    // With 2 jumps, eased 0.25 gives u = 0.5 and f = 0.5, the top of the first hop. The clamp
    // stops an overshooting ease from adding a hop, though the straight path still overshoots.
    float u = std::clamp(eased, 0.0f, 1.0f) * static_cast<float>(jumps);
    float f = u - std::floor(u);
    if (u >= static_cast<float>(jumps)) f = 0;
    p.y += jumpPower * 4.0f * f * (1.0f - f);
  }
  if (local)
    transform->SetLocalPosition(p);
  else
    transform->SetPosition(p);
}

// ---- Punch and shake ---------------------------------------------------------

namespace {

// Fills v or q, whichever the channel uses, and leaves the other untouched.
void ReadChannel(Transform* t, TransformChannel c, Vector3& v, Quaternion& q) {
  switch (c) {
    case TransformChannel::Position: v = t->localPosition(); break;
    case TransformChannel::Scale: v = t->localScale(); break;
    case TransformChannel::Rotation: q = t->localRotation(); break;
  }
}

void WriteChannel(Transform* t, TransformChannel c, Vector3 start, const Quaternion& startQ, Vector3 offset) {
  switch (c) {
    case TransformChannel::Position: t->SetLocalPosition(start + offset); break;
    case TransformChannel::Scale: t->SetLocalScale(start + offset); break;
    case TransformChannel::Rotation:
      // The offset turns about the object's own axes. A zero offset writes startQ itself, so the
      // tween comes to rest without rounding.
      t->SetLocalRotation(offset == Vector3::zero() ? startQ : startQ * Quaternion::Euler(offset));
      break;
  }
}

// Makes vibrato a rate per second: 10 over 0.5 s gives 5 segments. Very short tweens get the least
// count.
int Segments(int vibrato, float duration, int least) {
  return std::max(least, static_cast<int>(static_cast<float>(vibrato) * duration));
}

// splitmix64: a private stream per shake.
struct SplitMix {
  std::uint64_t s;
  std::uint64_t Next() {
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // The top 24 bits fit a float exactly, so the result lies in [-1, 1): 0 gives -1 and half the
  // range gives 0.
  float Signed() { return static_cast<float>(Next() >> 40) / static_cast<float>(1u << 24) * 2.0f - 1.0f; }
  // Draws points in a cube and keeps those inside the unit ball, so no direction is favoured.
  // Points very near the centre are redrawn because they normalize badly. The braces fix the order
  // of the three draws.
  Vector3 Direction() {
    for (;;) {
      Vector3 v{Signed(), Signed(), Signed()};
      float m = v.sqrMagnitude();
      if (m > 1e-4f && m <= 1.0f) return v / std::sqrt(m);
    }
  }
};

}  // namespace

// Each segment is half a sine wave, weaker than the last, and odd ones swing to the other side
// scaled by elasticity. For e = 0.3, 5 segments and elasticity 0.5: u = 1.5, decay 0.8, side -0.5,
// result -0.4.
float PunchTween::SwingAt(float e, int segments, float elasticity) {
  if (segments < 1) segments = 1;
  float u = e * static_cast<float>(segments);
  if (!(u > 0.0f) || u >= static_cast<float>(segments)) return 0.0f;
  int i = static_cast<int>(std::floor(u));
  float f = u - static_cast<float>(i);
  float decay = 1.0f - static_cast<float>(i) / static_cast<float>(segments);
  float side = (i & 1) ? -elasticity : 1.0f;
  return decay * side * std::sin(Mathf::PI * f);
}

void PunchTween::Startup() { ReadChannel(transform, channel, startV_, startQ_); }

void PunchTween::Apply(int, float eased) {
  float k = SwingAt(eased, Segments(vibrato, duration, 1), elasticity);
  WriteChannel(transform, channel, startV_, startQ_, punch * k);
}

void ShakeTween::Startup() {
  ReadChannel(transform, channel, startV_, startQ_);
  // At least 2 segments, so there is always an inner point that moves. The first and last points
  // stay zero, which starts and ends the shake on the start value.
  int n = Segments(vibrato, duration, 2);
  points_.assign(static_cast<std::size_t>(n) + 1, Vector3::zero());
  SplitMix rng{seed};
  Vector3 dir = rng.Direction();
  for (int i = 1; i < n; ++i) {
    // With 5 segments the inner points fade to 0.8, 0.6, 0.4 and 0.2 of the strength.
    float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(n) : 1.0f;
    points_[static_cast<std::size_t>(i)] = Vector3::Scale(dir, strength) * fade;
    // The next offset heads back across the start, wandering by up to `randomness` degrees.
    float angle = rng.Signed() * randomness;
    dir = (Quaternion::AngleAxis(angle, rng.Direction()) * -dir).normalized();
  }
}

void ShakeTween::Apply(int, float eased) {
  if (points_.empty()) return;
  Vector3 offset;
  std::size_t n = points_.size() - 1;
  float u = std::clamp(eased, 0.0f, 1.0f) * static_cast<float>(n);
  std::size_t i = static_cast<std::size_t>(u);
  // With 5 segments, eased 0.5 gives u = 2.5, halfway between points 2 and 3. At eased 1, i equals
  // n and points_[i + 1] would lie past the end, so the read is skipped.
  if (i < n) offset = TweenValueOps<Vector3>::At(points_[i], points_[i + 1], u - static_cast<float>(i));
  WriteChannel(transform, channel, startV_, startQ_, offset);
}

}  // namespace cf
