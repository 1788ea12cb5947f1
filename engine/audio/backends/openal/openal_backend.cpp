#include "engine/audio/backends/openal/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_engine.h"

namespace cf {

namespace {

// Below this the engine's clock stands still, and OpenAL refuses a pitch of 0.
constexpr float kMinPitch = 1e-3f;
// Sources kept stopped for reuse, so a busy frame does not create and delete them.
constexpr std::size_t kMaxFreeSources = 32;

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

bool Failed() { return alGetError() != AL_NO_ERROR; }

// Without a device, the sound libraries under OpenAL print a screenful of their
// own complaints; the engine's single line says it all. ALSOFT_LOGLEVEL set
// (for debugging a device) lets them through.
#if !defined(__EMSCRIPTEN__)
class QuietStderr {
 public:
  QuietStderr() {
    if (std::getenv("ALSOFT_LOGLEVEL")) return;
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) {
      dup2(null, 2);
    } else if (saved_ >= 0) {
      close(saved_);
      saved_ = -1;
    }
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};
#else
// The browser's OpenAL logs to the console, not to stderr.
struct QuietStderr {
  QuietStderr() {}  // user-provided, so a scoped one is not "unused"
};
#endif

}  // namespace

OpenALBackend::OpenALBackend(std::string deviceName) : requested_(std::move(deviceName)) {}

OpenALBackend::~OpenALBackend() { Close(); }

void OpenALBackend::MakeCurrent() const {
  if (context_ && alcGetCurrentContext() != Ctx(context_)) alcMakeContextCurrent(Ctx(context_));
}

bool OpenALBackend::Open(std::string& error) {
  Close();
  ALCdevice* dev = nullptr;
  ALCcontext* ctx = nullptr;
  {
    QuietStderr quiet;
    dev = alcOpenDevice(requested_.empty() ? nullptr : requested_.c_str());
    if (dev) ctx = alcCreateContext(dev, nullptr);
  }
  if (!dev) {
    error = requested_.empty() ? "no default output device" : "no output device named '" + requested_ + "'";
    return false;
  }
  if (!ctx || alcMakeContextCurrent(ctx) != ALC_TRUE) {
    error = "the device opened but no context could be made";
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    return false;
  }
  device_ = dev;
  context_ = ctx;
  const ALCchar* deviceName = alcGetString(dev, ALC_DEVICE_SPECIFIER);
  opened_ = deviceName ? deviceName : "";
  alGetError();
  // The engine attenuates and pans; the listener stays at the origin.
  alDistanceModel(AL_NONE);
  alListener3f(AL_POSITION, 0, 0, 0);
  alListenerf(AL_GAIN, 1);
  alGetError();
  return true;
}

void OpenALBackend::Close() {
  if (!context_) return;
  MakeCurrent();
  for (auto& [id, v] : voices_) {
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
  }
  voices_.clear();
  for (unsigned s : freeSources_) alDeleteSources(1, &s);
  freeSources_.clear();
  for (auto& [id, b] : buffers_) alDeleteBuffers(1, &b);
  buffers_.clear();
  alGetError();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(Ctx(context_));
  alcCloseDevice(Dev(device_));
  context_ = nullptr;
  device_ = nullptr;
  opened_.clear();
}

// ---- Buffers -------------------------------------------------------------------------

AudioBufferId OpenALBackend::UploadClip(const AudioClip& clip) {
  if (!context_ || clip.empty()) return 0;
  MakeCurrent();
  alGetError();
  // The core API has only 8- and 16-bit formats: float clips are converted.
  std::vector<std::int16_t> converted;
  const std::int16_t* data = clip.int16Data().data();
  std::size_t values = clip.int16Data().size();
  if (clip.format() == AudioSampleFormat::Float32) {
    converted.resize(clip.floatData().size());
    for (std::size_t i = 0; i < converted.size(); ++i)
      converted[i] = static_cast<std::int16_t>(std::lround(std::clamp(clip.floatData()[i], -1.0f, 1.0f) * 32767.0f));
    data = converted.data();
    values = converted.size();
  }
  ALuint name = 0;
  alGenBuffers(1, &name);
  if (Failed() || !name) return 0;
  alBufferData(name, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data,
               static_cast<ALsizei>(values * sizeof(std::int16_t)), clip.frequency());
  if (Failed()) {
    alDeleteBuffers(1, &name);
    alGetError();
    return 0;
  }
  AudioBufferId id = nextBuffer_++;
  buffers_[id] = name;
  return id;
}

void OpenALBackend::ReleaseClip(AudioBufferId buffer) {
  auto it = buffers_.find(buffer);
  if (it == buffers_.end()) return;
  MakeCurrent();
  // OpenAL will not delete a buffer a source still holds.
  for (auto v = voices_.begin(); v != voices_.end();) {
    if (v->second.buffer == buffer) {
      Recycle(v->second.source);
      v = voices_.erase(v);
    } else {
      ++v;
    }
  }
  alDeleteBuffers(1, &it->second);
  alGetError();
  buffers_.erase(it);
}

unsigned OpenALBackend::bufferOf(AudioBufferId buffer) const {
  auto it = buffers_.find(buffer);
  return it == buffers_.end() ? 0 : it->second;
}

// ---- Voices --------------------------------------------------------------------------

unsigned OpenALBackend::AcquireSource() {
  if (!freeSources_.empty()) {
    unsigned s = freeSources_.back();
    freeSources_.pop_back();
    return s;
  }
  ALuint s = 0;
  alGenSources(1, &s);
  if (Failed()) return 0;  // the device's source limit
  return s;
}

void OpenALBackend::Recycle(unsigned source) {
  // Rewound, not just stopped: a reused source must start out initial.
  alSourceRewind(source);
  alSourcei(source, AL_BUFFER, 0);
  if (freeSources_.size() < kMaxFreeSources) {
    freeSources_.push_back(source);
  } else {
    ALuint s = source;
    alDeleteSources(1, &s);
  }
  alGetError();
}

void OpenALBackend::PanPosition(float pan, float out[3]) {
  const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
  out[0] = p;
  out[1] = 0;
  out[2] = -std::sqrt(std::max(0.0f, 1.0f - p * p));
}

void OpenALBackend::Apply(Voice& v, const AudioVoiceParams& p, bool force) {
  // Only changes go out: on the web every call crosses into JavaScript.
  if (force || p.gain != v.applied.gain) alSourcef(v.source, AL_GAIN, std::max(0.0f, p.gain));
  if (force || p.pan != v.applied.pan) {
    float pos[3];
    PanPosition(p.pan, pos);
    alSource3f(v.source, AL_POSITION, pos[0], pos[1], pos[2]);
  }
  if (p.pitch >= kMinPitch && (force || p.pitch != v.applied.pitch)) alSourcef(v.source, AL_PITCH, p.pitch);
  if (force || p.loop != v.applied.loop) alSourcei(v.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
  v.applied = p;
}

void OpenALBackend::SetRunning(Voice& v, bool run) {
  if (run == v.running) return;
  ALint state = AL_INITIAL;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  if (run) {
    // A source that ran to its end stays ended: the engine stops it shortly.
    if (state == AL_INITIAL || state == AL_PAUSED) alSourcePlay(v.source);
  } else if (state == AL_PLAYING) {
    alSourcePause(v.source);
  }
  v.running = run;
}

AudioVoiceId OpenALBackend::StartVoice(AudioBufferId buffer, const AudioVoiceParams& params, float offsetSeconds) {
  auto b = buffers_.find(buffer);
  if (!context_ || b == buffers_.end()) return 0;
  MakeCurrent();
  alGetError();
  ALuint src = AcquireSource();
  if (!src) return 0;
  alSourcei(src, AL_BUFFER, static_cast<ALint>(b->second));
  alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(src, AL_ROLLOFF_FACTOR, 0);
  Voice v;
  v.source = src;
  v.buffer = buffer;
  Apply(v, params, true);
  if (offsetSeconds > 0) alSourcef(src, AL_SEC_OFFSET, offsetSeconds);
  if (Failed()) {
    Recycle(src);
    return 0;
  }
  SetRunning(v, !params.paused && params.pitch >= kMinPitch);
  AudioVoiceId id = nextVoice_++;
  voices_[id] = v;
  return id;
}

void OpenALBackend::UpdateVoice(AudioVoiceId voice, const AudioVoiceParams& params) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  MakeCurrent();
  Apply(it->second, params, false);
  SetRunning(it->second, !params.paused && params.pitch >= kMinPitch);
  alGetError();
}

void OpenALBackend::SeekVoice(AudioVoiceId voice, float seconds) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  MakeCurrent();
  Voice& v = it->second;
  alSourcef(v.source, AL_SEC_OFFSET, std::max(0.0f, seconds));
  // The engine's clock says the voice goes on: bring back one that OpenAL already ended.
  ALint state = AL_INITIAL;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  if (v.running && state == AL_STOPPED) alSourcePlay(v.source);
  alGetError();
}

void OpenALBackend::StopVoice(AudioVoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  MakeCurrent();
  Recycle(it->second.source);
  voices_.erase(it);
}

unsigned OpenALBackend::sourceOf(AudioVoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0 : it->second.source;
}

void InstallOpenALBackend() {
  AudioEngine::SetBackendFactory([] { return std::make_unique<OpenALBackend>(); });
}

}  // namespace cf
