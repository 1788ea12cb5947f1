#pragma once
// The game's sounds, synthesised from short recipes: every effect the game
// plays ("Sounds/Effects/<name>") and a looping music track ("Sounds/Musics/<name>").
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace cf::content {

// Mono, at this rate, so the whole set stays small.
inline constexpr int kSoundRate = 22050;
inline constexpr const char* kMainTheme = "MainTheme";

// The names registered under each folder.
std::vector<std::string> SoundEffectNames();
std::vector<std::string> MusicNames();

// A freshly made clip (not the registered one); nullptr for an unknown name.
// The same name always gives the same samples.
std::shared_ptr<AudioClip> SynthesizeEffect(const std::string& name);
// The effect as registered: made when first asked for its samples.
std::shared_ptr<AudioClip> DeferredEffect(const std::string& name);
std::shared_ptr<AudioClip> SynthesizeMusic(const std::string& name);

}  // namespace cf::content
