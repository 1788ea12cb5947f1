// The game's own sounds: every effect the game asks for is loaded by the sound
// service, each species has its own cry, clips come out the same every time,
// and the music loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "content/sounds.h"
#include "content/species.h"
#include "engine/audio/audio.h"
#include "engine/resources/resources.h"
#include "game/services/sound_manager.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

// The effects the game plays, from the table of sound names (numbered ones as prefix and count).
std::vector<std::string> TableEffectNames() {
  // Written out by hand instead of being asked from the content code, so an effect that was
  // dropped there is still looked for here. These 16 names and the 49 numbered ones below make 65.
  std::vector<std::string> names = {"Select1",
                                    "Select2",
                                    "SelectBackpack",
                                    "TradeVoice",
                                    "TradeConfirmed",
                                    "Woosh",
                                    "Lose",
                                    "Win",
                                    "Captured",
                                    "Fail",
                                    "TrainerBattleMan",
                                    "TrainerBattleWoman",
                                    "Encounter",
                                    "EvolutionMoment",
                                    "ExplosionEvolution",
                                    "EvolutionSuccess"};
  const std::vector<std::pair<std::string, int>> numbered = {
      {"Footstep_Concrete", 4}, {"Footstep_Grass", 4},     {"Footstep_Wood", 4}, {"Footstep_Stone", 4},
      {"Footstep_Snow", 4},     {"Footstep_Metal", 4},     {"Footstep_Sand", 4}, {"Punch", 3},
      {"TrainerLaunchMan", 2},  {"TrainerLaunchWoman", 2}, {"LaughMan", 4},      {"LaughWoman", 4},
      {"ManDefeat", 3},         {"WomanDefeat", 3}};
  // Numbers run from 1 up to and including the count: Punch with 3 gives Punch1, Punch2 and
  // Punch3.
  for (auto& [prefix, count] : numbered)
    for (int n = 1; n <= count; ++n) names.push_back(prefix + std::to_string(n));
  return names;
}

// Ids start at 0, unlike the numbered effects, and equal the index in the species list: the first
// cry is Monster0.
std::string Cry(std::size_t id) { return "Monster" + std::to_string(id); }

// The clip's pitch in Hz: the median over its loud stretches of the period that
// best repeats (autocorrelation, searched past the first lobe so a smooth wave
// is not taken for a high one).
float Pitch(const AudioClip& clip) {
  // The samples are read as one channel. Interleaved stereo would give wrong periods.
  const auto& pcm = clip.int16Data();
  // Lags are in samples, and a lag stands for the pitch of rate / lag: at 22050 samples a second,
  // 11 is about 2004 Hz and 320 about 69 Hz. A pitch outside that range cannot be found.
  constexpr std::size_t kWindow = 512, kHop = 768, kMinLag = 11, kMaxLag = 320;  // 2 kHz .. 69 Hz
  std::vector<float> found;
  // Each window needs 512 + 320 = 832 samples, because the longest lag reads that far ahead. A
  // clip shorter than that gets no window, and the result is 0.
  for (std::size_t w = 0; w + kWindow + kMaxLag <= pcm.size(); w += kHop) {
    double mean = 0;  // narrow pulses sit off zero
    for (std::size_t i = 0; i < kWindow + kMaxLag; ++i) mean += pcm[w + i];
    mean /= static_cast<double>(kWindow + kMaxLag);
    auto x = [&](std::size_t i) { return (static_cast<double>(pcm[w + i]) - mean) / 32768.0; };
    double energy = 0;
    for (std::size_t i = 0; i < kWindow; ++i) energy += x(i) * x(i);
    // Skips windows whose average level is under 5% of full scale, where a fading tail would give
    // random periods. It also keeps energy above zero for the division below.
    if (std::sqrt(energy / kWindow) < 0.05) continue;
    std::vector<double> r(kMaxLag + 1, 0.0);
    // Scores how well the window matches itself shifted by each lag, with 1 for a perfect repeat.
    // Dividing by the energy of both stretches compares shape and not loudness, so a cry that
    // fades still scores high.
    for (std::size_t lag = kMinLag; lag <= kMaxLag; ++lag) {
      double xy = 0, yy = 0;
      for (std::size_t i = 0; i < kWindow; ++i) {
        xy += x(i) * x(i + lag);
        yy += x(i + lag) * x(i + lag);
      }
      r[lag] = yy > 0 ? xy / std::sqrt(energy * yy) : 0;
    }
    // At tiny lags neighbouring samples are alike and score high whatever the pitch. The search
    // therefore starts where the score first drops to zero or below. If it never does, from stops
    // at the longest lag, which is still a valid index.
    std::size_t from = kMinLag;
    while (from < kMaxLag && r[from] > 0) ++from;
    double best = 0;
    for (std::size_t lag = from; lag <= kMaxLag; ++lag) best = std::max(best, r[lag]);
    if (best < 0.5) continue;  // noise: no period
    // Takes the first lag that comes within 90% of the best, not the best itself. A wave with a
    // period of 100 also repeats at 200 and 300, and one of those may score slightly higher and
    // give a pitch an octave or more too low. The loop ends at the best lag at the latest.
    std::size_t lag = from;
    while (r[lag] < 0.9 * best) ++lag;
    found.push_back(static_cast<float>(clip.frequency()) / static_cast<float>(lag));
  }
  // Zero means that no pitch was found, so a caller comparing two pitches has to rule it out
  // first.
  if (found.empty()) return 0;
  std::sort(found.begin(), found.end());
  // The median ignores a few windows that were misread. With an even number of windows it takes
  // the upper of the middle two.
  return found[found.size() / 2];
}

class SoundContentTest : public cf::testing::GameFixture {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests can use sm without
  // checking it. The session owns the service, and the pointer is only borrowed.
  void SetUp() override {
    Boot();
    sm = Sounds();
    ASSERT_NE(sm, nullptr);
  }
  std::shared_ptr<AudioClip> Effect(const std::string& name) const { return sm->GetEffectAudioClip(name); }
  SoundManager* sm = nullptr;
};

TEST_F(SoundContentTest, EveryEffectTheGamePlaysIsLoadedAndPlays) {
  std::vector<std::string> names = TableEffectNames();
  // Adds one cry for each species, so a species added later without a cry fails here.
  for (std::size_t id = 0; id < content::Species().size(); ++id) names.push_back(Cry(id));
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    auto clip = Effect(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, name);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), content::kSoundRate);
    EXPECT_GT(clip->length(), 0.02f);
    EXPECT_LT(clip->length(), 2.0f) << "effects stay short";
    int peak = 0;
    // Samples are widened to int before abs, since the positive of -32768 does not fit in 16 bits.
    // The limit of 8000 is about a quarter of full scale.
    for (std::int16_t v : clip->int16Data()) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 8000) << "audible";
    EXPECT_NE(sm->PlayEffect(name), nullptr);
  }
  EXPECT_FALSE(log.Contains("EFFECT NOT FOUND"));
  Step(2);
  // Holds because each name is different and was played once without a caller key. A second player
  // for a name, or an effect played by something else, would raise the number.
  EXPECT_EQ(sm->poolSize(), names.size()) << "one pooled player per effect";
}

TEST_F(SoundContentTest, EverySpeciesCriesInItsOwnVoice) {
  const auto& species = content::Species();
  // Equal clips fall together in the set, so its size matches the species count only if no two
  // cries have the same samples.
  std::set<std::vector<std::int16_t>> distinct;
  for (std::size_t id = 0; id < species.size(); ++id) {
    auto cry = Effect(Cry(id));
    ASSERT_NE(cry, nullptr) << Cry(id);
    distinct.insert(cry->int16Data());
  }
  EXPECT_EQ(distinct.size(), species.size());
  EXPECT_FALSE(Effect(Cry(species.size()))) << "no cry beyond the species";

  // An evolved form sounds like a bigger animal: deeper and longer.
  int pairs = 0;
  for (std::size_t id = 0; id < species.size(); ++id) {
    // A negative idEvolve marks a species that does not evolve. Other values index the species
    // list.
    if (species[id].idEvolve < 0) continue;
    const auto evolved = static_cast<std::size_t>(species[id].idEvolve);
    auto young = Effect(Cry(id)), grown = Effect(Cry(evolved));
    EXPECT_GT(grown->length(), young->length()) << species[id].name;
    const float low = Pitch(*grown), high = Pitch(*young);
    // Pitch gives 0 when it finds none, and 0 would pass the next check as very low. This line
    // catches that case first.
    EXPECT_GT(low, 60.0f) << species[id].name << ": a cry has a pitch";
    // The grown cry has to be at least a fifth lower: a young one at 500 Hz needs a grown one
    // under 400 Hz.
    EXPECT_LT(low, high * 0.8f) << species[id].name;
    ++pairs;
  }
  // Makes sure the loop really compared pairs, as it would pass silently if no species evolved.
  EXPECT_GE(pairs, 6);
}

TEST_F(SoundContentTest, ClipsAreTheSameEveryTimeAndVariantsDiffer) {
  for (const auto& name : content::SoundEffectNames()) {
    // Builds the clip anew and compares it sample by sample with the one the service holds, so any
    // unseeded randomness in the synthesis would show.
    auto fresh = content::SynthesizeEffect(name);
    ASSERT_NE(fresh, nullptr) << name;
    ASSERT_NE(Effect(name), nullptr) << name;
    EXPECT_EQ(fresh->int16Data(), Effect(name)->int16Data()) << name;
  }
  for (const auto& name : content::MusicNames())
    EXPECT_EQ(content::SynthesizeMusic(name)->int16Data(), sm->GetMusicAudioClip(name)->int16Data()) << name;
  EXPECT_EQ(content::SynthesizeEffect("NoSuchSound"), nullptr);

  // Numbered variants are different sounds, not copies.
  for (const char* family : {"Footstep_Concrete", "Footstep_Grass", "Footstep_Wood", "Footstep_Stone", "Footstep_Snow",
                             "Footstep_Metal", "Footstep_Sand", "Punch", "LaughMan", "LaughWoman", "ManDefeat",
                             "WomanDefeat", "TrainerLaunchMan", "TrainerLaunchWoman"}) {
    std::set<std::vector<std::int16_t>> variants;
    int count = 0;
    // Counts up from 1 until a name has no clip, so a gap in the numbering ends the family there.
    // For Punch it stops at the missing Punch4 with a count of 3.
    for (int n = 1; Effect(family + std::to_string(n)); ++n, ++count)
      variants.insert(Effect(family + std::to_string(n))->int16Data());
    EXPECT_GE(count, 2) << family;
    EXPECT_EQ(variants.size(), static_cast<std::size_t>(count)) << family;
  }
  EXPECT_NE(Effect("LaughMan1")->int16Data(), Effect("LaughWoman1")->int16Data());
  EXPECT_LT(Pitch(*Effect("TrainerBattleMan")), Pitch(*Effect("TrainerBattleWoman"))) << "men's voices are lower";
}

// Effects announce their length before they are made, so a silent run times
// its voices without synthesising; what is made later must match it.
TEST_F(SoundContentTest, EffectsKnowTheirLengthBeforeTheyAreMade) {
  for (const auto& name : content::SoundEffectNames()) {
    auto clip = content::DeferredEffect(name);
    // Has to be read before anything asks for the samples, which would make the clip. The ready
    // check after it proves that asking for the length alone did not.
    const float announced = clip->length();
    EXPECT_FALSE(clip->ready()) << name << ": timed without being made";
    auto made = content::SynthesizeEffect(name);
    EXPECT_EQ(announced, made->length()) << name;
    EXPECT_EQ(clip->samples(), made->samples()) << name;
    // Asking for the samples makes the deferred clip, so this comes last. The result has to equal
    // the clip synthesised directly.
    EXPECT_EQ(clip->int16Data(), made->int16Data()) << name;
  }
}

TEST_F(SoundContentTest, MusicLoopsWithoutASeam) {
  auto names = content::MusicNames();
  ASSERT_FALSE(names.empty());
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    auto clip = sm->GetMusicAudioClip(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_GE(clip->length(), 3.0f);
    EXPECT_LE(clip->length(), 12.0f);
    // Both ends are quiet, so the wrap from the last sample to the first does not click.
    const auto& pcm = clip->int16Data();
    // One second divided by 200 is 5 ms, or 110 samples at a rate of 22050. The whole stretch must
    // be quiet at the end of the track, but only the very first sample at its start, so a track
    // may begin briskly.
    const std::size_t edge = content::kSoundRate / 200;  // 5 ms
    for (std::size_t i = 0; i < edge; ++i) {
      EXPECT_LT(std::abs(pcm[pcm.size() - 1 - i]), 800) << "end, sample " << i;
    }
    EXPECT_LT(std::abs(pcm.front()), 800);

    sm->PlayMusic(name, 0.5f);
    // Runs half a second past the end, so a looping track is 0.5 s into its second pass: a 3 s
    // track has run 3.5 s. The 0.1 s tolerance below allows for the size of the steps.
    StepSeconds(clip->length() + 0.5f);
    AudioSource* music = sm->GetMusicAudiosource();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying()) << "the track loops";
    EXPECT_NEAR(music->time(), 0.5f, 0.1f);
  }
  EXPECT_FALSE(log.Contains("MUSIC NOT FOUND"));
}

}  // namespace
