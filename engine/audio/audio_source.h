#pragma once
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cf {

enum class AudioRolloffMode {
  Logarithmic,  // minDistance / distance, held from maxDistance on
  Linear,       // 1 at minDistance down to 0 at maxDistance
  Custom,       // customRolloff, piecewise linear
};

// A point of a custom roll-off curve: volume at a distance in world units.
struct AudioRolloffKey {
  float distance = 0;
  float volume = 1;
};

// Plays clips from its object's position.
//
// The main clip (`clip`, started by Play) is one voice; each PlayOneShot is
// another, so one-shots overlap each other and the main clip. Playback runs in
// real time (it goes on when Time.timeScale is 0) and is advanced by the
// world's AudioEngine after LateUpdate; a voice started during a frame begins
// advancing the next frame. Disabling the source or its object stops it;
// enabling it plays `clip` again when playOnAwake is set.
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  float pitch = 1;  // playback rate; negative counts as 0
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;
  float panStereo = 0;     // -1 .. 1, for the 2D part
  float spatialBlend = 0;  // 0: 2D, 1: fully 3D (distance attenuation and pan)
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  std::vector<AudioRolloffKey> customRolloff;  // sorted by distance
  bool ignoreListenerPause = false;
  bool ignoreListenerVolume = false;

  // (Re)starts the main clip from its start, or from a time set while stopped.
  void Play();
  // Another voice of `oneShot`, at volume * volumeScale; never loops.
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
  // Stop ends the main clip and every one-shot; Pause holds them all, UnPause resumes them.
  void Stop();
  void Pause();
  void UnPause();
  // True while any of its voices plays and is not paused.
  bool isPlaying() const;
  // Seconds into the main clip (within the current loop).
  float time() const;
  void SetTime(float seconds);

  // Distance attenuation in [0, 1] for this source's settings.
  float GetAttenuation(float distance) const;
  // The main voice's last computed gain (0 when it is not playing).
  float effectiveGain() const;

  // A temporary object at `position` that plays `clip` once in 3D and is
  // destroyed when it ends.
  static AudioSource* PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vector3 position, float volume = 1);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  float pendingTime_ = 0;
};

}  // namespace cf
