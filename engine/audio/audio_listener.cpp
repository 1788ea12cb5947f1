/*
 * Forwards the global volume and pause to the current world's AudioEngine, while each listener
 * registers with the engine of its own object's world.
 */
#include "engine/audio/audio_listener.h"

#include <algorithm>

#include "engine/audio/audio_engine.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace cf {

float AudioListener::volume() { return World::Current().Module<AudioEngine>().listenerVolume; }
// Negative values become 0; there is no upper limit.
void AudioListener::SetVolume(float v) { World::Current().Module<AudioEngine>().listenerVolume = std::max(0.0f, v); }
bool AudioListener::pause() { return World::Current().Module<AudioEngine>().listenerPaused; }
void AudioListener::SetPause(bool paused) { World::Current().Module<AudioEngine>().listenerPaused = paused; }

void AudioListener::OnEnable() { gameObject()->world().Module<AudioEngine>().AddListener(this); }

void AudioListener::OnDisable() {
  // With no engine in the world there is nothing to unregister from.
  if (auto* e = gameObject()->world().FindModule<AudioEngine>()) e->RemoveListener(this);
}

}  // namespace cf
