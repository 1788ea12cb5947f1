/*
 * Does the bookkeeping of an audio device without making sound: uploads and voices become entries
 * in two maps, and running totals count them. Close empties the maps but keeps the totals and the
 * next ids, so an id from before a Close is not handed out again. Ids start at 1, which leaves 0
 * free to mean that no voice started.
 */
#include "engine/audio/null_audio_backend.h"

#include "engine/audio/audio_clip.h"

namespace cf {

std::unique_ptr<NullAudioBackend> NullAudioBackend::StandIn() {
  auto b = std::make_unique<NullAudioBackend>();
  b->takesClips_ = false;
  return b;
}

bool NullAudioBackend::Open(std::string& /*error*/) {
  open_ = true;
  return true;
}

void NullAudioBackend::Close() {
  voices_.clear();
  buffers_.clear();
  open_ = false;
}

AudioBufferId NullAudioBackend::UploadClip(const AudioClip& clip) {
  AudioBufferId id = nextBuffer_++;
  buffers_[id] = clip.memoryBytes();
  ++buffersUploaded_;
  return id;
}

void NullAudioBackend::ReleaseClip(AudioBufferId buffer) { buffers_.erase(buffer); }

AudioVoiceId NullAudioBackend::StartVoice(AudioBufferId buffer, const AudioVoiceParams& params, float /*offset*/) {
  // A released or unknown buffer starts nothing and leaves the count alone.
  if (!buffers_.count(buffer)) return 0;
  AudioVoiceId id = nextVoice_++;
  voices_[id] = params;
  ++voicesStarted_;
  return id;
}

void NullAudioBackend::UpdateVoice(AudioVoiceId voice, const AudioVoiceParams& params) {
  auto it = voices_.find(voice);
  if (it != voices_.end()) it->second = params;
}

void NullAudioBackend::SeekVoice(AudioVoiceId /*voice*/, float /*seconds*/) {}

void NullAudioBackend::StopVoice(AudioVoiceId voice) {
  // Stopping a voice twice counts once, and voices dropped by Close are not counted.
  if (voices_.erase(voice)) ++voicesStopped_;
}

const AudioVoiceParams* NullAudioBackend::voiceParams(AudioVoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? nullptr : &it->second;
}

}  // namespace cf
