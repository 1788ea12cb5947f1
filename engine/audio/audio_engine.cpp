/*
 * Runs the sounds of one world: it keeps the voices and their playback time, and tells a backend
 * device what to play. StartVoice only adds to the list; the backend first hears of a voice in
 * Step, which runs as a late Render hook. Step advances each voice, works out its gain, pan and
 * pitch from its source and the active listener, submits it, then drops finished voices and the
 * buffers of clips that are gone. Because time is kept here, sounds can end on schedule even when
 * the device plays nothing.
 */
#include "engine/audio/audio_engine.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace cf {

namespace {

AudioEngine::BackendFactory& Factory() {
  static AudioEngine::BackendFactory factory;
  return factory;
}

// Compares shared ownership, not addresses, so it works on an expired weak pointer, and a new clip
// at a freed clip's address does not match the old one.
bool SameClip(const std::weak_ptr<AudioClip>& a, const std::shared_ptr<AudioClip>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

AudioEngine::AudioEngine(World& world) : world_(world) {
  auto& make = Factory();
  std::unique_ptr<IAudioBackend> b = make ? make() : nullptr;
  UseBackend(b ? std::move(b) : std::make_unique<NullAudioBackend>());
  // After LateUpdate and the other render hooks: positions are final.
  hook_ = world_.AddHook(
      FramePhase::Render, [this] { Step(world_.time().unscaledDeltaTime); }, 1000);
}

AudioEngine::~AudioEngine() {
  // The hook goes first so that no Step runs on a half-destroyed engine; voices stop before the
  // buffers they play are released, and the device closes last.
  world_.RemoveHook(hook_);
  for (auto& v : voices_) Halt(v);
  voices_.clear();
  for (auto& b : buffers_) backend_->ReleaseClip(b.id);
  buffers_.clear();
  backend_->Close();
}

void AudioEngine::SetBackendFactory(BackendFactory factory) { Factory() = std::move(factory); }

// Voices outlive a change of device. Their backend ids and buffers belong to the old one, so these
// are given up before it closes; clearing backendTried lets the next Step start each voice on the
// new device at its current time.
void AudioEngine::UseBackend(std::unique_ptr<IAudioBackend> next) {
  if (!next) next = std::make_unique<NullAudioBackend>();
  if (backend_) {
    for (auto& v : voices_) {
      Halt(v);
      v.backendTried = false;
    }
    for (auto& b : buffers_) backend_->ReleaseClip(b.id);
    buffers_.clear();
    backend_->Close();
  }
  std::string error;
  fellBack_ = false;
  if (!next->Open(error)) {
    Debug::Log(std::string("Audio: no sound device (") + next->name() + (error.empty() ? "" : ": " + error) +
               "); playing silence");
    next = std::make_unique<NullAudioBackend>();
    std::string ignored;
    next->Open(ignored);
    fellBack_ = true;
  }
  backend_ = std::move(next);
}

// AddListener keeps the list in creation order, so the oldest enabled listener wins, whatever
// order they were enabled in.
AudioListener* AudioEngine::activeListener() const {
  for (AudioListener* l : listeners_)
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

std::size_t AudioEngine::playingVoiceCount() const {
  std::size_t n = 0;
  for (auto& v : voices_) {
    const AudioSource* s = v.source.get();
    if (s && !v.finished && !PausedNow(v, *s)) ++n;
  }
  return n;
}

std::vector<const AudioVoice*> AudioEngine::VoicesOf(const AudioSource* source) const {
  std::vector<const AudioVoice*> out;
  for (auto& v : voices_)
    if (v.owner == source && !v.finished) out.push_back(&v);
  return out;
}

// ---- Voices ------------------------------------------------------------------------

AudioVoice* AudioEngine::StartVoice(AudioSource* source, std::shared_ptr<AudioClip> clip, bool oneShot,
                                    float volumeScale, float offsetSeconds) {
  if (!source || !clip) return nullptr;
  // A source has at most one main voice, so a new one replaces it. Doing this before the limit
  // check lets a playing source restart its sound when all slots are taken.
  if (!oneShot) StopVoices(source, true);
  if (voices_.size() >= maxVoices) {
    ++voicesDropped_;
    if (!warnedDropped_) {
      warnedDropped_ = true;
      Debug::LogWarning("Audio: more than " + std::to_string(maxVoices) + " voices; new sounds are dropped");
    }
    return nullptr;
  }
  AudioVoice v;
  v.id = nextVoice_++;
  v.owner = source;
  v.source = Ref<AudioSource>(source);
  v.oneShot = oneShot;
  v.volumeScale = volumeScale;
  const double len = clip->length();
  v.time = len > 0 ? std::clamp(static_cast<double>(offsetSeconds), 0.0, len) : 0.0;
  // An offset at or past the end starts from the beginning: 5 s into a 2 s clip is clamped to 2,
  // then becomes 0.
  if (v.time >= len) v.time = 0;
  v.clip = std::move(clip);
  v.pitch = std::max(0.0f, source->pitch);
  ++voicesStarted_;
  voices_.push_back(std::move(v));
  // This points into voices_, so starting or erasing voices later may leave it dangling.
  return &voices_.back();
}

void AudioEngine::StopVoices(const AudioSource* source, bool mainOnly) {
  bool any = false;
  for (auto& v : voices_)
    if (v.owner == source && !v.finished && (!mainOnly || !v.oneShot)) {
      Halt(v);
      v.finished = true;
      any = true;
    }
  if (any) EraseFinished();
}

void AudioEngine::PauseVoices(const AudioSource* source, bool paused) {
  for (auto& v : voices_)
    if (v.owner == source && !v.finished) v.paused = paused;
}

AudioVoice* AudioEngine::MainVoice(const AudioSource* source) {
  for (auto& v : voices_)
    if (v.owner == source && !v.oneShot && !v.finished) return &v;
  return nullptr;
}

const AudioVoice* AudioEngine::MainVoice(const AudioSource* source) const {
  return const_cast<AudioEngine*>(this)->MainVoice(source);
}

void AudioEngine::SeekMain(const AudioSource* source, float seconds) {
  AudioVoice* v = MainVoice(source);
  if (!v) return;
  const double len = v->clip ? v->clip->length() : 0.0;
  // Unlike in StartVoice, a seek to the very end is kept, so a later unpaused Step ends the sound,
  // or wraps it if it loops. A voice not yet on the device starts from this time when submitted.
  v->time = len > 0 ? std::clamp(static_cast<double>(seconds), 0.0, len) : 0.0;
  if (v->backendVoice) backend_->SeekVoice(v->backendVoice, static_cast<float>(v->time));
}

void AudioEngine::Halt(AudioVoice& v) {
  if (v.backendVoice) backend_->StopVoice(v.backendVoice);
  v.backendVoice = 0;
}

void AudioEngine::EraseFinished() {
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const AudioVoice& v) { return v.finished; }),
                voices_.end());
}

// ---- Listeners --------------------------------------------------------------------

void AudioEngine::AddListener(AudioListener* l) {
  if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) return;
  auto at = std::upper_bound(listeners_.begin(), listeners_.end(), l->creationIndex(),
                             [](std::uint64_t idx, const AudioListener* x) { return idx < x->creationIndex(); });
  listeners_.insert(at, l);
  if (listeners_.size() > 1 && !warnedManyListeners_) {
    warnedManyListeners_ = true;
    Debug::LogWarning("Audio: more than one AudioListener is enabled; '" + listeners_.front()->name() +
                      "' is the one heard from");
  }
}

void AudioEngine::RemoveListener(AudioListener* l) {
  auto it = std::find(listeners_.begin(), listeners_.end(), l);
  if (it != listeners_.end()) listeners_.erase(it);
}

// ---- The step ----------------------------------------------------------------------

bool AudioEngine::PausedNow(const AudioVoice& v, const AudioSource& s) const {
  return v.paused || (listenerPaused && !s.ignoreListenerPause);
}

AudioVoiceParams AudioEngine::Params(const AudioVoice& v, const AudioSource& s) const {
  AudioVoiceParams p;
  p.gain = v.gain;
  p.pan = v.pan;
  p.pitch = v.pitch;
  p.loop = !v.oneShot && s.loop;
  p.paused = PausedNow(v, s);
  return p;
}

void AudioEngine::Compute(AudioVoice& v, const AudioSource& s, bool haveListener) {
  float gain = s.mute ? 0.0f : std::max(0.0f, s.volume) * std::max(0.0f, v.volumeScale);
  float pan = Mathf::Clamp(s.panStereo, -1.0f, 1.0f);
  const float blend = Mathf::Clamp01(s.spatialBlend);
  if (!haveListener) {
    gain = 0;
  } else if (blend > 0) {
    Vector3 d = s.transform()->position() - listenerPos_;
    float dist = d.magnitude();
    // Blends between no attenuation and the full curve: at attenuation 0.25 and blend 0.5 the
    // factor is 0.625.
    gain *= 1.0f + (s.GetAttenuation(dist) - 1.0f) * blend;
    // The direction's share along the listener's right axis is the pan; a source almost on top of
    // the listener is centred, which also avoids dividing by zero.
    float side = dist > 1e-5f ? Vector3::Dot(d / dist, listenerRight_) : 0.0f;
    pan += (side - pan) * blend;
  }
  if (!s.ignoreListenerVolume) gain *= std::max(0.0f, listenerVolume);
  v.gain = gain;
  v.pan = pan;
  v.pitch = std::max(0.0f, s.pitch);
}

void AudioEngine::Submit(AudioVoice& v, const AudioSource& s) {
  AudioVoiceParams p = Params(v, s);
  if (!v.backendVoice && !v.backendTried) {
    // One try per voice and device: after a failure the voice runs on silently rather than asking
    // again every frame.
    v.backendTried = true;
    AudioBufferId buf = BufferFor(v.clip);
    if (buf) v.backendVoice = backend_->StartVoice(buf, p, static_cast<float>(v.time));
  } else if (v.backendVoice) {
    backend_->UpdateVoice(v.backendVoice, p);
  }
}

AudioBufferId AudioEngine::BufferFor(const std::shared_ptr<AudioClip>& clip) {
  // takesClips() comes before empty(), because empty() would make a deferred clip's samples for a
  // device that does not want them.
  if (!clip || !backend_->takesClips() || clip->empty()) return 0;
  for (auto& b : buffers_)
    if (SameClip(b.clip, clip)) return b.id;
  AudioBufferId id = backend_->UploadClip(*clip);
  // The entry holds the clip weakly, so the cache does not keep it alive; a failed upload is not
  // stored and is tried again for the next voice.
  if (id) buffers_.push_back({clip, id});
  return id;
}

void AudioEngine::ReleaseExpiredBuffers() {
  bool any = false;
  for (auto& b : buffers_)
    if (b.clip.expired()) {
      backend_->ReleaseClip(b.id);
      b.id = 0;
      any = true;
    }
  if (any)
    buffers_.erase(std::remove_if(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return b.id == 0; }),
                   buffers_.end());
}

void AudioEngine::Step(float realDelta) {
  const double dt = std::max(0.0f, realDelta);
  AudioListener* listener = activeListener();
  if (listener) {
    listenerPos_ = listener->transform()->position();
    listenerRight_ = listener->transform()->right();
  } else if (!voices_.empty() && !warnedNoListener_) {
    warnedNoListener_ = true;
    Debug::LogWarning("Audio: no AudioListener is enabled; sounds are silent");
  }

  for (auto& v : voices_) {
    const AudioSource* s = v.source.get();
    if (!s || v.finished) {
      Halt(v);
      // Finished voices are marked here and erased after the loop, as erasing now would upset the
      // iteration.
      v.finished = true;
      continue;
    }
    const double len = v.clip->length();
    if (!v.submitted) {
      // The first Step leaves the time alone, so a voice begins at its exact start offset rather
      // than one frame in.
      v.submitted = true;
      if (len <= 0) {  // nothing to hear: over as soon as it began
        v.finished = true;
        continue;
      }
    } else if (!PausedNow(v, *s)) {
      v.time += dt * std::max(0.0f, s->pitch);
      if (v.time >= len) {
        if (!v.oneShot && s->loop) {
          // Keeps the overshoot so that loops stay in time: 2.2 s in a 2 s clip goes on at 0.2.
          v.time = std::fmod(v.time, len);
        } else {
          Halt(v);
          v.finished = true;
          continue;
        }
      }
    }
    Compute(v, *s, listener != nullptr);
    Submit(v, *s);
  }
  EraseFinished();
  // Runs after EraseFinished, since a finished voice may hold the last reference to its clip.
  ReleaseExpiredBuffers();
  backend_->EndFrame();
}

}  // namespace cf
