/*
 * Builds PCM clips, at once or on first use, and reads their values as floats. Each Create passes
 * through Setup, which checks the format and counts whole frames before the samples are stored. A
 * deferred clip holds a maker function instead; the first query that needs its data runs MakeNow,
 * which moves the made clip's contents into this one.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>

#include "engine/core/log.h"

namespace cf {

// Fields other than the name are set after the checks, so a rejected clip keeps zero frames and
// its default channel count and rate.
bool AudioClip::Setup(std::string clipName, std::size_t values, int channels, int frequency) {
  name = std::move(clipName);
  if ((channels != 1 && channels != 2) || frequency <= 0) {
    Debug::LogWarning("AudioClip '" + name + "': needs 1 or 2 channels and a positive rate; made empty");
    return false;
  }
  channels_ = channels;
  frequency_ = frequency;
  // Whole frames only: 7 values in stereo give 3 frames, and Create then trims the data to 6.
  frames_ = static_cast<int>(values / static_cast<std::size_t>(channels));
  return true;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<std::int16_t> data, int channels,
                                             int frequency) {
  auto c = std::make_shared<AudioClip>();
  c->format_ = AudioSampleFormat::Int16;
  if (c->Setup(std::move(name), data.size(), channels, frequency)) {
    data.resize(static_cast<std::size_t>(c->frames_) * static_cast<std::size_t>(channels));
    c->pcm16_ = std::move(data);
  }
  return c;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> data, int channels, int frequency) {
  auto c = std::make_shared<AudioClip>();
  c->format_ = AudioSampleFormat::Float32;
  if (c->Setup(std::move(name), data.size(), channels, frequency)) {
    data.resize(static_cast<std::size_t>(c->frames_) * static_cast<std::size_t>(channels));
    c->pcmF_ = std::move(data);
  }
  return c;
}

std::shared_ptr<AudioClip> AudioClip::Empty(std::string name) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  return c;
}

std::shared_ptr<AudioClip> AudioClip::Deferred(std::string name, std::function<std::shared_ptr<AudioClip>()> make) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->pending_ = std::move(make);
  return c;
}

std::shared_ptr<AudioClip> AudioClip::Deferred(std::string name, std::function<std::shared_ptr<AudioClip>()> make,
                                               int frames, int frequency) {
  auto c = Deferred(std::move(name), std::move(make));
  if (frames >= 0 && frequency > 0) {
    c->frames_ = frames;
    c->frequency_ = frequency;
    c->sized_ = true;
  }
  return c;
}

void AudioClip::MakeNow() const {
  // Taking the maker out first ends the deferred state, so a maker that asks this clip about
  // itself gets an answer rather than running again without end.
  auto make = std::move(pending_);
  pending_ = nullptr;
  std::shared_ptr<AudioClip> made = make ? make() : nullptr;
  if (!made) {
    if (sized_ && frames_ != 0)
      Debug::LogWarning("Audio: clip '" + name + "' came out empty, not the size it was given");
    frames_ = 0;
    return;
  }
  // The maker may itself return a deferred clip, so its samples are made before they are moved.
  made->Resolve();
  if (sized_ && (made->frames_ != frames_ || made->frequency_ != frequency_))
    Debug::LogWarning("Audio: clip '" + name + "' came out " + std::to_string(made->frames_) + " frames at " +
                      std::to_string(made->frequency_) + " Hz, not the size it was given");
  format_ = made->format_;
  pcm16_ = std::move(made->pcm16_);
  pcmF_ = std::move(made->pcmF_);
  channels_ = made->channels_;
  frequency_ = made->frequency_;
  frames_ = made->frames_;
}

float AudioClip::Sample(int frame, int channel) const {
  Resolve();
  if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0.0f;
  std::size_t i =
      static_cast<std::size_t>(frame) * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel);
  // Dividing by 32768 maps -32768 to -1 and 32767 to just under 1.
  return format_ == AudioSampleFormat::Int16 ? static_cast<float>(pcm16_[i]) / 32768.0f : pcmF_[i];
}

bool AudioClip::GetData(float* out, std::size_t count, int offsetSamples) const {
  // Asking empty() also makes a deferred clip's samples, so channels_ below is the real count.
  if (empty()) return false;
  for (std::size_t k = 0; k < count; ++k) {
    // In stereo, offset 3 and k = 1 give value 7, which is frame 3, channel 1.
    long long v = static_cast<long long>(offsetSamples) * channels_ + static_cast<long long>(k);
    out[k] = Sample(static_cast<int>(v / channels_), static_cast<int>(v % channels_));
  }
  return true;
}

}  // namespace cf
