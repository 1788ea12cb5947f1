#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"

namespace cf {

enum class AudioSampleFormat { Int16, Float32 };

// PCM sound data: interleaved frames of one (mono) or two (stereo) channels at
// a sample rate. Immutable once made (a deferred clip is made on first use). A clip with no samples is valid: it
// plays as silence of length 0.
class AudioClip : public Asset {
 public:
  AudioClip() = default;

  // Bad input (channels not 1 or 2, a rate <= 0) gives an empty clip and a
  // warning; a trailing partial frame is dropped.
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<std::int16_t> interleaved, int channels,
                                           int frequency);
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> interleaved, int channels,
                                           int frequency);
  static std::shared_ptr<AudioClip> Empty(std::string name);
  // A clip whose samples are made the first time anything about it is asked
  // (its length, its data): loading many generated clips then costs nothing
  // until one plays. `make` may return null, which gives an empty clip.
  static std::shared_ptr<AudioClip> Deferred(std::string name, std::function<std::shared_ptr<AudioClip>()> make);
  // The same, when the maker knows the clip's size beforehand: its length is
  // then answered without making the samples (a voice can run on a silent
  // stand-in device without them).
  static std::shared_ptr<AudioClip> Deferred(std::string name, std::function<std::shared_ptr<AudioClip>()> make,
                                             int frames, int frequency);
  // Whether the samples have been made (always true for clips not deferred).
  bool ready() const { return !pending_; }

  int channels() const { return Resolve().channels_; }
  int frequency() const { return Resolve().frequency_; }
  // Frames (samples per channel).
  int samples() const { return Resolve().frames_; }
  float length() const {
    if (!sized_) Resolve();
    return frequency_ > 0 ? static_cast<float>(frames_) / static_cast<float>(frequency_) : 0.0f;
  }
  bool empty() const { return Resolve().frames_ == 0; }
  AudioSampleFormat format() const { return Resolve().format_; }
  const std::vector<std::int16_t>& int16Data() const { return Resolve().pcm16_; }
  const std::vector<float>& floatData() const { return Resolve().pcmF_; }
  std::size_t memoryBytes() const {
    Resolve();
    return pcm16_.size() * sizeof(std::int16_t) + pcmF_.size() * sizeof(float);
  }

  // One value in [-1, 1]; 0 outside the clip.
  float Sample(int frame, int channel) const;
  // Copies `count` interleaved values starting at frame `offsetSamples` as
  // floats, zero-filling past the end. False when the clip is empty.
  bool GetData(float* out, std::size_t count, int offsetSamples) const;

 private:
  const AudioClip& Resolve() const {
    if (pending_) MakeNow();
    return *this;
  }
  void MakeNow() const;
  bool Setup(std::string name, std::size_t values, int channels, int frequency);
  // Mutable only so a deferred clip can fill them in on first use.
  mutable AudioSampleFormat format_ = AudioSampleFormat::Int16;
  mutable std::vector<std::int16_t> pcm16_;
  mutable std::vector<float> pcmF_;
  mutable int channels_ = 1;
  mutable int frequency_ = 44100;
  mutable int frames_ = 0;
  // Set for a deferred clip until its samples are made (fields above are filled then).
  mutable std::function<std::shared_ptr<AudioClip>()> pending_;
  // frames_ and frequency_ were given before the samples were made.
  bool sized_ = false;
};

}  // namespace cf
