// The sound service: pooled effect players with repeat guards, and music.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/resources/resources.h"
#include "engine/storage/memory_store.h"
#include "game/base/a_data_manager.h"
#include "game/services/nv_data_manager.h"
#include "game/services/nv_manager.h"
#include "game/services/sound_manager.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

// Checks the sound service with three tiny registered clips, so the results do not depend on the
// game's own sounds. Effects go through PlayEffect, which looks at the effects switch, the clip
// and a short repeat guard, and then reuses or creates a pooled player for the name and caller
// key. Music has a single player that follows its own switch. The last test changes the preference
// store in many ways and compares the kept switches with fresh reads. Game time matters
// throughout, because the guard is measured in it and moves only when the test steps.
class SoundTest : public cf::testing::GameFixture {
 protected:
  void SetUp() override {
    setUpWorld = [] {
      // 2205 samples at 22050 a second make clips of 0.1 s. The hook is set before Boot, which
      // runs it, so the clips are registered when the tests ask for them by name.
      std::vector<std::int16_t> pcm(2205, 1000);
      Resources::Register("Sounds/Effects/TestBeep", AudioClip::Create("TestBeep", pcm, 1, 22050));
      Resources::Register("Sounds/Effects/TestLoop", AudioClip::Create("TestLoop", pcm, 1, 22050));
      Resources::Register("Sounds/Musics/TestTune", AudioClip::Create("TestTune", pcm, 1, 22050));
    };
    Boot();
    sm = Sounds();
    ASSERT_NE(sm, nullptr);
  }
  SoundManager* sm = nullptr;
};

TEST_F(SoundTest, RepeatGuardPerNameAndKey) {
  EXPECT_NE(sm->PlayEffect("TestBeep"), nullptr);
  // No step lies between the two calls, so no game time has passed and the guard refuses the
  // second one.
  EXPECT_EQ(sm->PlayEffect("TestBeep"), nullptr) << "within 0.03 s of game time";
  // The pool is keyed by name and caller key together, so this request is not held back by the
  // first and the pool grows to two.
  AudioSource* other = sm->PlayEffect("TestBeep", 1, "monster2");
  EXPECT_NE(other, nullptr) << "another caller key has its own player and guard";
  EXPECT_EQ(sm->poolSize(), 2u);
  Step(3);
  EXPECT_NE(sm->PlayEffect("TestBeep"), nullptr);
  EXPECT_EQ(sm->poolSize(), 2u) << "the pool entry is reused";
}

TEST_F(SoundTest, FrozenGameTimeHoldsTheGuard) {
  sm->PlayEffect("TestBeep");
  // With a time scale of 0 the ten steps add no game time, so the guard is as fresh as at the
  // first call. Once the scale is back at 1, three steps are enough to pass it.
  Time::SetTimeScale(0);
  Step(10);
  EXPECT_EQ(sm->PlayEffect("TestBeep"), nullptr);
  Time::SetTimeScale(1);
  Step(3);
  EXPECT_NE(sm->PlayEffect("TestBeep"), nullptr);
}

TEST_F(SoundTest, SilencedEffectsCreateNoPlayer) {
  NVManager::instance->dataManager->ToggleSoundEffect();
  EXPECT_EQ(sm->PlayEffect("TestBeep"), nullptr);
  // An empty pool shows that the switch is looked at before a player is made.
  EXPECT_EQ(sm->poolSize(), 0u);
  EXPECT_FALSE(log.Contains("EFFECT NOT FOUND")) << "silenced requests say nothing";
}

TEST_F(SoundTest, MissingClipsAndNonLoopingControlsAreReported) {
  EXPECT_EQ(sm->PlayEffect("Nope"), nullptr);
  EXPECT_TRUE(log.Contains("[SOUNDMANAGER] EFFECT NOT FOUND Nope"));
  sm->PlayEffect("TestBeep");
  // Pausing applies to looping effects. TestBeep was started without looping, so the call is only
  // reported in the log.
  sm->PauseEffect("TestBeep");
  EXPECT_TRUE(log.Contains("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING TestBeep"));
  // The last argument makes the effect loop, which lets pause, resume and stop act on it. The same
  // source is checked after each call.
  AudioSource* loop = sm->PlayEffect("TestLoop", 1, 1, true);
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->isPlaying());
  sm->PauseEffect("TestLoop");
  EXPECT_FALSE(loop->isPlaying());
  sm->UnPauseEffect("TestLoop");
  EXPECT_TRUE(loop->isPlaying());
  sm->StopEffect("TestLoop");
  EXPECT_FALSE(loop->isPlaying());
}

TEST_F(SoundTest, DestroyedPlayersLeaveThePool) {
  AudioSource* s = sm->PlayEffect("TestBeep");
  Destroy(s->gameObject());
  // The step lets the destruction take effect before the pool is counted. The service has to drop
  // the entry itself, or a later request would reuse a dead player.
  Step();
  EXPECT_EQ(sm->poolSize(), 0u);
  Step(3);
  EXPECT_NE(sm->PlayEffect("TestBeep"), nullptr);
}

TEST_F(SoundTest, SpatialEffectsFollowTheirParent) {
  GameObject* emitter = GameObject::Create("emitter");
  // Given a parent, the player is attached to that transform and made fully spatial. The 7 arrives
  // as its maximum distance, and the final 0.03 is the repeat guard in seconds.
  AudioSource* s = sm->PlayEffect("TestBeep", 1, 1, emitter->transform(), 7, false, "", 0.03f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->transform()->parent(), emitter->transform());
  EXPECT_FLOAT_EQ(s->spatialBlend, 1);
  EXPECT_FLOAT_EQ(s->maxDistance, 7);
}

TEST_F(SoundTest, MusicCreatesItsPlayerEvenForAMissingTrack) {
  // A missing track still leaves a player behind, but a silent one. The next call with a real
  // track then starts the music.
  sm->PlayMusic("Nope", 0.5f);
  EXPECT_TRUE(log.Contains("[SOUNDMANAGER] MUSIC NOT FOUND Nope"));
  ASSERT_NE(sm->GetMusicAudiosource(), nullptr);
  EXPECT_FALSE(sm->GetMusicAudiosource()->isPlaying());
  sm->PlayMusic("TestTune", 0.5f);
  EXPECT_TRUE(sm->GetMusicAudiosource()->isPlaying());
  NVManager::instance->dataManager->ToggleSoundMusic();
  // The toggle changes the saved switch, and this call makes the player follow it, in both
  // directions.
  sm->CheckStartStopMusic();
  EXPECT_FALSE(sm->GetMusicAudiosource()->isPlaying());
  NVManager::instance->dataManager->ToggleSoundMusic();
  sm->CheckStartStopMusic();
  EXPECT_TRUE(sm->GetMusicAudiosource()->isPlaying());
}

// The sound, music and vibration switches are kept between reads: after every
// kind of change to the store they read what a fresh read of the store says.
TEST_F(SoundTest, KeptSwitchesFollowEveryKindOfStoreChange) {
  // Reads fail while asked to: such a read is not kept.
  struct FlakyStore : MemoryStore {
    bool failReads = false;

   protected:
    // A failing read sets the error as well as returning nothing. The error pointer has to be
    // valid, as it is written without a check.
    std::optional<PrefValue> Read(const std::string& key, std::string* error) override {
      if (!failReads) return MemoryStore::Read(key, error);
      *error = "the disk is gone";
      return std::nullopt;
    }
  };
  NVDataManager* d = NVManager::instance->dataManager.get();
  ASSERT_NE(d, nullptr);
  // In the same order as the getters in got below, because the two are compared by index.
  const std::string* keys[] = {&NVDataManager::SOUNDEFFECT, &NVDataManager::SOUNDMUSIC, &NVDataManager::VIBRATION};
  // Compares each getter with a direct read that defaults to 1. Only the value 1 counts as on: a
  // stored 7 reads as off, and a deleted key as on.
  auto check = [&](const std::string& after) {
    const bool got[] = {d->GetSoundEffect(), d->GetSoundMusic(), d->GetVibration()};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(got[i], ADataManager::GetInt(*keys[i], 1) == 1) << *keys[i] << " after " << after;
    // The text of the step serves as caller key. Each check has its own text, so it gets its own
    // player and guard, and a refusal can only come from the switch.
    EXPECT_EQ(sm->PlayEffect("TestBeep", 1, after) != nullptr, got[0]) << "effects follow the switch, " << after;
  };
  auto flaky = std::make_shared<FlakyStore>();
  // Effects and vibration are off here and music is unset, so it reads as on. Changing to this
  // store has to change the answers although no write took place. GetKey is needed because these
  // writes go straight to the store.
  auto other = std::make_shared<MemoryStore>();
  other->SetInt(ADataManager::GetKey(NVDataManager::SOUNDEFFECT), 0);
  other->SetInt(ADataManager::GetKey(NVDataManager::VIBRATION), 0);
  // The order matters, as each step starts from the state the previous ones left: effects go off,
  // then on again, then off through the 7, and on again through the delete.
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"toggling effects", [&] { d->ToggleSoundEffect(); }},
      {"toggling music", [&] { d->ToggleSoundMusic(); }},
      {"toggling vibration", [&] { d->ToggleVibration(); }},
      {"toggling effects back", [&] { d->ToggleSoundEffect(); }},
      {"a write of another key", [] { PlayerPrefs::SetInt("SOMETHING", 3); }},
      {"a value that is not 1", [] { ADataManager::SetInt(NVDataManager::SOUNDEFFECT, 7); }},
      {"a delete", [] { ADataManager::DeleteKey(NVDataManager::SOUNDEFFECT); }},
      {"a write under the store's own key", [] { PlayerPrefs::SetInt("SOUNDMUSIC1", 0); }},
      {"delete all", [] { PlayerPrefs::DeleteAll(); }},
      {"another store", [&] { PlayerPrefs::SetBackend(other); }},
      {"a store whose writes fail", [] { PlayerPrefs::SetBackend(std::make_shared<UnsavedStore>("read-only")); }},
      {"a failed write, read back", [&] { d->ToggleVibration(); }},
      {"the first store again", [&] { PlayerPrefs::SetBackend(store); }},
      {"a store that fails to read",
       [&] {
         // Stores 0, which differs from the default of 1, before reads begin to fail. When they
         // work again the answer has to become off, and no write announces it, so an answer kept
         // from a failed read would show in the next step.
         flaky->SetInt(ADataManager::GetKey(NVDataManager::SOUNDEFFECT), 0);
         PlayerPrefs::SetBackend(flaky);
         flaky->failReads = true;
       }},
      {"reads that work again, with no write between", [&] { flaky->failReads = false; }},
      {"a damaged value", [&] { ADataManager::SetString(NVDataManager::SOUNDMUSIC, "loud"); }},
      {"its repair", [&] { ADataManager::SetInt(NVDataManager::SOUNDMUSIC, 0); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    Step(3);  // past the effect's repeat guard
    check(what);
    // The second check reads the switches with nothing changed in between, so it tests the kept
    // value where the first tested the refresh.
    check(what + ", read again");
  }
  // The last step above repaired the value, so it is damaged again here. Errors are counted after
  // this write, and each of the two reads must add one, which shows that a damaged value is not
  // kept.
  ADataManager::SetString(NVDataManager::SOUNDMUSIC, "loud");
  const int errors = log.Count(LogLevel::Error);
  d->GetSoundMusic();
  d->GetSoundMusic();
  EXPECT_EQ(log.Count(LogLevel::Error), errors + 2) << "a damaged value is reported on every read, as before";
  // The flaky store is still in use at this point, so the fixture's own store is put back before
  // the test ends.
  PlayerPrefs::SetBackend(store);
}

}  // namespace
