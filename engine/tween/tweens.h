#pragma once
// Tweens: values animated over time, bound to the object they animate.
//
//   #include "engine/tween/tweens.h"
//   DOMove(transform, {0, 2, 0}, 0.5f).SetEase(Ease::OutBack).OnComplete([this] { Land(); });
//   DOScale(transform, 1.5f, 0.3f).SetLoops(2, LoopType::Yoyo);
//   DORotate(pivot, {0, 360, 0}, 5, RotateMode::WorldAxisAdd).SetEase(Ease::Linear).SetLoops(-1,
//   LoopType::Incremental); DOKill(transform);          // stop them where they are DOKill(transform, true);    // or
//   jump to their end values, firing OnComplete DOTween::To([&] { return fill; }, [&](float v) { fill = v; }, 1.0f,
//   0.5f);
//
// When they run: in the FramePhase::Tweens step of the target's world (the
// current world for tweens without a target), after Update and frame tasks,
// before LateUpdate. A new tween first moves in the next Tweens step (so a
// zero-duration tween completes there, not inside the call), reading its start
// value then, after any delay. On completion the value is set exactly to the
// end value and OnComplete runs in that same step. Game time (scaled, frozen at
// time scale 0) by default; SetUpdate(true) for real time.
//
// Targets: tweens of a transform (or any SetTarget object) die quietly, with no
// callback, when that object is destroyed; they keep running while it is
// inactive. DOKill / DOComplete reach the tweens whose target is that object.
//
// Tweens for UI (and other layers): build helpers on Tweens::To with the
// element as target, so the tween dies with the element and DOKill(element)
// stops it. The setter only runs while the target is alive.
//
//   inline Tween DOFade(Image* image, float endAlpha, float duration) {
//     return Tweens::To(image, [image] { return image->color.a; },
//                       [image](float a) { Color c = image->color; c.a = a; image->color = c; }, endAlpha, duration);
//   }
//   inline Tween DOFillAmount(Image* image, float end, float duration);   // the same with fillAmount
//   inline Tween DOAnchorPosX(RectTransform* rt, float x, float duration); // ...or a UI x / y
//
// Typed values: float, Vector2, Vector3, Color and Quaternion (shortest turn).
#include <functional>

#include "engine/core/math.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/tweeners.h"

namespace cf {

class Object;
class Transform;

// ---- Transform tweens (target: the transform) ----
Tween DOMove(Transform* t, Vector3 endValue, float duration);
Tween DOMoveX(Transform* t, float endValue, float duration);
Tween DOMoveY(Transform* t, float endValue, float duration);
Tween DOMoveZ(Transform* t, float endValue, float duration);
Tween DOLocalMove(Transform* t, Vector3 endValue, float duration);
Tween DOLocalMoveX(Transform* t, float endValue, float duration);
Tween DOLocalMoveY(Transform* t, float endValue, float duration);
Tween DOLocalMoveZ(Transform* t, float endValue, float duration);
// Local scale.
Tween DOScale(Transform* t, Vector3 endValue, float duration);
Tween DOScale(Transform* t, float endValue, float duration);
Tween DOScaleX(Transform* t, float endValue, float duration);
Tween DOScaleY(Transform* t, float endValue, float duration);
Tween DOScaleZ(Transform* t, float endValue, float duration);
// Euler end angles in degrees; Fast turns the shortest way. For an endless spin:
// DORotate(t, {0, 360, 0}, 1, RotateMode::FastBeyond360).SetLoops(-1, LoopType::Incremental).
Tween DORotate(Transform* t, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform* t, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween DORotateQuaternion(Transform* t, Quaternion endValue, float duration);
Tween DOLocalRotateQuaternion(Transform* t, Quaternion endValue, float duration);
// Turns to face a world point (from where the object is when the tween starts).
Tween DOLookAt(Transform* t, Vector3 towards, float duration, AxisConstraint axisConstraint = AxisConstraint::None,
               Vector3 up = Vector3::up());
// Hops to endValue: numJumps arcs jumpPower high over the straight line.
Tween DOJump(Transform* t, Vector3 endValue, float jumpPower, int numJumps, float duration);
Tween DOLocalJump(Transform* t, Vector3 endValue, float jumpPower, int numJumps, float duration);
// Swings towards punch and back, vibrato half-swings a second, ending where it started.
// elasticity 0..1: how far the back swings go past the start.
Tween DOPunchPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween DOPunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween DOPunchRotation(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
// Random jitter (local position, local Euler angles or scale) fading to rest.
Tween DOShakePosition(Transform* t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);
Tween DOShakePosition(Transform* t, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);
Tween DOShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);
Tween DOShakeRotation(Transform* t, float duration, float strength = 90, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);
Tween DOShakeScale(Transform* t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                   bool fadeOut = true);
Tween DOShakeScale(Transform* t, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                   bool fadeOut = true);

// ---- By target: the tweens whose target is this object; each returns how many ----
// complete: jump to the end values and fire OnComplete first.
int DOKill(Object* target, bool complete = false);
int DOComplete(Object* target);
int DOPause(Object* target);
int DOPlay(Object* target);
int DORestart(Object* target);
int DORewind(Object* target);
int DOPlayForward(Object* target);
int DOPlayBackwards(Object* target);

namespace Tweens {

// Generic value tweens: getter read at start, setter called every step. With a
// target, the tween dies with it and the setter never runs after it is gone.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration);
Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue, float duration);
Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue, float duration);
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue, float duration);
Tween To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter, Quaternion endValue,
         float duration);
Tween To(Object* target, std::function<float()> getter, std::function<void(float)> setter, float endValue,
         float duration);
Tween To(Object* target, std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue,
         float duration);
Tween To(Object* target, std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
         float duration);
Tween To(Object* target, std::function<Color()> getter, std::function<void(Color)> setter, Color endValue,
         float duration);
Tween To(Object* target, std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
         Quaternion endValue, float duration);

// An empty sequence (see tween.h), optionally bound to a target.
::cf::Sequence Sequence(Object* target = nullptr);

int Kill(Object* target, bool complete = false);
int Complete(Object* target);
int KillAll(bool complete = false);
bool IsTweening(Object* target, bool alsoCheckIfPlaying = false);
int TotalActiveTweens();
int TotalPlayingTweens();

// The manager of a world; the one an object belongs to, or the current world's.
TweenManager& ManagerFor(const Object* target);

}  // namespace Tweens

// The same functions under the name tweening code often uses: DOTween::To, DOTween::Kill.
namespace DOTween = Tweens;

// Tweens of no transform.
namespace DOVirtual {
// from -> to over duration, onVirtualUpdate getting each value (the last one exactly `to`).
Tween Float(float from, float to, float duration, std::function<void(float)> onVirtualUpdate);
Tween Float(Object* owner, float from, float to, float duration, std::function<void(float)> onVirtualUpdate);
// Calls callback after delay seconds: real time by default (ignoreTimeScale), game time otherwise.
Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);
Tween DelayedCall(Object* owner, float delay, std::function<void()> callback, bool ignoreTimeScale = true);
// from + (to - from) * ease(t).
float EasedValue(float from, float to, float t, Ease ease);
}  // namespace DOVirtual

}  // namespace cf
