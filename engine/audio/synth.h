#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace cf::synth {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Attack, decay and release in seconds; sustain is a level in [0, 1] held
// until the release, which ends the tone at 0. When attack + decay + release
// exceed the tone they are shortened in proportion.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.08f;
};

// One voice of a recipe. The pitch glides from `frequency` to `frequencyEnd`
// (exponentially; 0 means no glide). For noise, `frequency` is how often a new
// random value is drawn (0: every sample), which colours it from hiss to rumble.
struct Tone {
  Wave wave = Wave::Sine;
  float frequency = 440;
  float frequencyEnd = 0;
  float start = 0;        // seconds into the clip
  float duration = 0.2f;  // the release included
  float volume = 0.5f;
  float duty = 0.5f;  // square: fraction of the period that is high
  Envelope envelope;
  float vibratoRate = 0;   // Hz
  float vibratoDepth = 0;  // semitones
  float lowpass = 0;       // one-pole low-pass cutoff in Hz, 0: off
};

// Tones mixed into one mono clip. The same recipe and seed give the same samples.
struct Recipe {
  std::vector<Tone> tones;
  int sampleRate = 22050;
  float length = 0;        // seconds; 0: until the last tone ends
  float gain = 1;          // applied to the mix, which is then clipped to [-1, 1]
  bool normalize = false;  // scale the mix so its peak is `gain`
  std::uint64_t seed = 1;

  Recipe& Add(const Tone& t) {
    tones.push_back(t);
    return *this;
  }
};

// Equal-tempered pitch, semitones away from A4 (440 Hz).
float NoteFrequency(int semitonesFromA4);
// The ADSR level at `t` seconds into a tone of `duration` seconds.
float EnvelopeAt(const Envelope& e, float t, float duration);

// Mono samples in [-1, 1].
std::vector<float> Render(const Recipe& recipe);
// How many samples Render gives for a recipe of a set length; -1 when the
// length comes from its tones.
long RenderedSamples(const Recipe& recipe);
// How many samples Render gives, whatever sets the length (no rendering).
std::size_t PlannedSamples(const Recipe& recipe);
// Adds `b` (times gainB) into `a` from sample `offset`, growing `a` as needed.
void MixInto(std::vector<float>& a, const std::vector<float>& b, float gainB = 1, std::size_t offset = 0);
// A 16-bit mono clip of a recipe, or of samples.
std::shared_ptr<AudioClip> Synthesize(std::string name, const Recipe& recipe);
std::shared_ptr<AudioClip> ToClip(std::string name, const std::vector<float>& samples, int sampleRate);

}  // namespace cf::synth
