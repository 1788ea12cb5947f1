#pragma once
// The kinds of tween behind the functions of tweens.h. Each reads its start
// value when it first plays (after its delay) and sets the end value exactly
// when it completes.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/tween/tween_core.h"

namespace cf {

class Transform;

// Value arithmetic for typed tweens: s = finished loops + eased progress.
template <typename T>
struct TweenValueOps;

template <>
struct TweenValueOps<float> {
  static float Add(float a, float b) { return a + b; }
  static float At(float a, float b, float s) { return a + (b - a) * s; }
};
template <>
struct TweenValueOps<Vector2> {
  static Vector2 Add(Vector2 a, Vector2 b) { return a + b; }
  static Vector2 At(Vector2 a, Vector2 b, float s) { return {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s}; }
};
template <>
struct TweenValueOps<Vector3> {
  static Vector3 Add(Vector3 a, Vector3 b) { return a + b; }
  static Vector3 At(Vector3 a, Vector3 b, float s) {
    return {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s};
  }
};
template <>
struct TweenValueOps<Color> {
  static Color Add(Color a, Color b) { return a + b; }
  static Color At(Color a, Color b, float s) {
    return {a.r + (b.r - a.r) * s, a.g + (b.g - a.g) * s, a.b + (b.b - a.b) * s, a.a + (b.a - a.a) * s};
  }
};
template <>
struct TweenValueOps<Quaternion> {
  // A relative end rotation turns on from the start, in the start's own frame.
  static Quaternion Add(Quaternion a, Quaternion b) { return (a * b).normalized(); }
  // s turns of the shortest rotation from a to b (s > 1 keeps turning).
  static Quaternion At(Quaternion a, Quaternion b, float s);
};

// Rotation from a to b, the shortest way, scaled by s (s may exceed 1).
Quaternion TweenRotationPower(const Quaternion& a, const Quaternion& b, float s);

// A value read through a getter and written through a setter.
template <typename T>
class ValueTween : public TweenCore {
 public:
  std::function<T()> getter;
  std::function<void(T)> setter;
  T endValue{};

  const T& startValue() const { return start_; }
  const T& finalValue() const { return final_; }

  bool MakeFrom(bool isRelative) override {
    if (started_ || !getter || !setter) return false;
    T current = getter();
    start_ = isRelative ? TweenValueOps<T>::Add(current, endValue) : endValue;
    final_ = current;
    fromSet_ = true;
    setter(start_);
    return true;
  }
  void Release() override {
    TweenCore::Release();
    getter = nullptr;
    setter = nullptr;
  }

 protected:
  void Startup() override {
    if (fromSet_) return;
    start_ = getter ? getter() : T{};
    final_ = relative ? TweenValueOps<T>::Add(start_, endValue) : endValue;
  }
  void Apply(int loopOffset, float eased) override {
    if (!setter) return;
    if (loopOffset == 0 && eased == 1.0f) {
      setter(final_);
    } else if (loopOffset == 0 && eased == 0.0f) {
      setter(start_);
    } else {
      setter(TweenValueOps<T>::At(start_, final_, static_cast<float>(loopOffset) + eased));
    }
  }

 private:
  T start_{};
  T final_{};
  bool fromSet_ = false;
};

// Waits and sets nothing: delayed calls and intervals.
class IntervalTween : public TweenCore {
 protected:
  void Apply(int, float) override {}
};

// How a rotation tween reads its Euler end value.
enum class RotateMode {
  Fast,           // the shortest way to the end rotation, never beyond 360
  FastBeyond360,  // each Euler angle runs from start to end, so 360 spins once round
  WorldAxisAdd,   // adds the Euler angles about the world (parent for local tweens) axes
  LocalAxisAdd,   // adds the Euler angles about the object's own axes
};

// Which Euler angle a look-at tween may change.
enum class AxisConstraint { None, X, Y, Z };

class RotateTween : public TweenCore {
 public:
  Transform* transform = nullptr;
  bool local = false;
  RotateMode mode = RotateMode::Fast;
  Vector3 endEuler;
  bool endIsQuaternion = false;
  Quaternion endRotation;
  bool lookAt = false;  // end rotation faces lookPoint (world) from where the object is at start
  Vector3 lookPoint;
  Vector3 lookUp = Vector3::up();
  AxisConstraint constraint = AxisConstraint::None;

 protected:
  void Startup() override;
  void Apply(int loopOffset, float eased) override;

 private:
  void Set(const Quaternion& q);
  Quaternion start_;
  Quaternion final_;
  Vector3 startEuler_;
  Vector3 change_;
};

class JumpTween : public TweenCore {
 public:
  Transform* transform = nullptr;
  bool local = false;
  Vector3 endValue;
  float jumpPower = 1;
  int numJumps = 1;

 protected:
  void Startup() override;
  void Apply(int loopOffset, float eased) override;

 private:
  Vector3 start_;
  Vector3 final_;
};

// What a punch or shake moves. Position and rotation are local.
enum class TransformChannel { Position, Rotation, Scale };

// Swings back and forth around the start value and comes to rest on it.
class PunchTween : public TweenCore {
 public:
  Transform* transform = nullptr;
  TransformChannel channel = TransformChannel::Position;
  Vector3 punch;
  int vibrato = 10;
  float elasticity = 1;

  // Offset from the start value at progress e in [0, 1], for segments half-swings.
  static float SwingAt(float e, int segments, float elasticity);

 protected:
  void Startup() override;
  void Apply(int loopOffset, float eased) override;

 private:
  Vector3 startV_;
  Quaternion startQ_;
};

// Random offsets around the start value, fading out, ending on the start value.
// The randomness comes from the tween's own seed, never from the game's generator.
class ShakeTween : public TweenCore {
 public:
  Transform* transform = nullptr;
  TransformChannel channel = TransformChannel::Position;
  Vector3 strength = Vector3::one();
  int vibrato = 10;
  float randomness = 90;  // degrees the direction may wander from the opposite of the last
  bool fadeOut = true;
  std::uint64_t seed = 1;

 protected:
  void Startup() override;
  void Apply(int loopOffset, float eased) override;

 private:
  std::vector<Vector3> points_;
  Vector3 startV_;
  Quaternion startQ_;
};

}  // namespace cf
