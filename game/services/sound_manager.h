#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace cf {

// One pooled player: its source, the game time before which it does not play
// again, and what to do when its object goes.
class SoundElement : public Component {
 public:
  Ref<AudioSource> audioSource;
  float time = 0;
  std::function<void()> onDestroyAction;
  void OnDestroy() override {
    if (onDestroyAction) onDestroyAction();
  }
};

// The loaded clips, by asset name.
class SoundResourcesManager : public Component {
 public:
  static inline const std::string EFFECTS = "Sounds/Effects";
  static inline const std::string MUSICS = "Sounds/Musics";
  std::map<std::string, std::shared_ptr<AudioClip>> effects;
  std::map<std::string, std::shared_ptr<AudioClip>> musics;
  void Awake() override;
};

// Every sound of the game: named effects on pooled players (one per effect name
// and caller key, each with a repeat guard) and one looping music track.
class SoundManager : public Component {
 public:
  struct SoundEffectSetup {
    float delta = 0.03f;
    std::string key;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    Transform* spacialParent = nullptr;
    float spacialMaxDistance = 10;
  };

  PrefabRef pfSoundElement;

  int executionOrder() const override { return -10; }
  void Awake() override;

  AudioSource* PlayEffect(const std::string& soundName, float volume, float pitch, Transform* spacialParent,
                          float spacialMaxDistance, bool loop, const std::string& key, float delta);
  AudioSource* PlayEffect(const std::string& soundName, float volume = 1, const std::string& key = "",
                          float delta = 0.03f) {
    return PlayEffect(soundName, volume, 1, nullptr, 10, false, key, delta);
  }
  AudioSource* PlayEffect(const std::string& soundName, float volume, float pitch, const std::string& key = "",
                          float delta = 0.03f) {
    return PlayEffect(soundName, volume, pitch, nullptr, 10, false, key, delta);
  }
  AudioSource* PlayEffect(const std::string& soundName, float volume, float pitch, bool loop,
                          const std::string& key = "", float delta = 0.03f) {
    return PlayEffect(soundName, volume, pitch, nullptr, 10, loop, key, delta);
  }
  AudioSource* PlayEffect(const std::string& soundName, const SoundEffectSetup& s) {
    return PlayEffect(soundName, s.volume, s.pitch, s.spacialParent, s.spacialMaxDistance, s.loop, s.key, s.delta);
  }

  void PauseEffect(const std::string& name);
  void UnPauseEffect(const std::string& name);
  void StopEffect(const std::string& name);
  AudioSource* GetEffectAudioSource(const std::string& name);
  void ClearDestroyedEffectObjects();

  bool CanMusic() const;
  void PlayMusic(const std::string& musicName, float volume);
  void PauseMusic();
  void UnPauseMusic();
  void StopMusic();
  void CheckStartStopMusic();
  AudioSource* GetMusicAudiosource() const { return _audioSourceMusics.get(); }

  std::shared_ptr<AudioClip> GetEffectAudioClip(const std::string& name) const;
  std::shared_ptr<AudioClip> GetMusicAudioClip(const std::string& name) const;

  std::size_t poolSize() const { return _effects.size(); }
  long effectsPlayed() const { return _played; }

 private:
  bool CanEffect() const;
  Ref<AudioSource> _audioSourceMusics;
  std::map<std::string, Ref<SoundElement>> _effects;
  Ref<SoundResourcesManager> _rc;
  long _played = 0;
};

// The services' sound manager, or nullptr (headless tests without services).
SoundManager* Sounds();

}  // namespace cf
