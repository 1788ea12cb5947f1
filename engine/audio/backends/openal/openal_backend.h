#pragma once
// The sound device through the OpenAL 1.1 core API: OpenAL Soft on the desktop,
// emscripten's Web Audio implementation in the browser. The engine owns timing,
// attenuation and panning, so OpenAL is set up to apply nothing of its own: no
// distance model, every source relative to the listener, gain as given.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace cf {

class OpenALBackend : public IAudioBackend {
 public:
  // An empty name opens the default device.
  explicit OpenALBackend(std::string deviceName = {});
  ~OpenALBackend() override;
  OpenALBackend(const OpenALBackend&) = delete;
  OpenALBackend& operator=(const OpenALBackend&) = delete;

  const char* name() const override { return "openal"; }
  bool Open(std::string& error) override;
  void Close() override;
  AudioBufferId UploadClip(const AudioClip& clip) override;
  void ReleaseClip(AudioBufferId buffer) override;
  AudioVoiceId StartVoice(AudioBufferId buffer, const AudioVoiceParams& params, float offsetSeconds) override;
  void UpdateVoice(AudioVoiceId voice, const AudioVoiceParams& params) override;
  void SeekVoice(AudioVoiceId voice, float seconds) override;
  void StopVoice(AudioVoiceId voice) override;

  bool isOpen() const { return context_ != nullptr; }
  // The opened device's name as OpenAL reports it.
  const std::string& deviceName() const { return opened_; }
  std::size_t liveVoices() const { return voices_.size(); }
  std::size_t liveBuffers() const { return buffers_.size(); }
  // OpenAL names behind our ids (0 when unknown), so tests and tools can query them.
  unsigned sourceOf(AudioVoiceId voice) const;
  unsigned bufferOf(AudioBufferId buffer) const;
  // Makes this backend's context current (several worlds may each have one).
  void MakeCurrent() const;

  // Where a pan in [-1, 1] puts a mono source: on the unit circle in front of
  // the listener, right for positive pan (OpenAL looks down -z).
  static void PanPosition(float pan, float out[3]);

 private:
  struct Voice {
    unsigned source = 0;
    AudioBufferId buffer = 0;
    AudioVoiceParams applied;
    bool running = false;  // we asked OpenAL to play and have not paused it since
  };
  void Apply(Voice& v, const AudioVoiceParams& p, bool force);
  void SetRunning(Voice& v, bool run);
  void Recycle(unsigned source);
  unsigned AcquireSource();

  std::string requested_;
  std::string opened_;
  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  std::map<AudioVoiceId, Voice> voices_;
  std::map<AudioBufferId, unsigned> buffers_;
  std::vector<unsigned> freeSources_;
  AudioVoiceId nextVoice_ = 1;
  AudioBufferId nextBuffer_ = 1;
};

// Makes every audio engine created from now on play through OpenAL; one that
// finds no sound device logs one line and plays silence.
void InstallOpenALBackend();

}  // namespace cf
