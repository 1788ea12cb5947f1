/*
 * Builds tween cores and hands them to the tween manager of the world their target lives in. The
 * DO helpers and the Tweens and DOVirtual makers choose a core type, fill in its fields and end in
 * Launch, which binds the target, registers the core and wraps it in a Tween handle; Sequence does
 * the same steps itself. No value is read or written while a tween is being made: getters and
 * setters are only stored in the core. The by-target functions go the other way, finding the
 * target's manager and forwarding the call to it.
 */
#include "engine/tween/tweens.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace cf {

// The message is joined to a std::string, so what must point to a real string, not null.
void LogTweenError(const char* what) { Debug::LogError(std::string("tween: ") + what); }

namespace {

// A dynamic_cast of null gives null, so a missing target ends at the current world. So does a
// component that has no game object yet, because it fails the second cast too.
World& WorldOf(const Object* o) {
  if (auto* c = dynamic_cast<const Component*>(o))
    if (c->gameObject()) return c->gameObject()->world();
  if (auto* g = dynamic_cast<const GameObject*>(o)) return g->world();
  return World::Current();
}

// Callers must fill in the core's own fields first, since the manager receives it here. A null
// target is allowed and leaves the tween unbound.
Tween Launch(std::shared_ptr<TweenCore> core, Object* target, float duration) {
  // Written as a test for greater than zero so that NaN becomes 0 along with negative durations.
  core->duration = duration > 0 ? duration : 0;
  if (target) {
    core->target = Ref<Object>(target);
    // Records that a target was given at all, separately from the Ref that points to it.
    core->hasTarget = true;
  }
  // Add must come before the move below, which leaves this pointer empty.
  Tweens::ManagerFor(target).Add(core);
  return Tween(std::move(core));
}

// Gate for the transform helpers: null is tested before IsAlive is called, and on false they
// return an empty Tween with nothing registered. fn is the public function's name, so the warning
// points at the call that was made.
bool Usable(const Object* t, const char* fn) {
  if (t && t->IsAlive()) return true;
  Debug::LogWarning(std::string(fn) + " on a missing or destroyed transform: no tween made");
  return false;
}

// Shared maker for getter and setter tweens. Callers name T explicitly, because a lambda argument
// cannot be deduced as std::function<T()>.
template <typename T>
Tween Value(Object* target, std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
  auto core = std::make_shared<ValueTween<T>>();
  core->getter = std::move(getter);
  core->setter = std::move(setter);
  core->endValue = end;
  return Launch(std::move(core), target, duration);
}

// One axis of a Vector3 property, read fresh each step so tweens of other axes compose.
template <Vector3 (Transform::*Get)() const, void (Transform::*SetFn)(Vector3)>
Tween Axis(Transform* t, int axis, float end, float duration, const char* fn) {
  // This runs before anything else touches t, so a refused call allocates no core.
  if (!Usable(t, fn)) return {};
  // Both lambdas hold t as a raw pointer. Passing the same t as the target ties the tween to the
  // transform's life, so the two must stay the same object.
  return Value<float>(
      t, [t, axis] { return (t->*Get)()[axis]; },
      [t, axis](float v) {
        // With the position at (1, 2, 3), an x step to 4 writes (4, 2, 3); if another tween has
        // since raised y to 2.5, it writes (4, 2.5, 3).
        Vector3 p = (t->*Get)();
        p[axis] = v;
        (t->*SetFn)(p);
      },
      end, duration);
}

// Writes all three components each step, so unlike Axis it overwrites what an axis tween of the
// same property wrote before it. The accessors are template arguments, which leaves only t to
// capture.
template <Vector3 (Transform::*Get)() const, void (Transform::*SetFn)(Vector3)>
Tween Whole(Transform* t, Vector3 end, float duration, const char* fn) {
  if (!Usable(t, fn)) return {};
  return Value<Vector3>(
      t, [t] { return (t->*Get)(); }, [t](Vector3 v) { (t->*SetFn)(v); }, end, duration);
}

Tween Rotate(Transform* t, bool local, Vector3 endEuler, float duration, RotateMode mode, const char* fn) {
  if (!Usable(t, fn)) return {};
  auto core = std::make_shared<RotateTween>();
  core->transform = t;
  core->local = local;
  core->mode = mode;
  // Kept as angles rather than a quaternion, because {0, 360, 0} as a quaternion is the same
  // orientation as no turn at all and the full turn would be lost.
  core->endEuler = endEuler;
  return Launch(std::move(core), t, duration);
}

Tween RotateQ(Transform* t, bool local, Quaternion end, float duration, const char* fn) {
  if (!Usable(t, fn)) return {};
  auto core = std::make_shared<RotateTween>();
  core->transform = t;
  core->local = local;
  // Tells the core that its end is endRotation, not endEuler, which stays unset here along with
  // mode.
  core->endIsQuaternion = true;
  // A rotation needs a unit quaternion; one of length 2 is scaled back to length 1 and still means
  // the same turn.
  core->endRotation = end.normalized();
  return Launch(std::move(core), t, duration);
}

Tween Jump(Transform* t, bool local, Vector3 end, float power, int jumps, float duration, const char* fn) {
  if (!Usable(t, fn)) return {};
  auto core = std::make_shared<JumpTween>();
  core->transform = t;
  core->local = local;
  core->endValue = end;
  core->jumpPower = power;
  // At least one arc is kept: 0 or -3 jumps become 1, while 3 stays 3.
  core->numJumps = jumps < 1 ? 1 : jumps;
  return Launch(std::move(core), t, duration);
}

Tween Punch(Transform* t, TransformChannel ch, Vector3 punch, float duration, int vibrato, float elasticity,
            const char* fn) {
  if (!Usable(t, fn)) return {};
  auto core = std::make_shared<PunchTween>();
  core->transform = t;
  core->channel = ch;
  core->punch = punch;
  core->vibrato = vibrato;
  // Held to 0..1, so 1.5 acts as 1. vibrato is passed on as given.
  core->elasticity = Mathf::Clamp01(elasticity);
  return Launch(std::move(core), t, duration);
}

Tween Shake(Transform* t, TransformChannel ch, float duration, Vector3 strength, int vibrato, float randomness,
            bool fadeOut, const char* fn) {
  if (!Usable(t, fn)) return {};
  auto core = std::make_shared<ShakeTween>();
  core->transform = t;
  core->channel = ch;
  core->strength = strength;
  core->vibrato = vibrato;
  // Degrees outside 0..180 are pulled to the nearer end, so 270 becomes 180.
  core->randomness = Mathf::Clamp(randomness, 0.0f, 180.0f);
  core->fadeOut = fadeOut;
  // Drawn from the same manager that Launch will add the core to, and only after the Usable check,
  // so a refused shake uses up no seed.
  core->seed = Tweens::ManagerFor(t).NextSeed();
  return Launch(std::move(core), t, duration);
}

}  // namespace

// ---- Transform tweens ----

Tween DOMove(Transform* t, Vector3 e, float d) {
  return Whole<&Transform::position, &Transform::SetPosition>(t, e, d, "DOMove");
}
// The axis helpers differ only in the accessor pair and the index: 0, 1 and 2 select x, y and z.
Tween DOMoveX(Transform* t, float e, float d) {
  return Axis<&Transform::position, &Transform::SetPosition>(t, 0, e, d, "DOMoveX");
}
Tween DOMoveY(Transform* t, float e, float d) {
  return Axis<&Transform::position, &Transform::SetPosition>(t, 1, e, d, "DOMoveY");
}
Tween DOMoveZ(Transform* t, float e, float d) {
  return Axis<&Transform::position, &Transform::SetPosition>(t, 2, e, d, "DOMoveZ");
}
Tween DOLocalMove(Transform* t, Vector3 e, float d) {
  return Whole<&Transform::localPosition, &Transform::SetLocalPosition>(t, e, d, "DOLocalMove");
}
Tween DOLocalMoveX(Transform* t, float e, float d) {
  return Axis<&Transform::localPosition, &Transform::SetLocalPosition>(t, 0, e, d, "DOLocalMoveX");
}
Tween DOLocalMoveY(Transform* t, float e, float d) {
  return Axis<&Transform::localPosition, &Transform::SetLocalPosition>(t, 1, e, d, "DOLocalMoveY");
}
Tween DOLocalMoveZ(Transform* t, float e, float d) {
  return Axis<&Transform::localPosition, &Transform::SetLocalPosition>(t, 2, e, d, "DOLocalMoveZ");
}
Tween DOScale(Transform* t, Vector3 e, float d) {
  return Whole<&Transform::localScale, &Transform::SetLocalScale>(t, e, d, "DOScale");
}
// Goes through the vector overload, so 1.5 becomes {1.5, 1.5, 1.5} and all three axes share one
// tween.
Tween DOScale(Transform* t, float e, float d) { return DOScale(t, Vector3{e, e, e}, d); }
Tween DOScaleX(Transform* t, float e, float d) {
  return Axis<&Transform::localScale, &Transform::SetLocalScale>(t, 0, e, d, "DOScaleX");
}
Tween DOScaleY(Transform* t, float e, float d) {
  return Axis<&Transform::localScale, &Transform::SetLocalScale>(t, 1, e, d, "DOScaleY");
}
Tween DOScaleZ(Transform* t, float e, float d) {
  return Axis<&Transform::localScale, &Transform::SetLocalScale>(t, 2, e, d, "DOScaleZ");
}

Tween DORotate(Transform* t, Vector3 e, float d, RotateMode m) { return Rotate(t, false, e, d, m, "DORotate"); }
Tween DOLocalRotate(Transform* t, Vector3 e, float d, RotateMode m) {
  return Rotate(t, true, e, d, m, "DOLocalRotate");
}
Tween DORotateQuaternion(Transform* t, Quaternion e, float d) { return RotateQ(t, false, e, d, "DORotateQuaternion"); }
Tween DOLocalRotateQuaternion(Transform* t, Quaternion e, float d) {
  return RotateQ(t, true, e, d, "DOLocalRotateQuaternion");
}

// Stores the point instead of an end rotation, because the direction depends on where the object
// stands when the tween starts, which can be after a delay.
Tween DOLookAt(Transform* t, Vector3 towards, float d, AxisConstraint c, Vector3 up) {
  if (!Usable(t, "DOLookAt")) return {};
  auto core = std::make_shared<RotateTween>();
  core->transform = t;
  core->lookAt = true;
  core->lookPoint = towards;
  core->lookUp = up;
  core->constraint = c;
  return Launch(std::move(core), t, d);
}

Tween DOJump(Transform* t, Vector3 e, float power, int jumps, float d) {
  return Jump(t, false, e, power, jumps, d, "DOJump");
}
Tween DOLocalJump(Transform* t, Vector3 e, float power, int jumps, float d) {
  return Jump(t, true, e, power, jumps, d, "DOLocalJump");
}

Tween DOPunchPosition(Transform* t, Vector3 p, float d, int v, float el) {
  return Punch(t, TransformChannel::Position, p, d, v, el, "DOPunchPosition");
}
Tween DOPunchScale(Transform* t, Vector3 p, float d, int v, float el) {
  return Punch(t, TransformChannel::Scale, p, d, v, el, "DOPunchScale");
}
Tween DOPunchRotation(Transform* t, Vector3 p, float d, int v, float el) {
  return Punch(t, TransformChannel::Rotation, p, d, v, el, "DOPunchRotation");
}

Tween DOShakePosition(Transform* t, float d, Vector3 s, int v, float r, bool f) {
  return Shake(t, TransformChannel::Position, d, s, v, r, f, "DOShakePosition");
}
// A single strength is spread over all three axes: 0.5 becomes {0.5, 0.5, 0.5}.
Tween DOShakePosition(Transform* t, float d, float s, int v, float r, bool f) {
  return DOShakePosition(t, d, Vector3{s, s, s}, v, r, f);
}
Tween DOShakeRotation(Transform* t, float d, Vector3 s, int v, float r, bool f) {
  return Shake(t, TransformChannel::Rotation, d, s, v, r, f, "DOShakeRotation");
}
Tween DOShakeRotation(Transform* t, float d, float s, int v, float r, bool f) {
  return DOShakeRotation(t, d, Vector3{s, s, s}, v, r, f);
}
Tween DOShakeScale(Transform* t, float d, Vector3 s, int v, float r, bool f) {
  return Shake(t, TransformChannel::Scale, d, s, v, r, f, "DOShakeScale");
}
Tween DOShakeScale(Transform* t, float d, float s, int v, float r, bool f) {
  return DOShakeScale(t, d, Vector3{s, s, s}, v, r, f);
}

// ---- By target ----

int DOKill(Object* target, bool complete) { return Tweens::Kill(target, complete); }
int DOComplete(Object* target) { return Tweens::Complete(target); }
// The null test matters because ManagerFor(nullptr) answers with the current world's manager,
// which would then be asked about a null target. DOKill and DOComplete leave this test to the
// Tweens functions they call.
int DOPause(Object* target) { return target ? Tweens::ManagerFor(target).Pause(target) : 0; }
int DOPlay(Object* target) { return target ? Tweens::ManagerFor(target).Play(target) : 0; }
int DORestart(Object* target) { return target ? Tweens::ManagerFor(target).Restart(target) : 0; }
int DORewind(Object* target) { return target ? Tweens::ManagerFor(target).Rewind(target) : 0; }
int DOPlayForward(Object* target) { return target ? Tweens::ManagerFor(target).PlayForward(target) : 0; }
int DOPlayBackwards(Object* target) { return target ? Tweens::ManagerFor(target).PlayBackwards(target) : 0; }

namespace Tweens {

TweenManager& ManagerFor(const Object* target) { return WorldOf(target).Module<TweenManager>(); }

// With no target the tween joins the world that is current at the time of the call, and no
// object's death ends it. Whatever the getter and setter capture must therefore outlive the tween,
// or the caller must kill it first.
Tween To(std::function<float()> g, std::function<void(float)> s, float e, float d) {
  return Value<float>(nullptr, std::move(g), std::move(s), e, d);
}
Tween To(std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 e, float d) {
  return Value<Vector2>(nullptr, std::move(g), std::move(s), e, d);
}
Tween To(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 e, float d) {
  return Value<Vector3>(nullptr, std::move(g), std::move(s), e, d);
}
Tween To(std::function<Color()> g, std::function<void(Color)> s, Color e, float d) {
  return Value<Color>(nullptr, std::move(g), std::move(s), e, d);
}
Tween To(std::function<Quaternion()> g, std::function<void(Quaternion)> s, Quaternion e, float d) {
  return Value<Quaternion>(nullptr, std::move(g), std::move(s), e, d);
}
// The target also picks the world, which need not be the current one, and lets Kill(t) reach the
// tween later.
Tween To(Object* t, std::function<float()> g, std::function<void(float)> s, float e, float d) {
  return Value<float>(t, std::move(g), std::move(s), e, d);
}
Tween To(Object* t, std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 e, float d) {
  return Value<Vector2>(t, std::move(g), std::move(s), e, d);
}
Tween To(Object* t, std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 e, float d) {
  return Value<Vector3>(t, std::move(g), std::move(s), e, d);
}
Tween To(Object* t, std::function<Color()> g, std::function<void(Color)> s, Color e, float d) {
  return Value<Color>(t, std::move(g), std::move(s), e, d);
}
Tween To(Object* t, std::function<Quaternion()> g, std::function<void(Quaternion)> s, Quaternion e, float d) {
  return Value<Quaternion>(t, std::move(g), std::move(s), e, d);
}

::cf::Sequence Sequence(Object* target) {
  // Repeats Launch's binding because it must return a Sequence handle and has no duration to set.
  auto core = std::make_shared<SequenceCore>();
  if (target) {
    core->target = Ref<Object>(target);
    core->hasTarget = true;
  }
  ManagerFor(target).Add(core);
  // Spelled out in full because inside this namespace plain Sequence names this function.
  return ::cf::Sequence(std::move(core));
}

int Kill(Object* target, bool complete) { return target ? ManagerFor(target).Kill(target, complete) : 0; }
int Complete(Object* target) { return target ? ManagerFor(target).Complete(target) : 0; }
// Covers the current world only. FindModule can return null, which counts as zero tweens.
int KillAll(bool complete) {
  TweenManager* m = World::Current().FindModule<TweenManager>();
  return m ? m->KillAll(complete) : 0;
}
bool IsTweening(Object* target, bool alsoCheckIfPlaying) {
  return target && ManagerFor(target).IsTweening(target, alsoCheckIfPlaying);
}
int TotalActiveTweens() {
  TweenManager* m = World::Current().FindModule<TweenManager>();
  return m ? m->activeCount() : 0;
}
int TotalPlayingTweens() {
  TweenManager* m = World::Current().FindModule<TweenManager>();
  return m ? m->playingCount() : 0;
}

}  // namespace Tweens

namespace DOVirtual {

// The getter returns the captured from, so the start value is the same however late it is read.
Tween Float(Object* owner, float from, float to, float duration, std::function<void(float)> onVirtualUpdate) {
  return Value<float>(
      owner, [from] { return from; },
      [fn = std::move(onVirtualUpdate)](float v) {
        // Calling an empty std::function throws, so a tween made without a callback just runs
        // silently.
        if (fn) fn(v);
      },
      to, duration);
}
Tween Float(float from, float to, float duration, std::function<void(float)> onVirtualUpdate) {
  return Float(nullptr, from, to, duration, std::move(onVirtualUpdate));
}

// The delay is the interval's duration and the callback its onComplete. A zero or negative delay
// still fires in a later Tweens step, not inside this call, and the callback is dropped if the
// owner is destroyed first.
Tween DelayedCall(Object* owner, float delay, std::function<void()> callback, bool ignoreTimeScale) {
  auto core = std::make_shared<IntervalTween>();
  core->realtime = ignoreTimeScale;
  core->onComplete = std::move(callback);
  return Launch(std::move(core), owner, delay);
}
Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
  return DelayedCall(nullptr, delay, std::move(callback), ignoreTimeScale);
}

// t is passed on unclamped. From 10 to 20, an eased 0.25 gives 12.5, and an ease that overshoots
// to 1.1 gives 21.
float EasedValue(float from, float to, float t, Ease ease) {
  return from + (to - from) * EaseEvaluate(ease == Ease::Unset ? kDefaultEase : ease, t);
}

}  // namespace DOVirtual

}  // namespace cf
