/*
 * Turns calls on a source into operations on voices held by its world's AudioEngine, which tells
 * them apart by the source's pointer. The source keeps its settings and a pending start time;
 * playing state, position and gain are read back from the engine. Starting a voice needs an
 * enabled source, while stopping, pausing and queries also work when no engine is found.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace cf {

namespace {
AudioEngine& EngineOf(const Component& c) { return c.gameObject()->world().Module<AudioEngine>(); }
AudioEngine* FindEngine(const Component& c) {
  return c.gameObject() ? c.gameObject()->world().FindModule<AudioEngine>() : nullptr;
}
}  // namespace

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Debug::LogWarning("Can not play a disabled audio source ('" + name() + "')");
    return;
  }
  if (!clip) return;
  // Used once: after SetTime(2) with no main voice, this Play starts at 2 s and a following one at
  // 0. A null clip returns earlier and keeps the pending time.
  const float offset = pendingTime_;
  pendingTime_ = 0;
  EngineOf(*this).StartVoice(this, clip, false, 1, offset);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot) {
    Debug::LogWarning("PlayOneShot was called with no AudioClip ('" + name() + "')");
    return;
  }
  if (!isActiveAndEnabled()) {
    Debug::LogWarning("Can not play a disabled audio source ('" + name() + "')");
    return;
  }
  EngineOf(*this).StartVoice(this, oneShot, true, volumeScale, 0);
}

void AudioSource::Stop() {
  pendingTime_ = 0;
  if (auto* e = FindEngine(*this)) e->StopVoices(this, false);
}

void AudioSource::Pause() {
  if (auto* e = FindEngine(*this)) e->PauseVoices(this, true);
}

void AudioSource::UnPause() {
  if (auto* e = FindEngine(*this)) e->PauseVoices(this, false);
}

bool AudioSource::isPlaying() const {
  // One-shots count too. Only the source's own pause is checked, so a voice held by the listener
  // pause still reports true.
  if (auto* e = FindEngine(*this))
    for (const AudioVoice* v : e->VoicesOf(this))
      if (!v->paused) return true;
  return false;
}

float AudioSource::time() const {
  if (auto* e = FindEngine(*this))
    if (const AudioVoice* v = e->MainVoice(this)) return static_cast<float>(v->time);
  return pendingTime_;
}

void AudioSource::SetTime(float seconds) {
  seconds = std::max(0.0f, seconds);
  if (auto* e = FindEngine(*this))
    if (e->MainVoice(this)) {
      e->SeekMain(this, seconds);
      return;
    }
  pendingTime_ = seconds;
}

float AudioSource::effectiveGain() const {
  if (auto* e = FindEngine(*this))
    if (const AudioVoice* v = e->MainVoice(this)) return v->gain;
  return 0.0f;
}

float AudioSource::GetAttenuation(float distance) const {
  // The floor keeps the logarithmic division away from zero, and hi >= lo is what std::clamp
  // requires.
  const float lo = std::max(minDistance, 1e-4f);
  const float hi = std::max(maxDistance, lo);
  distance = std::max(0.0f, distance);
  switch (rolloffMode) {
    // With distances 1 and 500, 4 units gives 0.25; from 500 on it stays at 0.002 and never
    // reaches 0.
    case AudioRolloffMode::Logarithmic: return lo / std::clamp(distance, lo, hi);
    case AudioRolloffMode::Linear:
      if (hi <= lo) return distance <= lo ? 1.0f : 0.0f;
      return 1.0f - Mathf::Clamp01((distance - lo) / (hi - lo));
    case AudioRolloffMode::Custom: {
      const auto& k = customRolloff;
      if (k.empty()) return 1.0f;
      if (distance <= k.front().distance) return Mathf::Clamp01(k.front().volume);
      // Finds the first key at or beyond the distance, so keys must be sorted. Keys (0, 1) and
      // (10, 0.5) at distance 4 give t = 0.4 and volume 0.8.
      for (std::size_t i = 1; i < k.size(); ++i)
        if (distance <= k[i].distance) {
          const float span = k[i].distance - k[i - 1].distance;
          const float t = span > 0 ? (distance - k[i - 1].distance) / span : 1.0f;
          return Mathf::Clamp01(Mathf::LerpUnclamped(k[i - 1].volume, k[i].volume, t));
        }
      return Mathf::Clamp01(k.back().volume);
    }
  }
  return 1.0f;
}

AudioSource* AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vector3 position, float volume) {
  if (!clip) return nullptr;
  GameObject* go = GameObject::Create("One shot audio");
  go->transform()->SetPosition(position);
  auto* s = go->AddComponent<AudioSource>();
  s->clip = clip;
  s->spatialBlend = 1;
  s->volume = volume;
  // Started by hand, because the clip was still null while AddComponent ran.
  s->Play();
  // Like any game object it goes in game time; scaled so a slowed game does not cut the sound.
  const float scale = std::max(Time::timeScale(), 0.01f);
  // A 2 s clip at timeScale 0.5 gets a delay of 1 game second, which lasts 2 real seconds.
  Destroy(go, clip->length() * scale);
  return s;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  // Ends one-shots as well, but unlike Stop leaves pendingTime_ for the next Play.
  if (auto* e = FindEngine(*this)) e->StopVoices(this, false);
}

void AudioSource::OnDestroy() {
  if (auto* e = FindEngine(*this)) e->StopVoices(this, false);
}

}  // namespace cf
