#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/asset.h"

namespace cf {

enum class AudioSampleFormat { Int16, Float32 };

// PCM sound data: interleaved frames of one (mono) or two (stereo) channels at
// a sample rate. Immutable once made. A clip with no samples is valid: it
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

  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Frames (samples per channel).
  int samples() const { return frames_; }
  float length() const { return frequency_ > 0 ? static_cast<float>(frames_) / static_cast<float>(frequency_) : 0.0f; }
  bool empty() const { return frames_ == 0; }
  AudioSampleFormat format() const { return format_; }
  const std::vector<std::int16_t>& int16Data() const { return pcm16_; }
  const std::vector<float>& floatData() const { return pcmF_; }
  std::size_t memoryBytes() const { return pcm16_.size() * sizeof(std::int16_t) + pcmF_.size() * sizeof(float); }

  // One value in [-1, 1]; 0 outside the clip.
  float Sample(int frame, int channel) const;
  // Copies `count` interleaved values starting at frame `offsetSamples` as
  // floats, zero-filling past the end. False when the clip is empty.
  bool GetData(float* out, std::size_t count, int offsetSamples) const;

 private:
  bool Setup(std::string name, std::size_t values, int channels, int frequency);
  AudioSampleFormat format_ = AudioSampleFormat::Int16;
  std::vector<std::int16_t> pcm16_;
  std::vector<float> pcmF_;
  int channels_ = 1;
  int frequency_ = 44100;
  int frames_ = 0;
};

}  // namespace cf
