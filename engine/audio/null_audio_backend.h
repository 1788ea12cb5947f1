#pragma once
#include <cstddef>
#include <map>
#include <memory>

#include "engine/audio/audio_backend.h"

namespace cf {

// Silence: plays nothing, counts everything. Used headless, in tests and when
// no sound device opens.
class NullAudioBackend : public IAudioBackend {
 public:
  const char* name() const override { return "null"; }
  bool Open(std::string& error) override;
  void Close() override;
  AudioBufferId UploadClip(const AudioClip& clip) override;
  void ReleaseClip(AudioBufferId buffer) override;
  AudioVoiceId StartVoice(AudioBufferId buffer, const AudioVoiceParams& params, float offsetSeconds) override;
  void UpdateVoice(AudioVoiceId voice, const AudioVoiceParams& params) override;
  void SeekVoice(AudioVoiceId voice, float seconds) override;
  void StopVoice(AudioVoiceId voice) override;

  long voicesStarted() const { return voicesStarted_; }
  long voicesStopped() const { return voicesStopped_; }
  std::size_t activeVoices() const { return voices_.size(); }
  long buffersUploaded() const { return buffersUploaded_; }
  std::size_t liveBuffers() const { return buffers_.size(); }
  bool isOpen() const { return open_; }
  // The last parameters a live voice was given, or nullptr.
  const AudioVoiceParams* voiceParams(AudioVoiceId voice) const;

  // A stand-in for a device opened later (the browser's, after the first
  // frame): voices keep their time in the engine, and no clip is made for it.
  static std::unique_ptr<NullAudioBackend> StandIn();
  bool takesClips() const override { return takesClips_; }

 private:
  std::map<AudioVoiceId, AudioVoiceParams> voices_;
  bool takesClips_ = true;
  std::map<AudioBufferId, std::size_t> buffers_;  // id -> bytes
  AudioVoiceId nextVoice_ = 1;
  AudioBufferId nextBuffer_ = 1;
  long voicesStarted_ = 0, voicesStopped_ = 0, buffersUploaded_ = 0;
  bool open_ = false;
};

}  // namespace cf
