/*
 * Turns normalised time into progress with one switch over the ease. Both ends are settled before
 * the switch, so the formulas only see t strictly between 0 and 1 and need not be exact at the
 * ends. Elastic, back and bounce curves share helpers: the opposite direction is the mirror 1 -
 * f(1 - t), and the in-out forms run a half-size copy in each half of the time.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "engine/core/math.h"

namespace cf {

namespace {

constexpr float kHalfPi = Mathf::PI * 0.5f;
constexpr float kTwoPi = Mathf::PI * 2.0f;

// Four parabolas of equal steepness, each shifted to its own centre. Since n equals d * d, the
// first reaches 1 at t = 1/d; the later ones dip to 0.75, 0.9375 and 0.984375 and climb back to 1
// where they meet.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float OutElastic(float t, float amp, float period) {
  // An amplitude below 1 would not reach the target on the first swing.
  if (amp < 1.0f) amp = 1.0f;
  // The shift makes the curve start at 0, because the sine is then -1/amp at t = 0. With amp 1 and
  // period 0.3 it is a quarter period, 0.075. The asin needs amp to be at least 1.
  float s = period / kTwoPi * std::asin(1.0f / amp);
  return amp * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / period) + 1.0f;
}

float InElastic(float t, float amp, float period) { return 1.0f - OutElastic(1.0f - t, amp, period); }

// Negative while t < s / (s + 1), which is the pull back before the move: up to about 0.63 for the
// default overshoot.
float InBack(float t, float s) { return t * t * ((s + 1.0f) * t - s); }

}  // namespace

float EaseEvaluate(Ease ease, float t, float a, float p) {
  if (!(t > 0.0f)) return 0.0f;  // also maps NaN to the start
  if (t >= 1.0f) return 1.0f;
  // The one argument a serves as overshoot or amplitude, depending on which case reads it.
  const float overshoot = a > 0 ? a : kDefaultOvershoot;
  const float amp = a > 0 ? a : kDefaultAmplitude;
  const float period = p > 0 ? p : kDefaultPeriod;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return 0.5f * (1.0f - std::cos(Mathf::PI * t));
    case Ease::InQuad: return t * t;
    // Unset has to stay on the same case as kDefaultEase.
    case Ease::Unset:
    case Ease::OutQuad: return t * (2.0f - t);
    // The factor makes the halves meet at 0.5: 2 * 0.25 here, and 4, 8 and 16 do the same for the
    // higher powers below.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      float u = 1.0f - t;
      return 1.0f - 4.0f * u * u * u;
    }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: {
      float u = 1.0f - t;
      return 1.0f - u * u * u * u;
    }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8.0f * t * t * t * t;
      float u = 1.0f - t;
      return 1.0f - 8.0f * u * u * u * u;
    }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: {
      float u = 1.0f - t;
      return 1.0f - u * u * u * u * u;
    }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16.0f * t * t * t * t * t;
      float u = 1.0f - t;
      return 1.0f - 16.0f * u * u * u * u * u;
    }
    case Ease::InExpo: return std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * t - 10.0f) : 1.0f - 0.5f * std::pow(2.0f, 10.0f - 20.0f * t);
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: {
      float u = 1.0f - t;
      return std::sqrt(1.0f - u * u);
    }
    case Ease::InOutCirc: {
      // u runs from 0 to 2 and is folded back in the second half, keeping the root's argument
      // within 0 to 1: t = 0.75 gives u = 0.5 and a result of about 0.93.
      float u = 2.0f * t;
      if (u < 1.0f) return 0.5f * (1.0f - std::sqrt(1.0f - u * u));
      u = 2.0f - u;
      return 0.5f * (1.0f + std::sqrt(1.0f - u * u));
    }
    case Ease::InElastic: return InElastic(t, amp, period);
    case Ease::OutElastic: return OutElastic(t, amp, period);
    case Ease::InOutElastic:
      return t < 0.5f ? 0.5f * InElastic(2.0f * t, amp, period)
                      : 0.5f + 0.5f * OutElastic(2.0f * t - 1.0f, amp, period);
    case Ease::InBack: return InBack(t, overshoot);
    case Ease::OutBack: return 1.0f - InBack(1.0f - t, overshoot);
    case Ease::InOutBack: {
      // The overshoot is scaled so each half swings as far as the single-sided eases.
      float s = overshoot * 1.525f;
      return t < 0.5f ? 0.5f * InBack(2.0f * t, s) : 1.0f - 0.5f * InBack(2.0f - 2.0f * t, s);
    }
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t)) : 0.5f + 0.5f * OutBounce(2.0f * t - 1.0f);
  }
  // Reached only by a value that is none of the enumerators, which then plays as linear.
  return t;
}

}  // namespace cf
