#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace cf {

class AudioSource;
class AudioListener;

// One playing sound. Owned by the engine; sources find theirs by owner.
struct AudioVoice {
  std::uint32_t id = 0;
  const AudioSource* owner = nullptr;
  Ref<AudioSource> source;
  std::shared_ptr<AudioClip> clip;
  bool oneShot = false;
  float volumeScale = 1;
  double time = 0;         // seconds into the clip, within the current loop
  bool paused = false;     // by its source (listener pause is applied on top)
  bool submitted = false;  // seen by a step: advances from the next one
  bool backendTried = false;
  bool finished = false;
  // Computed in the last audio step.
  float gain = 0;
  float pan = 0;
  float pitch = 1;
  AudioVoiceId backendVoice = 0;
};

// The world's sound: listeners, voices, the backend.
//
// Step runs once per frame in the Render phase (after LateUpdate, so
// positions are final). Playback advances by unscaled (real) time: sounds go
// on when Time.timeScale is 0 and stop only for AudioListener pause. Each step:
// voices advance by dt * pitch (a voice made this frame waits for the next),
// non-looping voices past their end finish, looping ones wrap, then every
// voice's gain is computed:
//   gain = volume * volumeScale * lerp(1, rolloff(distance), spatialBlend) * listener volume
// (0 when muted or without a listener) and handed to the backend.
class AudioEngine : public WorldModule {
 public:
  explicit AudioEngine(World& world);
  ~AudioEngine() override;

  using BackendFactory = std::function<std::unique_ptr<IAudioBackend>()>;
  // How engines made from now on get their backend (the desktop and web apps
  // install OpenAL). The default, and a null factory, give silence.
  static void SetBackendFactory(BackendFactory factory);
  // Opens `backend`; if it has no device, logs one line and uses silence.
  // Voices that were playing carry on with the new backend.
  void UseBackend(std::unique_ptr<IAudioBackend> backend);
  IAudioBackend& backend() { return *backend_; }
  // True when a backend failed to open and silence stands in for it.
  bool fellBack() const { return fellBack_; }

  // AudioListener globals.
  float listenerVolume = 1;
  bool listenerPaused = false;
  AudioListener* activeListener() const;

  // Voices over the engine's life, and those alive now (paused ones included).
  std::uint64_t voicesStarted() const { return voicesStarted_; }
  std::size_t activeVoiceCount() const { return voices_.size(); }
  std::size_t playingVoiceCount() const;
  std::uint64_t voicesDropped() const { return voicesDropped_; }
  // New voices beyond this many are dropped (and counted).
  std::size_t maxVoices = 64;
  const std::vector<AudioVoice>& voices() const { return voices_; }
  std::vector<const AudioVoice*> VoicesOf(const AudioSource* source) const;

  // One frame of playback; called by the world's hook with real time.
  void Step(float realDeltaSeconds);

  // Used by AudioSource and AudioListener.
  AudioVoice* StartVoice(AudioSource* source, std::shared_ptr<AudioClip> clip, bool oneShot, float volumeScale,
                         float offsetSeconds);
  void StopVoices(const AudioSource* source, bool mainOnly);
  void PauseVoices(const AudioSource* source, bool paused);
  AudioVoice* MainVoice(const AudioSource* source);
  const AudioVoice* MainVoice(const AudioSource* source) const;
  void SeekMain(const AudioSource* source, float seconds);
  void AddListener(AudioListener* l);
  void RemoveListener(AudioListener* l);

 private:
  void Compute(AudioVoice& v, const AudioSource& s, bool haveListener);
  void Submit(AudioVoice& v, const AudioSource& s);
  void EraseFinished();
  void Halt(AudioVoice& v);
  AudioBufferId BufferFor(const std::shared_ptr<AudioClip>& clip);
  void ReleaseExpiredBuffers();
  AudioVoiceParams Params(const AudioVoice& v, const AudioSource& s) const;
  bool PausedNow(const AudioVoice& v, const AudioSource& s) const;

  struct Buffer {
    std::weak_ptr<AudioClip> clip;
    AudioBufferId id;
  };

  World& world_;
  World::HookId hook_ = 0;
  std::unique_ptr<IAudioBackend> backend_;
  bool fellBack_ = false;
  std::vector<AudioVoice> voices_;
  std::vector<Buffer> buffers_;
  std::vector<AudioListener*> listeners_;  // by creation index
  Vector3 listenerPos_;
  Vector3 listenerRight_ = Vector3::right();
  std::uint32_t nextVoice_ = 1;
  std::uint64_t voicesStarted_ = 0;
  std::uint64_t voicesDropped_ = 0;
  bool warnedNoListener_ = false;
  bool warnedManyListeners_ = false;
  bool warnedDropped_ = false;
};

}  // namespace cf
