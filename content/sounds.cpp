// Every sound of the game, made from a few notes and noise bursts. Clips are
// registered lazily and made the first time the sound service loads them.
#include "content/sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "content/content.h"
#include "content/species.h"
#include "engine/audio/synth.h"
#include "engine/resources/resources.h"
#include "game/services/sound_manager.h"

namespace cf::content {

namespace {

using synth::Envelope;
using synth::Recipe;
using synth::Tone;
using synth::Wave;

// Semitones from A4 of a note: C = 0 ... B = 11 within its octave.
constexpr int Note(int octave, int step) { return (octave - 4) * 12 + step - 9; }
// Steps for Note, which counts from A4: Note(5, E) is 12 + 4 - 9 = 7, seven semitones above it. A
// sharp has no name here and is written by adding 1, as in Note(4, F) + 1.
constexpr int C = 0, D = 2, E = 4, F = 5, G = 7, A = 9, B = 11;

float Hz(int note) { return synth::NoteFrequency(note); }

// Zero sustain: the tone dies away over its decay. Attack plus decay should fit in the tone's
// duration, or the tone is cut before it has faded.
Envelope Pluck(float decay, float attack = 0.002f) { return {attack, decay, 0.0f, 0.0f}; }
// For notes that hold a level: after the attack they drop to `sustain` in a fixed 0.04 s, stay
// there, then fade over `release`.
Envelope Held(float attack, float release, float sustain = 0.8f) { return {attack, 0.04f, sustain, release}; }

// Times are in seconds and pitches in Hz. freqEnd gives the pitch the tone slides to; steady notes
// leave it at 0.
Tone Osc(Wave w, float freq, float start, float dur, float vol, Envelope env, float freqEnd = 0) {
  Tone t;
  t.wave = w;
  t.frequency = freq;
  t.frequencyEnd = freqEnd;
  t.start = start;
  t.duration = dur;
  t.volume = vol;
  t.envelope = env;
  return t;
}

// Noise, low-passed; `hold` > 0 draws a new value that many times a second,
// which makes it grainier and duller.
Tone Noise(float start, float dur, float vol, float lowpass, Envelope env, float hold = 0, float holdEnd = 0) {
  // Noise has no pitch, so the frequency fields carry the grain rate instead, and a holdEnd makes
  // that rate slide, as Woosh does from 1500 to 9000.
  Tone t = Osc(Wave::Noise, hold, start, dur, vol, env, holdEnd);
  t.lowpass = lowpass;
  return t;
}

// Finish reads `gain` back as the peak to scale the finished clip to. The tones' own volumes
// therefore only set the balance between the layers of one sound, not its final loudness.
Recipe Peak(float peak, std::uint64_t seed) {
  Recipe r;
  r.sampleRate = kSoundRate;
  r.normalize = true;
  r.gain = peak;
  r.seed = seed;
  return r;
}

// ---- Interface -----------------------------------------------------------------------

Recipe Blip(int note, float dur, float duty) {
  // A pulse carries the note, and a quieter sine an octave up (12 semitones) dies sooner, so the
  // click starts bright and ends plainer.
  Recipe r = Peak(0.55f, 11);
  Tone t = Osc(Wave::Square, Hz(note), 0, dur, 0.5f, Pluck(dur * 0.9f));
  t.duty = duty;
  r.Add(t);
  r.Add(Osc(Wave::Sine, Hz(note + 12), 0, dur * 0.6f, 0.2f, Pluck(dur * 0.5f)));
  return r;
}

// E5 then A5, each 0.06 s long and started 0.06 s apart, so the second begins just as the first
// ends.
Recipe Select2() {
  Recipe r = Peak(0.55f, 12);
  for (int i = 0; i < 2; ++i) {
    Tone t = Osc(Wave::Square, Hz(i == 0 ? Note(5, E) : Note(5, A)), 0.06f * i, 0.06f, 0.5f, Pluck(0.055f));
    t.duty = 0.25f;
    r.Add(t);
  }
  return r;
}

Recipe SelectBackpack() {
  Recipe r = Peak(0.6f, 13);
  r.Add(Osc(Wave::Sine, 380, 0, 0.13f, 0.6f, {0.004f, 0.1f, 0.2f, 0.02f}, 920));
  r.Add(Noise(0, 0.09f, 0.2f, 4500, Pluck(0.08f, 0.01f)));
  r.Add(Noise(0.05f, 0.06f, 0.15f, 3000, Pluck(0.05f, 0.005f)));
  return r;
}

// C, E and G start 0.08 s apart but ring for 0.45 s, so they pile up into a chord. Each has a
// faint triangle an octave below for body.
Recipe TradeConfirmed() {
  Recipe r = Peak(0.6f, 14);
  const int notes[] = {Note(6, C), Note(6, E), Note(6, G)};
  for (int i = 0; i < 3; ++i) {
    r.Add(Osc(Wave::Sine, Hz(notes[i]), 0.08f * i, 0.45f, 0.5f, Pluck(0.42f)));
    r.Add(Osc(Wave::Triangle, Hz(notes[i] - 12), 0.08f * i, 0.3f, 0.15f, Pluck(0.28f)));
  }
  return r;
}

// ---- Voices: sung gibberish, lower for men --------------------------------------------

struct Voice {
  float f0;       // speaking pitch, Hz
  float formant;  // how bright the vowel is (low-pass cutoff)
};
constexpr Voice kMan{125, 1300};
constexpr Voice kWoman{225, 2100};
// Between the man and the woman in both pitch and brightness, so one voice can serve the trader.
constexpr Voice kTrader{170, 1600};

// One syllable whose pitch moves from f0 * from to f0 * to; `breath` puts an "h" before it.
void Syllable(Recipe& r, const Voice& v, float start, float dur, float from, float to, float vol, bool breath,
              float vibrato = 0) {
  // The release is capped at 30% of the syllable, so a short one keeps some steady voice: 0.14 s
  // gets a 0.042 s release, while 0.2 s or more gets the full 0.06 s.
  Tone t = Osc(Wave::Saw, v.f0 * from, start, dur, vol, {0.015f, 0.05f, 0.8f, std::min(0.06f, dur * 0.3f)}, v.f0 * to);
  t.lowpass = v.formant;
  t.vibratoRate = 5.5f;
  t.vibratoDepth = vibrato;
  r.Add(t);
  // The breath leads the voice by 15 ms. The clamp keeps a syllable that starts earlier than that
  // from asking for a negative start time.
  if (breath) r.Add(Noise(std::max(0.0f, start - 0.015f), 0.05f, vol * 0.35f, 3200, Pluck(0.045f, 0.008f)));
}

// `variant` runs from 1 to 4 and indexes the tables below as variant - 1; nothing checks it, so a
// fifth laugh needs a new entry in each table.
Recipe Laugh(const Voice& v, int variant, std::uint64_t seed) {
  static constexpr int kCount[] = {4, 3, 5, 4};
  static constexpr float kDur[] = {0.09f, 0.11f, 0.075f, 0.1f};
  static constexpr float kGap[] = {0.05f, 0.06f, 0.045f, 0.07f};
  static constexpr float kHigh[] = {1.35f, 1.2f, 1.5f, 1.1f};
  const int i = variant - 1;
  Recipe r = Peak(0.8f, seed);
  // Starting at 0.015 s leaves exactly the room Syllable needs to put the first breath at 0.
  float p = kHigh[i], at = 0.015f;
  for (int k = 0; k < kCount[i]; ++k) {
    // The last syllable is drawn out by 1.6, so the laugh trails off instead of stopping dead.
    const float dur = k + 1 == kCount[i] ? kDur[i] * 1.6f : kDur[i];
    Syllable(r, v, at, dur, p, p * 0.85f, 0.6f, true);
    at += dur + kGap[i];
    // The pitch steps by a ratio per syllable: the first laugh goes 1.35, 1.26, 1.17, 1.09 times
    // the speaking pitch. Each syllable also falls to 85% of its own start, even in the fourth.
    p *= variant == 4 ? 1.04f : 0.93f;  // the fourth laughs upward
  }
  return r;
}

// Variants 1 and 2 have their own cases; 3, like any other number, gets the default.
Recipe Defeat(const Voice& v, int variant, std::uint64_t seed) {
  Recipe r = Peak(0.8f, seed);
  switch (variant) {
    case 1:  // "oh no"
      Syllable(r, v, 0, 0.22f, 1.25f, 1.05f, 0.6f, false);
      Syllable(r, v, 0.27f, 0.4f, 1.1f, 0.7f, 0.6f, false, 0.35f);
      break;
    case 2:  // "aww"
      Syllable(r, v, 0, 0.55f, 1.3f, 0.75f, 0.6f, false, 0.45f);
      break;
    default:  // "no, no, no"
      for (int k = 0; k < 3; ++k) {
        // The three start at 1.2, 1.05 and 0.9 times the speaking pitch, 0.19 s apart. The first
        // two last 0.14 s, leaving a 0.05 s pause, and the last is held for 0.3 s.
        const float p = 1.2f - 0.15f * static_cast<float>(k);
        Syllable(r, v, 0.19f * k, k == 2 ? 0.3f : 0.14f, p, p * 0.85f, 0.6f, false);
      }
      break;
  }
  return r;
}

// Variant 1 is one rising syllable; any other value gives the two-syllable call, whose second half
// falls from 1.55 to 1.2.
Recipe Launch(const Voice& v, int variant, std::uint64_t seed) {
  Recipe r = Peak(0.85f, seed);
  if (variant == 1) {  // "Go!"
    Syllable(r, v, 0.02f, 0.28f, 1.15f, 1.65f, 0.7f, true);
  } else {  // "Go on!"
    Syllable(r, v, 0.02f, 0.15f, 1.2f, 1.3f, 0.7f, true);
    Syllable(r, v, 0.2f, 0.25f, 1.55f, 1.2f, 0.7f, false);
  }
  return r;
}

// A single rising syllable, shared by both trainer voices; starting at 0.03 s leaves room for the
// breath at 0.015 s.
Recipe Hey(const Voice& v, std::uint64_t seed) {
  Recipe r = Peak(0.85f, seed);
  Syllable(r, v, 0.03f, 0.32f, 1.3f, 1.75f, 0.7f, true);
  return r;
}

Recipe TradeVoice() {
  Recipe r = Peak(0.75f, 15);
  // A copy, so lowering the cutoff for the hum leaves kTrader bright for the second syllable,
  // which rises to 1.35 like a question.
  Voice hum = kTrader;
  hum.formant = 900;  // "hmm": lips closed
  Syllable(r, hum, 0, 0.16f, 1.0f, 0.95f, 0.6f, false);
  Syllable(r, kTrader, 0.21f, 0.22f, 1.0f, 1.35f, 0.6f, false);
  return r;
}

// ---- Footsteps ------------------------------------------------------------------------

struct Surface {
  // Becomes part of the effect's name in Effects ("Footstep_Grass1"), so renaming a surface
  // renames its four clips for whoever loads them.
  const char* name;
  float lowpass;  // of the scuff
  float hold;     // noise grain rate, 0: white
  float duration;
  float attack;
  int grains;    // crunchy surfaces break into a few bursts
  Wave body;     // the knock under the scuff
  float bodyHz;  // 0: none
  // Where the knock's pitch slides to; 0 leaves it steady, as for Metal.
  float bodyEndHz;
  float bodyDecay;
  float bodyVol;
  // Has an effect only where bodyHz is above 0, since Footstep adds the partials inside that
  // branch.
  bool clank = false;  // inharmonic partials over the body
};

// Effects hands out seeds in the order of these rows: Concrete gets 1001 to 1004, Grass 1005 to
// 1008. A row inserted in the middle reseeds the rows after it; one added at the end leaves them
// alone.
constexpr Surface kSurfaces[] = {
    {"Concrete", 3000, 0, 0.07f, 0.001f, 1, Wave::Sine, 120, 90, 0.05f, 0.35f},
    {"Grass", 5200, 0, 0.15f, 0.02f, 2, Wave::Sine, 0, 0, 0, 0},
    {"Wood", 2000, 0, 0.03f, 0.001f, 1, Wave::Triangle, 230, 190, 0.1f, 0.7f},
    {"Stone", 1800, 0, 0.06f, 0.001f, 1, Wave::Sine, 95, 70, 0.07f, 0.5f},
    {"Snow", 3500, 4200, 0.05f, 0.004f, 3, Wave::Sine, 0, 0, 0, 0},
    {"Metal", 4000, 0, 0.03f, 0.001f, 1, Wave::Sine, 640, 0, 0.22f, 0.45f, true},
    {"Sand", 1500, 0, 0.16f, 0.03f, 1, Wave::Sine, 0, 0, 0, 0},
};

Recipe Footstep(const Surface& s, int variant, std::uint64_t seed) {
  Recipe r = Peak(0.9f, seed);
  // Each of the four steps is a little brighter or duller, higher or lower.
  static constexpr float kShade[] = {1.0f, 0.9f, 1.1f, 0.95f};
  static constexpr float kTune[] = {1.0f, 1.06f, 0.94f, 1.03f};
  // `variant` must be 1 to 4, as in the loop in Effects. The shade scales the scuff's cutoff; the
  // tune scales the grain rate and the knock's pitch.
  const float shade = kShade[variant - 1], tune = kTune[variant - 1];
  for (int g = 0; g < s.grains; ++g) {
    // Bursts start 60% of their length apart, so they overlap: Snow's three, 0.05 s each, start at
    // 0, 0.03 and 0.06 s. The later ones are quieter, so the foot still lands once.
    const float at = g * s.duration * 0.6f;
    r.Add(Noise(at, s.duration, g == 0 ? 0.8f : 0.55f, s.lowpass * shade, Pluck(s.duration - s.attack, s.attack),
                s.hold * tune));
  }
  if (s.bodyHz > 0) {
    // The extra 0.002 s is Pluck's default attack, so the knock's envelope has time to finish.
    r.Add(Osc(s.body, s.bodyHz * tune, 0, s.bodyDecay + 0.002f, s.bodyVol, Pluck(s.bodyDecay), s.bodyEndHz * tune));
    if (s.clank) {
      // 1710 and 2830 are about 2.67 and 4.42 times Metal's 640 Hz. Not being whole multiples,
      // they sound like struck metal rather than one musical note; the shared tune keeps those
      // ratios in each variant.
      r.Add(Osc(Wave::Sine, 1710 * tune, 0, 0.16f, 0.3f, Pluck(0.158f)));
      r.Add(Osc(Wave::Sine, 2830 * tune, 0, 0.1f, 0.2f, Pluck(0.098f)));
    }
  }
  return r;
}

// ---- Battle ---------------------------------------------------------------------------

Recipe Punch(int variant) {
  static constexpr float kThump[] = {170, 200, 145};
  static constexpr float kSnap[] = {2600, 3400, 2000};
  // `variant` is 1 to 3, the size of both tables. Each punch is a noise snap over a sine that
  // drops to 50 Hz for the weight.
  const int i = variant - 1;
  Recipe r = Peak(0.9f, 20 + static_cast<std::uint64_t>(variant));
  r.Add(Noise(0, 0.06f, 0.7f, kSnap[i], Pluck(0.058f)));
  r.Add(Osc(Wave::Sine, kThump[i], 0, 0.15f, 0.8f, Pluck(0.148f), 50));
  return r;
}

Recipe Woosh() {
  Recipe r = Peak(0.7f, 24);
  // The climbing grain rate makes the noise finer as it passes; the duller second layer fills in
  // underneath.
  r.Add(Noise(0, 0.4f, 0.7f, 5000, {0.16f, 0.04f, 0.7f, 0.2f}, 1500, 9000));
  r.Add(Noise(0.05f, 0.3f, 0.3f, 1200, {0.1f, 0.05f, 0.6f, 0.15f}));
  return r;
}

// A short tune: notes as (semitones from A4, beats), -99 a rest.
void Melody(Recipe& r, Wave w, float duty, float beat, std::initializer_list<std::pair<int, float>> notes, float vol,
            float vibratoOnLast = 0) {
  // The running start time of the next note, in seconds. Rests move it on as well, which keeps
  // voices written separately in step.
  float at = 0;
  // Needs at least one note: an empty list has no element before its end.
  const auto last = notes.end() - 1;
  for (auto it = notes.begin(); it != notes.end(); ++it) {
    const float dur = it->second * beat;
    if (it->first != -99) {
      // A note sounds for 95% of its slot, so two equal notes in a row are heard as two and not as
      // one long one.
      Tone t = Osc(w, Hz(it->first), at, dur * 0.95f, vol, {0.005f, 0.06f, 0.65f, std::min(0.08f, dur * 0.3f)});
      t.duty = duty;
      // Compares positions, not pitches, so an earlier note of the same pitch stays plain. If the
      // list ends in a rest, nothing gets the vibrato.
      if (it == last && vibratoOnLast > 0) {
        t.vibratoRate = 6;
        t.vibratoDepth = vibratoOnLast;
      }
      r.Add(t);
    }
    at += dur;
  }
}

// Both voices add up to 8 beats of 0.1 s, so tune and bass end together; keep the sums equal when
// changing either.
Recipe Win() {
  Recipe r = Peak(0.7f, 30);
  const float b = 0.1f;
  Melody(r, Wave::Square, 0.5f, b, {{Note(5, C), 1}, {Note(5, E), 1}, {Note(5, G), 1}, {Note(6, C), 5}}, 0.4f, 0.2f);
  Melody(r, Wave::Triangle, 0.5f, b, {{Note(4, C), 1}, {Note(4, E), 1}, {Note(4, G), 1}, {Note(4, E), 5}}, 0.5f);
  return r;
}

Recipe Lose() {
  Recipe r = Peak(0.65f, 31);
  const float b = 0.2f;
  // G, F sharp, F, E: a slide down by semitones over two long bass notes. Each voice totals 6
  // beats, 1.2 s.
  Melody(r, Wave::Square, 0.5f, b, {{Note(4, G), 1}, {Note(4, F) + 1, 1}, {Note(4, F), 1}, {Note(4, E), 3}}, 0.4f,
         0.4f);
  Melody(r, Wave::Triangle, 0.5f, b, {{Note(3, C), 3}, {Note(2, C), 3}}, 0.45f);
  return r;
}

Recipe Captured() {
  Recipe r = Peak(0.7f, 32);
  r.Add(Noise(0, 0.04f, 0.6f, 2500, Pluck(0.038f)));  // the lid snaps shut
  const int notes[] = {Note(5, G), Note(5, B), Note(6, D), Note(6, G)};
  for (int i = 0; i < 4; ++i) {
    // The notes of a G major chord, starting at 0.06 s, once the 0.04 s snap is over, and then
    // every 0.07 s. The fourth is held long enough for the sparkle at 0.34 s to enter over it.
    Tone t = Osc(Wave::Square, Hz(notes[i]), 0.06f + 0.07f * i, i == 3 ? 0.45f : 0.08f, 0.35f, Held(0.004f, 0.05f));
    t.duty = 0.25f;
    r.Add(t);
  }
  Tone sparkle = Osc(Wave::Sine, Hz(Note(7, D)), 0.34f, 0.45f, 0.25f, Pluck(0.44f, 0.01f));
  sparkle.vibratoRate = 14;
  sparkle.vibratoDepth = 0.5f;
  r.Add(sparkle);
  return r;
}

Recipe Fail() {
  Recipe r = Peak(0.7f, 33);
  for (int i = 0; i < 2; ++i) {
    // Two sagging tones: E3 slips a semitone to D sharp, then after a 0.04 s pause the longer one
    // slides from C3 down to A2.
    Tone t = Osc(Wave::Saw, Hz(i == 0 ? Note(3, E) : Note(3, C)), 0.3f * i, i == 0 ? 0.26f : 0.45f, 0.6f,
                 Held(0.01f, 0.1f), Hz(i == 0 ? Note(3, D) + 1 : Note(2, A)));
    t.lowpass = 1100;
    t.vibratoRate = 7;
    t.vibratoDepth = i == 0 ? 0.1f : 0.4f;
    r.Add(t);
  }
  return r;
}

Recipe Encounter() {
  Recipe r = Peak(0.7f, 34);
  const int notes[] = {Note(5, E), Note(5, B), Note(6, E)};
  for (int i = 0; i < 3; ++i) {
    // The first two notes last exactly one 0.055 s step, so they run straight into the long third,
    // which starts at 0.11 s.
    Tone t = Osc(Wave::Square, Hz(notes[i]), 0.055f * i, i == 2 ? 0.35f : 0.055f, 0.4f, Held(0.003f, 0.08f));
    t.duty = 0.125f;
    if (i == 2) {
      t.vibratoRate = 9;
      t.vibratoDepth = 0.3f;
    }
    r.Add(t);
  }
  // Starts and ends with the long third note (0.11 s, for 0.35 s); changing that note's timing
  // means changing this too.
  r.Add(Osc(Wave::Triangle, Hz(Note(4, E)), 0.11f, 0.35f, 0.4f, Held(0.005f, 0.1f)));
  return r;
}

// ---- Evolution ------------------------------------------------------------------------

Recipe EvolutionMoment() {
  Recipe r = Peak(0.65f, 40);
  Tone rise = Osc(Wave::Triangle, 220, 0, 1.5f, 0.5f, {0.2f, 0.1f, 0.9f, 0.25f}, 880);
  rise.vibratoRate = 6;
  rise.vibratoDepth = 0.3f;
  r.Add(rise);
  // Climbs two octaves like the triangle, an octave above it. It enters 0.1 s later but is 0.1 s
  // shorter, so both arrive at 1.5 s.
  r.Add(Osc(Wave::Sine, 440, 0.1f, 1.4f, 0.3f, {0.3f, 0.1f, 0.8f, 0.25f}, 1760));
  r.Add(Noise(0, 1.5f, 0.12f, 7000, {0.8f, 0.1f, 0.9f, 0.3f}));
  return r;
}

Recipe ExplosionEvolution() {
  Recipe r = Peak(0.9f, 41);
  r.Add(Noise(0, 0.8f, 0.8f, 1600, {0.004f, 0.6f, 0.05f, 0.15f}));
  // A low cutoff and a slow grain rate of 220 turn this layer into rumble, under the brighter
  // blast above and a sine falling to 30 Hz.
  r.Add(Noise(0, 0.9f, 0.6f, 400, {0.01f, 0.7f, 0.05f, 0.15f}, 220));
  r.Add(Osc(Wave::Sine, 110, 0, 0.7f, 0.7f, Pluck(0.68f), 30));
  return r;
}

Recipe EvolutionSuccess() {
  Recipe r = Peak(0.7f, 42);
  const float b = 0.08f;
  Melody(r, Wave::Square, 0.25f, b,
         {{Note(5, C), 1}, {Note(5, E), 1}, {Note(5, G), 1}, {Note(6, C), 1}, {Note(6, E), 1}, {Note(6, G), 7}}, 0.35f,
         0.25f);
  // The chord enters with the tune's last note: five notes of one beat put it at 5 * 0.08 = 0.4 s,
  // and it has the same 7 beats.
  for (int n : {Note(5, C), Note(5, G), Note(6, E)})
    r.Add(Osc(Wave::Triangle, Hz(n), 5 * b, 7 * b, 0.25f, Held(0.01f, 0.15f)));
  return r;
}

// ---- Species cries --------------------------------------------------------------------

struct Cry {
  Wave wave;
  float duty;
  // The pitch of the last syllable; MonsterCry starts the earlier ones a little higher.
  int note;        // semitones from A4
  float glide;     // each syllable ends at this times its start pitch
  float vibRate;   // Hz
  float vibDepth;  // semitones
  // The whole cry, including the gaps between syllables.
  float length;    // seconds
  int syllables;
  float lowpass;  // 0: bright
};

// One per species id; an evolved form keeps its line's voice, deeper and longer.
constexpr Cry kCries[] = {
    {Wave::Square, 0.25f, 7, 1.25f, 7, 0.4f, 0.35f, 2, 0},    // Sproutle
    {Wave::Saw, 0.5f, -2, 0.8f, 5, 0.5f, 0.6f, 2, 2500},      // Thornwhelm
    {Wave::Square, 0.5f, 5, 1.4f, 9, 0.3f, 0.3f, 1, 0},       // Embrix
    {Wave::Saw, 0.5f, -5, 0.7f, 4, 0.8f, 0.7f, 1, 1800},      // Pyrrhorn
    {Wave::Sine, 0.5f, 9, 0.8f, 11, 1.0f, 0.4f, 3, 0},        // Dribbet
    {Wave::Triangle, 0.5f, -3, 0.75f, 6, 1.2f, 0.75f, 2, 0},  // Tidalisk
    {Wave::Square, 0.5f, 0, 0.9f, 0, 0, 0.25f, 3, 1500},      // Pebblit
    {Wave::Saw, 0.5f, -10, 0.85f, 3, 0.6f, 0.8f, 1, 1200},    // Bouldrake
    {Wave::Square, 0.125f, 12, 1.5f, 14, 0.5f, 0.3f, 2, 0},   // Zapkin
    {Wave::Square, 0.25f, 3, 0.6f, 12, 0.7f, 0.55f, 2, 0},    // Voltarch
    {Wave::Triangle, 0.5f, 10, 1.1f, 8, 0.6f, 0.45f, 2, 0},   // Mothley
    {Wave::Sine, 0.5f, 2, 1.3f, 5, 0.9f, 0.65f, 1, 0},        // Lumineer
    {Wave::Saw, 0.5f, -7, 1.15f, 0, 0, 0.35f, 2, 1500},       // Snorrel
    {Wave::Triangle, 0.5f, 14, 0.7f, 10, 0.3f, 0.4f, 1, 0},   // Frostuft
    {Wave::Square, 0.33f, 11, 1.2f, 16, 0.2f, 0.25f, 3, 0},   // Quillip
    {Wave::Saw, 0.5f, 1, 0.65f, 6, 1.5f, 0.7f, 1, 2200},      // Duskwing
};

// `id` indexes kCries unchecked; Effects wraps the species id before calling.
Recipe MonsterCry(int id) {
  const Cry& c = kCries[id];
  Recipe r = Peak(0.8f, 100 + static_cast<std::uint64_t>(id));
  // Short syllables, then a longer last one with most of the length.
  const float gap = 0.04f;
  const float shortDur = c.syllables > 1 ? c.length * 0.22f : 0.0f;
  // What is left after the short syllables and their gaps. For 0.4 s and 3 syllables, the short
  // ones take 0.088 s each and the last gets 0.4 - 2 * 0.128 = 0.144 s. With 3 syllables a length
  // under about 0.143 s would leave less than nothing.
  const float lastDur = c.length - (shortDur + gap) * static_cast<float>(c.syllables - 1);
  float at = 0;
  for (int k = 0; k < c.syllables; ++k) {
    const bool last = k + 1 == c.syllables;
    const float dur = last ? lastDur : shortDur;
    // Earlier syllables alternate 1 and 3 semitones above the note and the last lands on it: a
    // three-syllable cry on 9 goes 10, 12, 9.
    const float f = Hz(c.note + (last ? 0 : 2 * (k % 2) + 1));
    Tone t = Osc(c.wave, f, at, dur, 0.6f, {0.01f, 0.06f, 0.75f, std::min(0.08f, dur * 0.35f)}, f * c.glide);
    t.duty = c.duty;
    t.vibratoRate = c.vibRate;
    t.vibratoDepth = c.vibDepth;
    t.lowpass = c.lowpass;
    r.Add(t);
    at += dur + gap;
  }
  return r;
}

// ---- Music ----------------------------------------------------------------------------

// Four bars of C, Am, F, G at 150 beats a minute: 6.4 s that loop without a seam.
Recipe MainTheme() {
  constexpr float kBeat = 60.0f / 150.0f;
  Recipe r = Peak(0.6f, 200);
  // Set outright, so the loop ends on the bar line and not wherever the last tone happens to stop.
  // The melody's beats must add up to the same 16.
  r.length = 16 * kBeat;
  // The value Melody treats as a rest; the two must stay the same.
  constexpr int R = -99;
  Melody(r, Wave::Square, 0.25f, kBeat,
         {{Note(5, E), 1},    {Note(5, G), 0.5f}, {Note(5, E), 0.5f}, {Note(5, C), 1}, {Note(5, D), 1},
          {Note(5, E), 0.5f}, {Note(5, E), 0.5f}, {Note(5, A), 1},    {Note(5, G), 1}, {Note(5, E), 1},
          {Note(5, F), 1},    {Note(5, A), 0.5f}, {Note(5, F), 0.5f}, {Note(5, C), 1}, {Note(5, F), 1},
          {Note(5, G), 1.5f}, {Note(5, F), 0.5f}, {Note(5, D), 1},    {R, 0.5f},       {Note(4, B), 0.5f}},
         0.22f);
  const int roots[] = {Note(3, C), Note(2, A), Note(2, F), Note(2, G)};
  for (int bar = 0; bar < 4; ++bar)
    for (int k = 0; k < 8; ++k) {
      // Eight half-beats a bar, the odd ones an octave above the root. In bar 2 (counted from 0),
      // k = 3 falls at (8 + 1.5) * 0.4 = 3.8 s.
      const float at = (bar * 4 + k * 0.5f) * kBeat;
      r.Add(Osc(Wave::Triangle, Hz(roots[bar] + (k % 2) * 12), at, kBeat * 0.45f, 0.4f, Held(0.004f, 0.03f, 0.7f)));
    }
  for (int beat = 0; beat < 16; ++beat) {
    const float at = beat * kBeat;
    if (beat % 2 == 0) {
      r.Add(Osc(Wave::Sine, 150, at, 0.12f, 0.55f, Pluck(0.118f), 45));  // kick
    } else {
      r.Add(Noise(at, 0.1f, 0.3f, 3500, Pluck(0.098f)));  // snare
      r.Add(Osc(Wave::Triangle, 190, at, 0.06f, 0.2f, Pluck(0.058f)));
    }
    r.Add(Noise(at + kBeat * 0.5f, 0.03f, 0.1f, 9000, Pluck(0.028f)));  // hat on the off-beat
  }
  return r;
}

// ---- The catalogue --------------------------------------------------------------------

using Maker = std::function<Recipe()>;

// Built once, on the first call, and holds functions that make recipes, not sound. Species() is
// read at that moment, so species added later get no cry here.
const std::map<std::string, Maker>& Effects() {
  static const std::map<std::string, Maker> table = [] {
    std::map<std::string, Maker> t;
    t["Select1"] = [] { return Blip(Note(5, A), 0.07f, 0.5f); };
    t["Select2"] = Select2;
    t["SelectBackpack"] = SelectBackpack;
    t["TradeVoice"] = TradeVoice;
    t["TradeConfirmed"] = TradeConfirmed;
    std::uint64_t seed = 1000;
    for (const Surface& s : kSurfaces)
      for (int n = 1; n <= 4; ++n) {
        const std::uint64_t sd = ++seed;
        // Holding `s` by reference works because kSurfaces lives as long as the program; `n` and
        // `sd` are loop locals and must be copied.
        t[std::string("Footstep_") + s.name + std::to_string(n)] = [&s, n, sd] { return Footstep(s, n, sd); };
      }
    for (int n = 1; n <= 3; ++n) t["Punch" + std::to_string(n)] = [n] { return Punch(n); };
    t["Woosh"] = Woosh;
    t["Lose"] = Lose;
    t["Win"] = Win;
    t["Captured"] = Captured;
    t["Fail"] = Fail;
    t["TrainerBattleMan"] = [] { return Hey(kMan, 50); };
    t["TrainerBattleWoman"] = [] { return Hey(kWoman, 51); };
    t["Encounter"] = Encounter;
    // The seed bases for men and women lie five apart here and in the loops below, so up to five
    // variants of each keep distinct seeds.
    for (int n = 1; n <= 2; ++n) {
      t["TrainerLaunchMan" + std::to_string(n)] = [n] { return Launch(kMan, n, 60 + n); };
      t["TrainerLaunchWoman" + std::to_string(n)] = [n] { return Launch(kWoman, n, 65 + n); };
    }
    for (int n = 1; n <= 4; ++n) {
      t["LaughMan" + std::to_string(n)] = [n] { return Laugh(kMan, n, 70 + n); };
      t["LaughWoman" + std::to_string(n)] = [n] { return Laugh(kWoman, n, 75 + n); };
    }
    for (int n = 1; n <= 3; ++n) {
      t["ManDefeat" + std::to_string(n)] = [n] { return Defeat(kMan, n, 80 + n); };
      t["WomanDefeat" + std::to_string(n)] = [n] { return Defeat(kWoman, n, 85 + n); };
    }
    t["EvolutionMoment"] = EvolutionMoment;
    t["ExplosionEvolution"] = ExplosionEvolution;
    t["EvolutionSuccess"] = EvolutionSuccess;
    // A cry per species; a species added without one still cries, with a borrowed voice.
    for (std::size_t id = 0; id < Species().size(); ++id) {
      // With 16 voices, species 16 gets voice 0 again. The seed follows the voice and not the
      // species, so the two cries are identical.
      const int cry = static_cast<int>(id % std::size(kCries));
      t["Monster" + std::to_string(id)] = [cry] { return MonsterCry(cry); };
    }
    return t;
  }();
  return table;
}

const std::map<std::string, Maker>& Musics() {
  static const std::map<std::string, Maker> table = {{kMainTheme, MainTheme}};
  return table;
}

// Names come out in the map's sorted order, not in the order they were added.
std::vector<std::string> Names(const std::map<std::string, Maker>& table) {
  std::vector<std::string> out;
  for (auto& [name, make] : table) out.push_back(name);
  return out;
}

// Narrow pulse waves sit off zero; a gentle high-pass (about 18 Hz) takes that
// offset out, so it neither thumps at the ends nor eats headroom. A one-shot
// gets 25 ms more for the filter to settle and a 5 ms fade, so it ends at
// zero; a loop keeps its exact length. Then the clip is scaled to its peak.
// The silence added after a one-shot effect.
constexpr int kOneShotTail = kSoundRate / 40;

std::vector<float> Finish(Recipe recipe, bool oneShot) {
  // Kept before gain is reset: the recipe is rendered at full scale, and the wanted peak is
  // applied at the very end.
  const float peak = recipe.gain;
  recipe.normalize = true;
  recipe.gain = 1;
  std::vector<float> v = synth::Render(recipe);
  // Added before the filter runs, so that the filter's decaying output has somewhere to go.
  if (oneShot) v.resize(v.size() + kOneShotTail, 0.0f);
  constexpr float kPole = 0.995f;
  float prevIn = 0, prevOut = 0;
  for (float& x : v) {
    // Passes changes and forgets constants: an input that steps from 0 to 1 and stays there gives
    // 1, 0.995, 0.990 and so on towards 0.
    const float y = x - prevIn + kPole * prevOut;
    prevIn = x;
    prevOut = y;
    x = y;
  }
  if (oneShot) {
    // The cap keeps the index below from running past the front of a very short clip. Counting
    // back from the end, the last sample is multiplied by 0.
    const std::size_t fade = std::min<std::size_t>(v.size(), kSoundRate / 200);
    for (std::size_t i = 0; i < fade; ++i) v[v.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  }
  float top = 0;
  for (float x : v) top = std::max(top, std::fabs(x));
  // Measured after the filter and the fade, which both change the peak. A silent clip is left as
  // it is, since there is nothing to divide by.
  if (top > 0)
    for (float& x : v) x *= peak / top;
  return v;
}

// Null for a name not in the table. The maker builds a new recipe on each call, so Finish can
// alter its copy freely.
std::shared_ptr<AudioClip> Make(const std::map<std::string, Maker>& table, const std::string& name, bool oneShot) {
  auto it = table.find(name);
  return it == table.end() ? nullptr : synth::ToClip(name, Finish(it->second(), oneShot), kSoundRate);
}

}  // namespace

std::vector<std::string> SoundEffectNames() { return Names(Effects()); }
std::vector<std::string> MusicNames() { return Names(Musics()); }
std::shared_ptr<AudioClip> SynthesizeEffect(const std::string& name) { return Make(Effects(), name, true); }
std::shared_ptr<AudioClip> SynthesizeMusic(const std::string& name) { return Make(Musics(), name, false); }

std::shared_ptr<AudioClip> DeferredEffect(const std::string& name) {
  auto it = Effects().find(name);
  auto make = [name] { return SynthesizeEffect(name); };
  // An unknown name still gets a clip object, but without a length, and its maker will return
  // null.
  if (it == Effects().end()) return AudioClip::Deferred(name, make);
  // It says its length too, so a voice on a silent device (the headless runs)
  // never synthesises an effect just to time it.
  const synth::Recipe r = it->second();
  // The tail is counted at kSoundRate, so it can't be added to a length at another rate; such a
  // clip goes without a stated length.
  if (r.sampleRate != kSoundRate) return AudioClip::Deferred(name, make);
  // Must add the same tail as Finish, or the stated length and the finished clip would differ.
  return AudioClip::Deferred(name, make, static_cast<int>(synth::PlannedSamples(r) + kOneShotTail), kSoundRate);
}

// Fills the effects table on the way, so the species list has to be complete before this is
// called.
void RegisterSounds() {
  // The service loads every clip at start; each is synthesised only when it first plays.
  for (auto& name : SoundEffectNames())
    Resources::RegisterLazy(SoundResourcesManager::EFFECTS + "/" + name, [name] { return DeferredEffect(name); });
  // A loop keeps its recipe's exact length, so a music can start (and keep
  // time on a silent device) before it is synthesised.
  for (auto& [name, recipe] : Musics())
    Resources::RegisterLazy(SoundResourcesManager::MUSICS + "/" + name, [name = name, recipe = recipe] {
      // Listing the tones is cheap; rendering them waits for SynthesizeMusic. No tail is added to
      // the length, because music is finished with oneShot false.
      const synth::Recipe r = recipe();
      return AudioClip::Deferred(
          name, [name] { return SynthesizeMusic(name); }, static_cast<int>(synth::RenderedSamples(r)), r.sampleRate);
    });
}

}  // namespace cf::content
