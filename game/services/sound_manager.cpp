/*
 * Plays named effects and one music track from clips loaded into maps by name. The pool in
 * _effects links the effect methods: PlayEffect finds or creates a player under the effect name
 * joined with the caller's key, and pausing, resuming, stopping and lookup need that same joined
 * string. Music goes through one source, created at the first permitted PlayMusic and reused
 * afterwards. Awake must run before playback, as it creates the clip store and, if none was set,
 * the player template.
 */
#include "game/services/sound_manager.h"

#include "engine/resources/resources.h"
#include "game/services/nv_data_manager.h"
#include "game/services/nv_manager.h"

namespace cf {

SoundManager* Sounds() {
  NVManager* nv = NVManager::instance.get();
  return nv ? nv->soundManager.get() : nullptr;
}

void SoundResourcesManager::Awake() {
  // Two clips of the same name share one entry, and the later one loaded replaces the earlier.
  for (auto& c : Resources::LoadAll<AudioClip>(EFFECTS)) effects[c->name] = c;
  for (auto& c : Resources::LoadAll<AudioClip>(MUSICS)) musics[c->name] = c;
}

void SoundManager::Awake() {
  if (NVManager::instance) NVManager::instance->soundManager = Ref<SoundManager>(this);
  GameObject* rc = GameObject::Create("SoundResourcesManager");
  rc->transform()->SetParent(transform(), false);
  _rc = Ref<SoundResourcesManager>(rc->AddComponent<SoundResourcesManager>());
  if (!pfSoundElement) {
    // The pooled player: a quiet source that only plays when asked.
    pfSoundElement = MakePrefab("SoundElement", [](GameObject& root) {
      auto* src = root.AddComponent<AudioSource>();
      src->playOnAwake = false;
      root.AddComponent<SoundElement>()->audioSource = Ref<AudioSource>(src);
    });
  }
}

bool SoundManager::CanEffect() const {
  NVManager* nv = NVManager::instance.get();
  // Both the configuration and the player's saved flag can refuse; a missing manager,
  // configuration or data manager refuses nothing, so effects also play without services.
  if (nv && nv->config && !nv->config->SoundEffect) return false;
  if (nv && nv->dataManager && !nv->dataManager->GetSoundEffect()) return false;
  return true;
}

bool SoundManager::CanMusic() const {
  NVManager* nv = NVManager::instance.get();
  if (nv && nv->config && !nv->config->SoundMusic) return false;
  if (nv && nv->dataManager && !nv->dataManager->GetSoundMusic()) return false;
  return true;
}

void SoundManager::ClearDestroyedEffectObjects() {
  for (auto it = _effects.begin(); it != _effects.end();) {
    // Drops entries whose player or source is gone, so that PlayEffect can dereference what it
    // finds next. erase returns the following iterator, which keeps the loop valid.
    if (!it->second || !it->second->audioSource)
      it = _effects.erase(it);
    else
      ++it;
  }
}

AudioSource* SoundManager::PlayEffect(const std::string& soundName, float volume, float pitch, Transform* spacialParent,
                                      float spacialMaxDistance, bool loop, const std::string& key, float delta) {
  ClearDestroyedEffectObjects();
  if (!CanEffect()) return nullptr;
  auto clip = GetEffectAudioClip(soundName);
  if (!clip) {
    Debug::LogError("[SOUNDMANAGER] EFFECT NOT FOUND " + soundName);
    return nullptr;
  }
  std::string poolKey = soundName + key;
  auto it = _effects.find(poolKey);
  // Repeat guard: with a delta of 0.03, a play at 2.00 blocks the same pool key until 2.03, so a
  // call at 2.02 returns null. A refused call does not extend the wait.
  if (it != _effects.end() && Time::time() < it->second->time) return nullptr;
  SoundElement* e = nullptr;
  if (it != _effects.end()) {
    e = it->second.get();
  } else {
    GameObject* go = Instantiate(*pfSoundElement, transform());
    go->name = "AudioSourceEffects-" + soundName;
    e = go->GetComponent<SoundElement>();
    if (!e || !e->audioSource) {
      Debug::LogError("[SOUNDMANAGER] the pooled player template has no SoundElement");
      return nullptr;
    }
    Ref<SoundManager> self(this);
    // A player moved under a spatial parent is destroyed along with it; removing its entry makes
    // the next call build a new one.
    e->onDestroyAction = [self, poolKey] {
      if (self) self->_effects.erase(poolKey);
    };
    _effects[poolKey] = Ref<SoundElement>(e);
  }
  e->time = Time::time() + delta;
  AudioSource* src = e->audioSource.get();
  src->volume = volume;
  src->pitch = pitch;
  if (spacialParent) {
    e->transform()->SetParent(spacialParent, false);
    e->transform()->SetLocalPosition(Vector3::zero());
    src->maxDistance = spacialMaxDistance;
    src->spatialBlend = 1;
    // With a maximum distance of 10, the volume is 1 at distance 0, 0.6 at 3 and 0 at 10.
    src->rolloffMode = AudioRolloffMode::Custom;
    // Full volume near the source, fading to silence at the maximum distance.
    src->customRolloff = {{0, 1}, {spacialMaxDistance * 0.3f, 0.6f}, {spacialMaxDistance, 0}};
  }
  // A looping sound takes over the source's clip so that it can be paused and resumed; a one-shot
  // can overlap another still sounding on the same source.
  if (loop) {
    src->clip = clip;
    src->loop = true;
    src->Play();
  } else {
    src->PlayOneShot(clip, 1);
  }
  ++_played;
  return src;
}

void SoundManager::PauseEffect(const std::string& name) {
  auto it = _effects.find(name);
  if (it == _effects.end()) return;
  AudioSource* s = it->second ? it->second->audioSource.get() : nullptr;
  if (s && s->loop)
    s->Pause();
  else
    Debug::LogError("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING " + name);
}

void SoundManager::UnPauseEffect(const std::string& name) {
  auto it = _effects.find(name);
  if (it == _effects.end()) return;
  AudioSource* s = it->second ? it->second->audioSource.get() : nullptr;
  if (s && s->loop)
    s->UnPause();
  else
    Debug::LogError("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING " + name);
}

void SoundManager::StopEffect(const std::string& name) {
  if (AudioSource* s = GetEffectAudioSource(name)) s->Stop();
}

AudioSource* SoundManager::GetEffectAudioSource(const std::string& name) {
  auto it = _effects.find(name);
  if (it != _effects.end() && it->second && it->second->audioSource) return it->second->audioSource.get();
  Debug::LogError("[SOUNDMANAGER] EFFECT NOT FOUND " + name);
  return nullptr;
}

void SoundManager::PlayMusic(const std::string& musicName, float volume) {
  // A request made while music is off is dropped, not remembered for later.
  if (!CanMusic()) return;
  if (!_audioSourceMusics) {
    GameObject* go = GameObject::Create("AudioSourceMusics");
    go->transform()->SetParent(transform(), false);
    auto* src = go->AddComponent<AudioSource>();
    src->playOnAwake = false;
    src->loop = true;
    _audioSourceMusics = Ref<AudioSource>(src);
  }
  auto clip = GetMusicAudioClip(musicName);
  // A missing clip returns before the source is changed, so a track already playing goes on.
  if (!clip) {
    Debug::LogError("[SOUNDMANAGER] MUSIC NOT FOUND " + musicName);
    return;
  }
  _audioSourceMusics->clip = clip;
  _audioSourceMusics->volume = volume;
  _audioSourceMusics->Play();
}

void SoundManager::PauseMusic() {
  if (_audioSourceMusics) _audioSourceMusics->Pause();
}

void SoundManager::UnPauseMusic() {
  if (_audioSourceMusics && CanMusic()) _audioSourceMusics->UnPause();
}

void SoundManager::StopMusic() {
  CF_FAIL_NULL(_audioSourceMusics);
  _audioSourceMusics->Stop();
  _audioSourceMusics->clip = nullptr;
}

void SoundManager::CheckStartStopMusic() {
  CF_FAIL_NULL(_audioSourceMusics);
  NVManager* nv = NVManager::instance.get();
  // Looks at the player's flag alone and takes a missing data manager as on. Pausing keeps the
  // position, so switching music back on resumes the track instead of restarting it.
  bool on = !(nv && nv->dataManager) || nv->dataManager->GetSoundMusic();
  if (on)
    _audioSourceMusics->UnPause();
  else
    _audioSourceMusics->Pause();
}

std::shared_ptr<AudioClip> SoundManager::GetEffectAudioClip(const std::string& name) const {
  CF_FAIL_NULL(_rc, nullptr);
  auto it = _rc->effects.find(name);
  return it == _rc->effects.end() ? nullptr : it->second;
}

std::shared_ptr<AudioClip> SoundManager::GetMusicAudioClip(const std::string& name) const {
  CF_FAIL_NULL(_rc, nullptr);
  auto it = _rc->musics.find(name);
  return it == _rc->musics.end() ? nullptr : it->second;
}

}  // namespace cf
