/*
 * Turns a recipe of tones into samples. Render adds each tone to one float buffer through
 * RenderTone, then scales and clamps the mix, and ToClip rounds the result to 16-bit PCM. A set
 * length fixes the size of the buffer; otherwise it grows to the end of the last tone.
 * PlannedSamples repeats RenderTone's size arithmetic, so the two must change together.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace cf::synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// splitmix64: tiny, seedable, the same everywhere.
struct Noise {
  std::uint64_t s;
  float Next() {
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly and map to [-1, 1) in steps of 2^-23: 0 gives -1 and
    // 2^23 gives 0.
    return static_cast<float>(static_cast<double>(z >> 40) / static_cast<double>(1ull << 24) * 2.0 - 1.0);
  }
};

float Oscillate(Wave w, double phase, float duty) {
  switch (w) {
    case Wave::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
    case Wave::Square: return phase < duty ? 1.0f : -1.0f;
    // Rises from -1 at phase 0 to 1 at 0.5, then falls back; phase 0.75 gives 0.
    case Wave::Triangle: return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
    case Wave::Saw: return static_cast<float>(2.0 * phase - 1.0);
    case Wave::Noise: return 0.0f;
  }
  return 0.0f;
}

void RenderTone(const Tone& t, int rate, std::uint64_t seed, std::vector<float>& out) {
  if (t.duration <= 0 || t.frequency < 0) return;
  // A negative start is moved to sample 0 and the tone still plays in full. The count rounds up,
  // so 0.2f seconds at 22050 Hz takes 4411 samples, as the float lies just above 0.2.
  const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(static_cast<double>(t.start) * rate)));
  const auto count = static_cast<std::size_t>(std::ceil(static_cast<double>(t.duration) * rate));
  if (first + count > out.size()) out.resize(first + count, 0.0f);

  const double f0 = t.frequency;
  const double f1 = t.frequencyEnd > 0 ? t.frequencyEnd : f0;
  // An exponential glide needs both ends above 0, as it uses their ratio: 440 to 880 passes about
  // 622 halfway. A glide up from 0 falls back to the linear form.
  const bool expGlide = f0 > 0 && f1 > 0 && f0 != f1;
  const float duty = std::clamp(t.duty, 0.01f, 0.99f);
  Noise noise{seed};
  float held = noise.Next();
  double phase = 0;  // in cycles, [0, 1)
  float lp = 0;
  // Share of the gap to the input that the filter closes per sample: a 1000 Hz cutoff at 22050 Hz
  // gives about 0.25. With 1 the output follows the input, so the filter is off.
  const float alpha =
      t.lowpass > 0 ? static_cast<float>(1.0 - std::exp(-kTwoPi * t.lowpass / static_cast<double>(rate))) : 1.0f;

  for (std::size_t i = 0; i < count; ++i) {
    const double time = static_cast<double>(i) / rate;
    const double u = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
    double f = expGlide ? f0 * std::pow(f1 / f0, u) : f0 + (f1 - f0) * u;
    if (t.vibratoDepth != 0 && t.vibratoRate > 0)
      f *= std::pow(2.0, t.vibratoDepth / 12.0 * std::sin(kTwoPi * t.vibratoRate * time));

    float v;
    if (t.wave == Wave::Noise) {
      // Sample-and-hold: a new value each time the phase wraps (every sample when f is 0).
      if (f <= 0) {
        held = noise.Next();
      }
      v = held;
    } else {
      v = Oscillate(t.wave, phase, duty);
    }
    const double next = phase + f / rate;
    // The new value is heard from the next sample on. At 2205 Hz and a rate of 22050 each value
    // lasts about ten samples.
    if (t.wave == Wave::Noise && f > 0 && next >= 1.0) held = noise.Next();
    phase = next - std::floor(next);

    lp += alpha * (v - lp);
    out[first + i] += lp * t.volume * EnvelopeAt(t.envelope, static_cast<float>(time), t.duration);
  }
}

}  // namespace

float NoteFrequency(int semitonesFromA4) { return static_cast<float>(440.0 * std::pow(2.0, semitonesFromA4 / 12.0)); }

float EnvelopeAt(const Envelope& e, float t, float duration) {
  if (t < 0 || t > duration || duration <= 0) return 0.0f;
  float a = std::max(0.0f, e.attack), d = std::max(0.0f, e.decay), r = std::max(0.0f, e.release);
  const float sum = a + d + r;
  // Attack 0.1, decay 0.1 and release 0.2 in a tone of 0.2 s are halved to 0.05, 0.05 and 0.1.
  if (sum > duration) {
    const float k = duration / sum;
    a *= k;
    d *= k;
    r *= k;
  }
  const float s = std::clamp(e.sustain, 0.0f, 1.0f);
  const float releaseAt = duration - r;
  float level;
  // A stage of zero length fails its test, so neither division below sees a zero.
  if (t < a)
    level = t / a;
  else if (t < a + d)
    level = 1.0f + (s - 1.0f) * ((t - a) / d);
  else
    level = s;
  // The stages fit (shortened above), so the release always starts from the sustain level.
  if (t >= releaseAt && r > 0) level = s * (1.0f - (t - releaseAt) / r);
  return std::clamp(level, 0.0f, 1.0f);
}

long RenderedSamples(const Recipe& recipe) {
  // Written as a negation so that a NaN length also counts as unset.
  if (!(recipe.length > 0)) return -1;
  return static_cast<long>(std::ceil(static_cast<double>(recipe.length) * std::max(1, recipe.sampleRate)));
}

std::size_t PlannedSamples(const Recipe& recipe) {
  if (const long fixed = RenderedSamples(recipe); fixed >= 0) return static_cast<std::size_t>(fixed);
  // As each tone grows the buffer in RenderTone.
  const int rate = std::max(1, recipe.sampleRate);
  std::size_t size = 0;
  for (const Tone& t : recipe.tones) {
    // Tones that RenderTone skips must not add to the size here either.
    if (t.duration <= 0 || t.frequency < 0) continue;
    const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(static_cast<double>(t.start) * rate)));
    const auto count = static_cast<std::size_t>(std::ceil(static_cast<double>(t.duration) * rate));
    size = std::max(size, first + count);
  }
  return size;
}

std::vector<float> Render(const Recipe& recipe) {
  const int rate = std::max(1, recipe.sampleRate);
  std::vector<float> out;
  const long fixed = RenderedSamples(recipe);
  if (fixed >= 0) out.assign(static_cast<std::size_t>(fixed), 0.0f);
  std::uint64_t k = 0;
  // The seed depends on the tone's place in the list, so two equal noise tones differ, and
  // inserting a tone changes the noise of those after it.
  for (const Tone& t : recipe.tones)
    RenderTone(t, rate, recipe.seed * 0x100000001b3ull + (++k) * 0x9e3779b97f4a7c15ull, out);
  // Cuts off tones that ran past the set length, before the peak is measured, so the removed part
  // cannot affect the scale.
  if (fixed >= 0) out.resize(static_cast<std::size_t>(fixed));

  float scale = recipe.gain;
  if (recipe.normalize) {
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    // A silent mix has no peak to divide by and stays silent. With gain 1, a peak of 0.25 gives a
    // scale of 4.
    scale = peak > 0 ? recipe.gain / peak : 0.0f;
  }
  for (float& v : out) v = std::clamp(v * scale, -1.0f, 1.0f);
  return out;
}

void MixInto(std::vector<float>& a, const std::vector<float>& b, float gainB, std::size_t offset) {
  // An offset beyond the end of `a` leaves silence in the gap.
  if (offset + b.size() > a.size()) a.resize(offset + b.size(), 0.0f);
  for (std::size_t i = 0; i < b.size(); ++i) a[offset + i] += b[i] * gainB;
}

std::shared_ptr<AudioClip> ToClip(std::string name, const std::vector<float>& samples, int sampleRate) {
  std::vector<std::int16_t> pcm(samples.size());
  // Scaling by 32767 keeps both signs symmetric: -1 becomes -32767, and 0.5 rounds to 16384.
  for (std::size_t i = 0; i < samples.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  return AudioClip::Create(std::move(name), std::move(pcm), 1, std::max(1, sampleRate));
}

std::shared_ptr<AudioClip> Synthesize(std::string name, const Recipe& recipe) {
  return ToClip(std::move(name), Render(recipe), recipe.sampleRate);
}

}  // namespace cf::synth
