#pragma once
#include <cstdint>
#include <string>

namespace cf {

class AudioClip;

using AudioBufferId = std::uint32_t;  // 0: none
using AudioVoiceId = std::uint32_t;   // 0: none

// What a backend voice should sound like now. The engine owns playback time
// and attenuation; a backend only plays buffers at a gain, pan and pitch.
struct AudioVoiceParams {
  float gain = 1;   // final linear gain, attenuation and listener volume included
  float pan = 0;    // -1 left .. 1 right
  float pitch = 1;  // playback rate, >= 0
  bool loop = false;
  bool paused = false;
};

// A sound device. All calls come from the main thread, during the audio step
// of a frame (and at engine shutdown), never from a callback.
class IAudioBackend {
 public:
  virtual ~IAudioBackend() = default;
  virtual const char* name() const = 0;
  // Opens the device; false with a reason when there is none.
  virtual bool Open(std::string& error) = 0;
  virtual void Close() = 0;
  // Clip data, uploaded once before a clip's first voice and released when the
  // clip is gone or the engine shuts down. Never called for an empty clip.
  virtual AudioBufferId UploadClip(const AudioClip& clip) = 0;
  virtual void ReleaseClip(AudioBufferId buffer) = 0;
  // Starts a voice `offsetSeconds` into the buffer; 0 when it cannot.
  virtual AudioVoiceId StartVoice(AudioBufferId buffer, const AudioVoiceParams& params, float offsetSeconds) = 0;
  // Called every frame for every live voice.
  virtual void UpdateVoice(AudioVoiceId voice, const AudioVoiceParams& params) = 0;
  virtual void SeekVoice(AudioVoiceId voice, float seconds) = 0;
  virtual void StopVoice(AudioVoiceId voice) = 0;
  // After the frame's voice changes, so a backend may batch them.
  virtual void EndFrame() {}
  // False for a stand-in until the real device opens: no clip is made or
  // uploaded for it, so nothing is synthesised for a sound nobody hears.
  virtual bool takesClips() const { return true; }
};

}  // namespace cf
