#pragma once
// Easing curves for tweens: each maps normalised time t in [0, 1] to progress,
// 0 at t = 0 and exactly 1 at t = 1 (Back and Elastic overshoot in between).
#include <functional>

namespace cf {

// clang-format off
enum class Ease {
  Unset,  // the default ease (OutQuad) applies
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};
// clang-format on

// The ease a tween gets when none is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Back overshoot, elastic amplitude and elastic period used when the caller gives none (<= 0).
inline constexpr float kDefaultOvershoot = 1.70158f;
inline constexpr float kDefaultAmplitude = 1.0f;
inline constexpr float kDefaultPeriod = 0.3f;

// Progress at normalised time t. t is clamped to [0, 1]; the ends are exact.
// overshootOrAmplitude: how far Back eases overshoot, or the amplitude of Elastic eases.
// period: the period of Elastic eases. Values <= 0 pick the defaults above.
float EaseEvaluate(Ease ease, float t, float overshootOrAmplitude = 0, float period = 0);

// A custom curve (an animation curve, say): progress from normalised time.
using EaseFunction = std::function<float(float)>;

}  // namespace cf
