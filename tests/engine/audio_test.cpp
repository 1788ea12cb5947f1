// Audio: playback state of sources, one-shots, 3D attenuation, the listener,
// backends and the synthesiser.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "support/param_names.h"

using namespace cf;

namespace {

// Checks playback, gain and lifetime rules of the audio engine on the null backend, then clips and
// the synthesiser without a World. Calls on an AudioSource change the engine's voices at once;
// Step then runs Ticks that advance the voice clocks, work out gain and pan and pass the result to
// the backend. The tests therefore compare two layers, the engine's voices and what the null
// backend was told. The Tick that first hands a voice over does not advance it, so n steps after a
// Play give n - 1 frames of playback.
constexpr float kDt = 1.0f / 60.0f;

// A clip of `seconds` at a low rate (its content does not matter here).
std::shared_ptr<AudioClip> Clip(float seconds, const char* name = "clip") {
  // At 1000 Hz a sample is one millisecond, so 0.25 s is 250 samples. Rounding keeps a product
  // just under a whole number from losing one.
  const int rate = 1000;
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(std::lround(seconds * rate)), 1000);
  return AudioClip::Create(name, std::move(pcm), 1, rate);
}

// The world is a member, so it exists before SetUp creates the camera in it. SetUp adds a listener
// because sources are silent without one; tests about listeners switch this one off or move it.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldSink = Debug::SetSink([this](LogLevel l, std::string_view m) { lines.push_back({l, std::string(m)}); });
    GameObject* cam = GameObject::Create("Main Camera");
    listener = cam->AddComponent<AudioListener>();
  }
  // Members are destroyed in reverse order, so lines goes before world. Without this, anything the
  // world logged while shutting down would be written to a dead vector.
  void TearDown() override { Debug::SetSink(oldSink); }

  AudioSource* Source(std::shared_ptr<AudioClip> clip = nullptr, Vector3 at = {}) {
    GameObject* go = GameObject::Create("Speaker");
    go->transform()->SetPosition(at);
    auto* s = go->AddComponent<AudioSource>();
    // The clip is set after the component is added, so play-on-awake finds nothing to play and the
    // test's own Play is the first start.
    s->clip = std::move(clip);
    return s;
  }
  void Step(int n = 1, float dt = kDt) {
    for (int i = 0; i < n; ++i) world.Tick(dt);
  }
  AudioEngine& engine() { return world.Module<AudioEngine>(); }
  // The cast throws if the engine runs on another kind of backend, so a wrong setup fails at once.
  NullAudioBackend& null() { return dynamic_cast<NullAudioBackend&>(engine().backend()); }
  int Count(LogLevel level, const std::string& part) const {
    int n = 0;
    for (auto& [l, m] : lines) n += l == level && m.find(part) != std::string::npos;
    return n;
  }

  World world{3};
  AudioListener* listener = nullptr;
  Debug::Sink oldSink;
  std::vector<std::pair<LogLevel, std::string>> lines;
};

// ---- Playback of the main clip ---------------------------------------------------

TEST_F(AudioTest, NonLoopingSourceStopsAtItsEnd) {
  AudioSource* s = Source(Clip(0.5f));
  s->Play();
  EXPECT_TRUE(s->isPlaying()) << "playing from the call on";
  EXPECT_EQ(engine().voicesStarted(), 1u);
  Step();
  EXPECT_EQ(null().voicesStarted(), 1);
  EXPECT_FLOAT_EQ(s->time(), 0.0f) << "a voice made this frame starts advancing next frame";
  Step(20);
  EXPECT_NEAR(s->time(), 20 * kDt, 1e-4);
  Step(9);  // 29 frames of playback
  EXPECT_TRUE(s->isPlaying());
  Step();  // the 30th reaches 0.5 s
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(engine().activeVoiceCount(), 0u);
  EXPECT_EQ(null().activeVoices(), 0u) << "the backend voice was stopped too";
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioTest, LoopingSourcePlaysPastItsLengthAndStopsWhenLoopIsCleared) {
  AudioSource* s = Source(Clip(0.5f));
  s->loop = true;
  s->Play();
  Step(1 + 105);  // 1.75 s of playback
  EXPECT_TRUE(s->isPlaying());
  // 105 frames are 1.75 s, which is three whole loops of 0.5 s and 0.25 s into the fourth.
  EXPECT_NEAR(s->time(), 0.25f, 1e-3f) << "time is within the current loop";
  EXPECT_TRUE(null().voiceParams(engine().MainVoice(s)->backendVoice)->loop);
  s->loop = false;
  // The end is counted from the place in the current loop, not from the total time played. The
  // remaining 0.25 s is 15 frames, and one more absorbs rounding.
  Step(16);
  EXPECT_FALSE(s->isPlaying()) << "runs out at the end of the current loop";
}

TEST_F(AudioTest, PlaybackRunsInRealTimeAndPitchScalesIt) {
  AudioSource* s = Source(Clip(2.0f));
  s->pitch = 2;
  s->Play();
  Time::SetTimeScale(0);
  // 30 frames of playback are 0.5 s of real time, and pitch 2 turns that into 1 s of the clip.
  Step(31);
  EXPECT_NEAR(s->time(), 1.0f, 1e-4f) << "sounds go on while the game is frozen";
  // The time scale is set by a static call, so it is put back before the test ends.
  Time::SetTimeScale(1);
}

TEST_F(AudioTest, PauseHoldsUnPauseResumesStopRewinds) {
  AudioSource* s = Source(Clip(1.0f));
  s->Play();
  s->PlayOneShot(Clip(1.0f, "shot"));
  // 12 frames of playback, or 0.2 s.
  Step(13);
  const float t = s->time();
  EXPECT_NEAR(t, 0.2f, 1e-4f);

  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  Step(30);
  EXPECT_FLOAT_EQ(s->time(), t);
  // A paused voice keeps its place in the list, the one-shot included, so that UnPause can carry
  // on from there.
  EXPECT_EQ(engine().activeVoiceCount(), 2u) << "paused voices stay";
  for (const AudioVoice* v : engine().VoicesOf(s)) EXPECT_TRUE(null().voiceParams(v->backendVoice)->paused);

  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  Step(6);
  EXPECT_NEAR(s->time(), t + 0.1f, 1e-4f);

  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(engine().activeVoiceCount(), 0u) << "Stop ends the one-shots too";
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  // The engine's list is empty as soon as Stop returns; the backend is compared after a Tick has
  // run.
  Step();
  EXPECT_EQ(null().activeVoices(), 0u);

  s->Play();
  Step(4);
  EXPECT_NEAR(s->time(), 3 * kDt, 1e-4f) << "Play after Stop starts from the beginning";
}

TEST_F(AudioTest, TimeSetWhileStoppedIsWherePlayStarts) {
  AudioSource* s = Source(Clip(1.0f));
  s->SetTime(0.6f);
  EXPECT_FLOAT_EQ(s->time(), 0.6f);
  s->Play();
  // Starting at 0.6 leaves 0.4 s of the clip, so the voice ends here only if Play honoured the
  // time set before it.
  Step(25);  // 24 frames of playback: 0.4 s
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  Step(2);
  s->SetTime(0.5f);
  EXPECT_FLOAT_EQ(s->time(), 0.5f) << "seeks a playing voice";
}

// ---- One-shots ----------------------------------------------------------------------

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheMainClip) {
  auto shortShot = Clip(0.2f, "short");
  auto longShot = Clip(0.6f, "long");
  AudioSource* s = Source(Clip(2.0f));
  s->volume = 0.5f;
  s->Play();
  s->PlayOneShot(longShot, 0.5f);
  Step(3);
  s->PlayOneShot(shortShot);
  s->PlayOneShot(shortShot, 2.0f);
  EXPECT_EQ(engine().activeVoiceCount(), 4u);
  Step();
  EXPECT_EQ(null().activeVoices(), 4u);
  // The three clips are the main one, the long shot and the short shot. The two short voices share
  // a buffer.
  EXPECT_EQ(null().liveBuffers(), 3u) << "one upload per clip, however many voices";

  std::vector<float> gains;
  for (const AudioVoice* v : engine().VoicesOf(s))
    if (v->oneShot) gains.push_back(v->gain);
  // The shots come in the order they were started: 0.5 * 0.5, 0.5 * 1 and 0.5 * 2. A shot's scale
  // may be above 1.
  EXPECT_EQ(gains, (std::vector<float>{0.25f, 0.5f, 1.0f})) << "volume times each shot's scale";

  // The new main voice replaces the old one, so the count stays at 4 while voicesStarted goes up
  // to 5.
  s->Play();  // restarting the main clip leaves the shots alone
  EXPECT_EQ(engine().activeVoiceCount(), 4u);
  // The short shots were handed over in the Step above, so these 13 steps cover their 12 frames
  // with one to spare.
  Step(13);  // the short shots end at 0.2 s
  EXPECT_EQ(engine().activeVoiceCount(), 2u);
  // The long shot has played 16 frames by now and needs 36, so 24 more end it, while the restarted
  // 2 s clip plays on.
  Step(24);  // the long one at 0.6 s
  EXPECT_EQ(engine().activeVoiceCount(), 1u);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(engine().voicesStarted(), 5u);
  EXPECT_EQ(null().voicesStarted(), 5);
}

TEST_F(AudioTest, OneShotsKeepASourcePlayingAndIgnoreLoop) {
  AudioSource* s = Source();
  s->loop = true;
  s->PlayOneShot(Clip(0.1f));
  EXPECT_TRUE(s->isPlaying());
  // The shot needs 6 frames and its starting one. If it took over the source's loop flag, it would
  // still be playing after 8.
  Step(8);
  EXPECT_FALSE(s->isPlaying());
  // A null clip is refused with a warning and starts nothing.
  s->PlayOneShot(nullptr);
  EXPECT_EQ(Count(LogLevel::Warning, "PlayOneShot"), 1);
}

TEST_F(AudioTest, VoicesBeyondTheLimitAreDroppedAndCounted) {
  engine().maxVoices = 3;
  AudioSource* s = Source();
  auto shot = Clip(1.0f);
  for (int i = 0; i < 5; ++i) s->PlayOneShot(shot);
  // The voices already running keep their place and the newcomers are turned away. Two are
  // dropped, but the log gets a single warning.
  EXPECT_EQ(engine().activeVoiceCount(), 3u);
  EXPECT_EQ(engine().voicesDropped(), 2u);
  EXPECT_EQ(Count(LogLevel::Warning, "voices"), 1);
}

// ---- 3D attenuation --------------------------------------------------------------------

struct RolloffCase {
  const char* label;
  AudioRolloffMode mode;
  float minD, maxD;
  float distance;
  // 0 is fully 2D and 1 fully 3D. Between them full gain and the curve are mixed: half 3D with a
  // curve value of 0.5 gives 0.5 * 1 + 0.5 * 0.5 = 0.75.
  float blend;
  float expected;  // attenuation mixed by blend, worked out by hand
};
// Inherits the fixture too, so each case runs with its own world and listener.
class AudioRolloffTest : public AudioTest, public ::testing::WithParamInterface<RolloffCase> {};

TEST_P(AudioRolloffTest, GainFollowsDistanceToTheListener) {
  const RolloffCase p = GetParam();
  // The listener stays at its starting place, the origin, so x is the distance.
  AudioSource* s = Source(Clip(1.0f), {p.distance, 0, 0});
  s->volume = 0.8f;
  s->spatialBlend = p.blend;
  s->rolloffMode = p.mode;
  s->minDistance = p.minD;
  s->maxDistance = p.maxD;
  // The keys are distance and gain, with straight lines between them: distance 5 lies halfway from
  // 1 to 0.5 and gives 0.75. They are set for the other modes too, which have to ignore them.
  s->customRolloff = {{0, 1}, {10, 0.5f}, {20, 0}};
  AudioListener::SetVolume(0.5f);
  s->Play();
  Step();
  // Gain is source volume times listener volume times attenuation, so 0.4 is the ceiling here and
  // the linear halfway case gives 0.2. The next check makes sure that the backend receives this
  // same number.
  EXPECT_NEAR(s->effectiveGain(), 0.8f * 0.5f * p.expected, 1e-5f) << p.label;
  EXPECT_NEAR(null().voiceParams(engine().MainVoice(s)->backendVoice)->gain, s->effectiveGain(), 1e-6f);
}

// Linear is (max - d) / (max - min), held to 0..1: at 6 with 1 and 11 that is 5 / 10. Logarithmic
// is min / d, with d held between min and max: at 100 with 2 and 50 it stays at 2 / 50 = 0.04 and
// does not fade to 0. Custom holds its last key beyond the end.
INSTANTIATE_TEST_SUITE_P(
    Modes, AudioRolloffTest,
    ::testing::Values(RolloffCase{"linear inside min", AudioRolloffMode::Linear, 1, 11, 0.5f, 1, 1},
                      RolloffCase{"linear halfway", AudioRolloffMode::Linear, 1, 11, 6, 1, 0.5f},
                      RolloffCase{"linear at max", AudioRolloffMode::Linear, 1, 11, 11, 1, 0},
                      RolloffCase{"linear beyond max", AudioRolloffMode::Linear, 1, 11, 40, 1, 0},
                      RolloffCase{"linear half 3D", AudioRolloffMode::Linear, 1, 11, 6, 0.5f, 0.75f},
                      RolloffCase{"2D ignores distance", AudioRolloffMode::Linear, 1, 11, 40, 0, 1},
                      RolloffCase{"log inside min", AudioRolloffMode::Logarithmic, 2, 50, 1, 1, 1},
                      RolloffCase{"log twice min", AudioRolloffMode::Logarithmic, 2, 50, 4, 1, 0.5f},
                      RolloffCase{"log four times min", AudioRolloffMode::Logarithmic, 2, 50, 8, 1, 0.25f},
                      RolloffCase{"log held past max", AudioRolloffMode::Logarithmic, 2, 50, 100, 1, 0.04f},
                      RolloffCase{"custom first key", AudioRolloffMode::Custom, 1, 500, 0, 1, 1},
                      RolloffCase{"custom between keys", AudioRolloffMode::Custom, 1, 500, 5, 1, 0.75f},
                      RolloffCase{"custom second span", AudioRolloffMode::Custom, 1, 500, 15, 1, 0.25f},
                      RolloffCase{"custom past last key", AudioRolloffMode::Custom, 1, 500, 30, 1, 0}),
    cf::testing::ByLabel());

TEST_F(AudioTest, MovingListenerAndSourceChangeGainAndPanEveryFrame) {
  AudioSource* s = Source(Clip(5.0f), {6, 0, 0});
  s->spatialBlend = 1;
  s->rolloffMode = AudioRolloffMode::Linear;
  s->minDistance = 1;
  s->maxDistance = 11;
  s->Play();
  Step();
  EXPECT_NEAR(s->effectiveGain(), 0.5f, 1e-5f);
  // Pan follows direction and not distance: a source straight to the right gives 1 however far
  // away it is.
  EXPECT_NEAR(engine().MainVoice(s)->pan, 1.0f, 1e-5f) << "to the listener's right";

  listener->transform()->SetPosition({8.5f, 0, 0});
  Step();
  // The distance is now 2.5, so the gain is (11 - 2.5) / 10 = 0.85.
  EXPECT_NEAR(s->effectiveGain(), 0.85f, 1e-5f);
  EXPECT_NEAR(engine().MainVoice(s)->pan, -1.0f, 1e-5f) << "now to its left";

  listener->transform()->SetEulerAngles({0, 90, 0});  // turned to face +x: the source is straight behind
  Step();
  EXPECT_NEAR(engine().MainVoice(s)->pan, 0.0f, 1e-5f);

  s->transform()->SetPosition({8.5f, 0, 20});
  Step();
  // The source is 20 units away, past the maximum of 11.
  EXPECT_FLOAT_EQ(s->effectiveGain(), 0.0f);
}

// ---- Listener --------------------------------------------------------------------------

TEST_F(AudioTest, ListenerVolumePauseAndMute) {
  AudioSource* music = Source(Clip(5.0f));
  AudioSource* ui = Source(Clip(5.0f));
  // The two flags are separate: this one keeps the voice running through the listener's pause, the
  // next leaves the listener's volume out of its gain.
  ui->ignoreListenerPause = true;
  ui->ignoreListenerVolume = true;
  music->Play();
  ui->Play();
  AudioListener::SetVolume(0.25f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.25f);
  Step(11);
  EXPECT_FLOAT_EQ(music->effectiveGain(), 0.25f);
  EXPECT_FLOAT_EQ(ui->effectiveGain(), 1.0f);

  AudioListener::SetPause(true);
  Step(30);
  // 11 steps gave 10 frames before the pause, and the 30 after it add nothing here, while ui goes
  // on to 40.
  EXPECT_NEAR(music->time(), 10 * kDt, 1e-4f) << "held by the listener pause";
  EXPECT_NEAR(ui->time(), 40 * kDt, 1e-4f);
  EXPECT_TRUE(music->isPlaying()) << "still playing as far as its source knows";
  // A voice held by the listener still exists but does not count as playing, so only ui is
  // counted.
  EXPECT_EQ(engine().playingVoiceCount(), 1u);
  AudioListener::SetPause(false);
  Step(6);
  EXPECT_NEAR(music->time(), 16 * kDt, 1e-4f);

  music->mute = true;
  Step();
  EXPECT_FLOAT_EQ(music->effectiveGain(), 0.0f);
  EXPECT_TRUE(music->isPlaying()) << "muted is not stopped";
}

TEST_F(AudioTest, WithoutAListenerEverythingIsSilentWithOneWarning) {
  listener->SetEnabled(false);
  AudioSource* s = Source(Clip(1.0f));
  s->Play();
  Step(5);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->effectiveGain(), 0.0f);
  // The state lasts for five frames but is reported once.
  EXPECT_EQ(Count(LogLevel::Warning, "no AudioListener"), 1);
  listener->SetEnabled(true);
  Step();
  // The gain is worked out anew in a Tick, so a returning listener is heard without restarting the
  // source.
  EXPECT_FLOAT_EQ(s->effectiveGain(), 1.0f);
}

TEST_F(AudioTest, FirstEnabledListenerIsTheOneHeardFrom) {
  GameObject* second = GameObject::Create("Second");
  second->transform()->SetPosition({100, 0, 0});
  second->AddComponent<AudioListener>();
  EXPECT_EQ(Count(LogLevel::Warning, "more than one AudioListener"), 1);
  // Adding a second listener warns but does not take over from the first.
  EXPECT_EQ(engine().activeListener(), listener);
  AudioSource* s = Source(Clip(1.0f), {100, 0, 0});
  s->spatialBlend = 1;
  s->rolloffMode = AudioRolloffMode::Linear;
  s->maxDistance = 50;
  s->Play();
  Step();
  EXPECT_FLOAT_EQ(s->effectiveGain(), 0.0f);
  // With the first listener's object inactive the second takes over. It stands at the source's own
  // position, so the gain jumps from 0 to 1.
  listener->gameObject()->SetActive(false);
  Step();
  EXPECT_FLOAT_EQ(s->effectiveGain(), 1.0f);
}

// ---- Lifecycle ----------------------------------------------------------------------

TEST_F(AudioTest, PlayOnAwakeDisableAndDestroy) {
  GameObject* go = GameObject::Create("Ambience");
  // The object is made inactive first so that the clip and loop flag are in place when the source
  // is enabled.
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->clip = Clip(3.0f);
  s->loop = true;
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying()) << "playOnAwake starts it on enable";
  Step(10);

  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(engine().activeVoiceCount(), 0u);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Count(LogLevel::Warning, "disabled audio source"), 1);
  // Enabling again starts the clip from the beginning, because disabling ended its voice and did
  // not just pause it.
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.0f);

  // The flag is looked at when the source is enabled, so clearing it now affects the next
  // activation.
  s->playOnAwake = false;
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_FALSE(s->isPlaying());

  s->Play();
  s->PlayOneShot(Clip(1.0f));
  Step();
  EXPECT_EQ(null().activeVoices(), 2u);
  // Destroying the object has to end its main voice and its one-shot, in the engine as well as the
  // backend.
  Destroy(go);
  Step();
  EXPECT_EQ(engine().activeVoiceCount(), 0u);
  EXPECT_EQ(null().activeVoices(), 0u);
}

TEST_F(AudioTest, PlayClipAtPointPlaysIn3DAndCleansUp) {
  AudioSource* s = AudioSource::PlayClipAtPoint(Clip(0.25f), {3, 0, 0}, 0.5f);
  ASSERT_NE(s, nullptr);
  // The reference turns false when the object is destroyed, whereas s would be left dangling, so s
  // must not be used after the steps below.
  Ref<GameObject> go(s->gameObject());
  EXPECT_TRUE(s->isPlaying());
  Step();
  EXPECT_NEAR(s->effectiveGain(), 0.5f / 3.0f, 1e-5f) << "logarithmic, min distance 1";
  // The clip ends after 15 frames; the rest leaves time for the temporary object to be destroyed.
  Step(20);
  EXPECT_FALSE(go);
  EXPECT_EQ(engine().activeVoiceCount(), 0u);
}

// ---- Clips ----------------------------------------------------------------------------

TEST_F(AudioTest, EmptyClipsPlayAsSilenceOfLengthZero) {
  auto empty = AudioClip::Empty("nothing");
  EXPECT_FLOAT_EQ(empty->length(), 0.0f);
  AudioSource* s = Source(empty);
  // A loop of length zero has no place to wrap to, so the voice has to end in spite of the flag.
  s->loop = true;
  s->Play();
  s->PlayOneShot(empty);
  Step();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(engine().activeVoiceCount(), 0u);
  // The engine still counts both starts, although they end before a buffer or voice is asked of
  // the backend.
  EXPECT_EQ(engine().voicesStarted(), 2u);
  EXPECT_EQ(null().voicesStarted(), 0) << "nothing reaches the device";
  EXPECT_EQ(null().buffersUploaded(), 0);
}

TEST_F(AudioTest, ClipsDescribeTheirDataAndRejectBadFormats) {
  // Samples are interleaved, so five values in stereo make two frames and one value left over.
  auto stereo = AudioClip::Create("st", std::vector<float>{0.5f, -0.5f, 0.25f, -0.25f, 1.0f}, 2, 8000);
  EXPECT_EQ(stereo->samples(), 2) << "the partial last frame is dropped";
  EXPECT_EQ(stereo->channels(), 2);
  EXPECT_FLOAT_EQ(stereo->length(), 2.0f / 8000);
  // The arguments are frame and channel: frame 1, channel 1 is the fourth value.
  EXPECT_FLOAT_EQ(stereo->Sample(1, 1), -0.25f);
  float out[4];
  // Reads four values from frame 1 on. Two exist, and the rest of the output is filled with zeros.
  ASSERT_TRUE(stereo->GetData(out, 4, 1));
  EXPECT_EQ((std::vector<float>(out, out + 4)), (std::vector<float>{0.25f, -0.25f, 0, 0}));

  // 16-bit samples are divided by 32768, so the lowest value is exactly -1 and 16384 is 0.5.
  auto pcm = AudioClip::Create("pcm", std::vector<std::int16_t>{-32768, 16384}, 1, 100);
  EXPECT_FLOAT_EQ(pcm->Sample(0, 0), -1.0f);
  EXPECT_FLOAT_EQ(pcm->Sample(1, 0), 0.5f);

  // Three channels are not accepted. The caller gets an empty clip and a warning, not a null
  // pointer, so bad stays usable.
  auto bad = AudioClip::Create("bad", std::vector<float>(100, 0.1f), 3, 8000);
  EXPECT_TRUE(bad->empty());
  EXPECT_EQ(Count(LogLevel::Warning, "AudioClip 'bad'"), 1);
}

TEST_F(AudioTest, BuffersAreReleasedWhenTheirClipIsGone) {
  AudioSource* s = Source();
  {
    auto shot = Clip(0.1f);
    // Once this block closes, the playing voice is what keeps the clip alive, and with it the
    // buffer.
    s->PlayOneShot(shot);
    Step();
    EXPECT_EQ(null().liveBuffers(), 1u);
  }
  Step(10);  // the voice ends and drops the last reference
  EXPECT_EQ(null().liveBuffers(), 0u);
}

// ---- Backends ----------------------------------------------------------------------------

struct DeadDevice : NullAudioBackend {
  const char* name() const override { return "dead"; }
  // Fails with a reason, which the engine joins to the name in its log line: "dead: no device".
  bool Open(std::string& error) override {
    error = "no device";
    return false;
  }
};

TEST_F(AudioTest, MissingDeviceFallsBackToSilenceWithOneLogLine) {
  AudioEngine::SetBackendFactory([] { return std::make_unique<DeadDevice>(); });
  {
    // The new World becomes the current one, so the objects created in this block belong to it and
    // not to the fixture's.
    World other(9);
    AudioEngine& e = other.Module<AudioEngine>();
    EXPECT_TRUE(e.fellBack());
    EXPECT_STREQ(e.backend().name(), "null");
    GameObject* cam = GameObject::Create("Cam");
    cam->AddComponent<AudioListener>();
    auto* s = GameObject::Create("S")->AddComponent<AudioSource>();
    s->clip = Clip(1.0f);
    s->Play();
    other.Tick(kDt);
    EXPECT_TRUE(s->isPlaying());
  }
  AudioEngine::SetBackendFactory(nullptr);
  // The fixture's world has to be current again once the other one is gone.
  world.MakeCurrent();
  int info = 0;
  // Counts Info lines of any wording, so a second message with another text would fail the test as
  // well.
  for (auto& [l, m] : lines) info += l == LogLevel::Info;
  EXPECT_EQ(info, 1);
  EXPECT_EQ(Count(LogLevel::Info, "no sound device (dead: no device)"), 1);
}

TEST_F(AudioTest, SwitchingBackendCarriesPlayingVoicesOver) {
  AudioSource* s = Source(Clip(2.0f));
  s->loop = true;
  s->Play();
  Step(31);
  auto fresh = std::make_unique<NullAudioBackend>();
  // The engine takes ownership on the next line, so a raw pointer is kept for the checks.
  NullAudioBackend* next = fresh.get();
  engine().UseBackend(std::move(fresh));
  EXPECT_FALSE(engine().fellBack());
  Step();
  EXPECT_EQ(next->voicesStarted(), 1);
  EXPECT_EQ(next->liveBuffers(), 1u);
  // 30 frames before the switch and one after it. The voice is started anew on the new backend,
  // but its clock does not lose a frame to that.
  EXPECT_NEAR(s->time(), 31 * kDt, 1e-4f) << "its place in the clip is kept";
}

// ---- Synthesis -------------------------------------------------------------------------

int ZeroCrossings(const std::vector<float>& v, std::size_t from, std::size_t to) {
  int n = 0;
  // Zero counts as positive, so a wave that starts at 0 and rises adds no crossing. Both limits
  // are checked, so to may lie past the end.
  for (std::size_t i = from + 1; i < to && i < v.size(); ++i) n += (v[i - 1] < 0) != (v[i] < 0);
  return n;
}

TEST(SynthTest, SineHasItsPitchAndTheRecipeItsLength) {
  synth::Recipe r;
  synth::Tone t;
  t.frequency = 100;
  t.duration = 1.0f;
  // No attack, decay or release and a sustain of 1: the tone stays at full level and its samples
  // are not shaped.
  t.envelope = {0, 0, 1, 0};
  r.Add(t);
  r.sampleRate = 8000;
  std::vector<float> v = synth::Render(r);
  EXPECT_EQ(v.size(), 8000u);
  // A sine crosses zero twice a cycle, so 100 Hz for 1 s gives 200, with a little room at the
  // ends.
  EXPECT_NEAR(ZeroCrossings(v, 0, v.size()), 200, 2);
  // A length set on the recipe overrides the end of its tones: 0.5 s at 8000 Hz is 4000 samples,
  // though the tone lasts 1 s.
  r.length = 0.5f;
  EXPECT_EQ(synth::Render(r).size(), 4000u);
  auto clip = synth::Synthesize("beep", r);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
}

TEST(SynthTest, GlideMovesThePitchTheWayAsked) {
  synth::Recipe r;
  r.sampleRate = 8000;
  synth::Tone t;
  t.wave = synth::Wave::Square;
  t.frequency = 100;
  t.frequencyEnd = 400;
  t.duration = 1.0f;
  t.envelope = {0, 0, 1, 0};
  r.Add(t);
  std::vector<float> up = synth::Render(r);
  // Compares the first and last quarter second. A straight glide would give about 69 and 181
  // crossings, so a factor of two shows the direction without fixing the exact curve.
  const int early = ZeroCrossings(up, 0, 2000), late = ZeroCrossings(up, 6000, 8000);
  EXPECT_GT(late, 2 * early);
  r.tones[0].frequency = 400;
  r.tones[0].frequencyEnd = 100;
  std::vector<float> down = synth::Render(r);
  EXPECT_GT(ZeroCrossings(down, 0, 2000), 2 * ZeroCrossings(down, 6000, 8000));
}

TEST(SynthTest, EnvelopeRisesHoldsAndEndsAtZero) {
  // Attack, decay, sustain level and release. In a 1 s tone the level peaks at 0.1, settles at 0.5
  // from 0.2 on and starts to fall at 0.8, so 0.9 is halfway down at 0.25.
  const synth::Envelope e{0.1f, 0.1f, 0.5f, 0.2f};
  struct Row {
    float t, level;
  };
  for (Row row : {Row{0, 0}, Row{0.05f, 0.5f}, Row{0.1f, 1}, Row{0.15f, 0.75f}, Row{0.5f, 0.5f}, Row{0.9f, 0.25f},
                  Row{1.0f, 0}, Row{1.5f, 0}})
    EXPECT_NEAR(synth::EnvelopeAt(e, row.t, 1.0f), row.level, 1e-5f) << "t " << row.t;
  // Too short for its stages: they shrink in proportion and still end at 0.
  EXPECT_NEAR(synth::EnvelopeAt(e, 0.05f, 0.2f), 1.0f, 1e-5f);
  // The stages add up to 0.4 s, twice the tone's 0.2 s, so they are halved: the peak comes at 0.05
  // and the release still ends with the tone.
  EXPECT_NEAR(synth::EnvelopeAt(e, 0.2f, 0.2f), 0.0f, 1e-5f);
}

TEST(SynthTest, NoiseIsDeterministicPerSeedAndMixesClipToRange) {
  synth::Recipe r;
  synth::Tone noise;
  noise.wave = synth::Wave::Noise;
  noise.frequency = 0;
  noise.duration = 0.3f;
  noise.volume = 1;
  r.Add(noise);
  synth::Tone tone;
  tone.frequency = 220;
  tone.start = 0.1f;
  tone.volume = 1;
  r.Add(tone);
  r.gain = 3;  // drives the mix into clipping
  r.seed = 5;
  const std::vector<float> a = synth::Render(r), b = synth::Render(r);
  // Compares whole buffers, so the noise has to repeat exactly and not just sound alike.
  EXPECT_EQ(a, b);
  r.seed = 6;
  EXPECT_NE(synth::Render(r), a);
  float peak = 0;
  for (float v : a) peak = std::max(peak, std::fabs(v));
  EXPECT_LE(peak, 1.0f);
  // Peaks above the range are cut off at 1. The check before it is exact, since this one would let
  // a value slightly above 1 through.
  EXPECT_FLOAT_EQ(peak, 1.0f);

  r.gain = 0.5f;
  // With normalize on, gain sets the final peak and no longer multiplies the mix, so 0.5 gives a
  // peak of 0.5.
  r.normalize = true;
  peak = 0;
  for (float v : synth::Render(r)) peak = std::max(peak, std::fabs(v));
  EXPECT_FLOAT_EQ(peak, 0.5f);
}

TEST(SynthTest, NoiseRateAndLowPassColourIt) {
  // Renders one second of noise in which rate and low-pass are the sole differences, so the counts
  // can be compared directly.
  auto crossings = [](float rate, float lowpass) {
    synth::Recipe r;
    r.sampleRate = 8000;
    synth::Tone t;
    t.wave = synth::Wave::Noise;
    t.frequency = rate;
    t.lowpass = lowpass;
    t.duration = 1.0f;
    t.envelope = {0, 0, 1, 0};
    r.Add(t);
    std::vector<float> v = synth::Render(r);
    return ZeroCrossings(v, 0, v.size());
  };
  const int hiss = crossings(0, 0);
  EXPECT_GT(hiss, 3000) << "white noise changes sign about every other sample";
  // For noise the frequency is how often a new value is drawn, and 0 draws one per sample. 200
  // held values can change sign 200 times at most.
  EXPECT_LT(crossings(200, 0), 250) << "a new value 200 times a second";
  EXPECT_LT(crossings(0, 100), hiss / 3) << "a low-pass smooths it towards a rumble";
}

TEST(SynthTest, NotesAndMixing) {
  // The argument is semitones from 440 Hz, and 12 of them double the frequency.
  EXPECT_FLOAT_EQ(synth::NoteFrequency(0), 440.0f);
  EXPECT_NEAR(synth::NoteFrequency(12), 880.0f, 1e-3f);
  EXPECT_NEAR(synth::NoteFrequency(-9), 261.626f, 1e-2f);
  std::vector<float> a{0.1f, 0.1f};
  synth::MixInto(a, {0.5f, 0.5f}, 2.0f, 1);
  // The source is scaled by 2 and added from index 1: 0.1 + 0.5 * 2 = 1.1, which is not clipped.
  // The target grows by one value to hold the rest.
  EXPECT_EQ(a, (std::vector<float>{0.1f, 1.1f, 1.0f}));
}

}  // namespace

// A deferred clip is made once, on the first question about it, and a maker
// that gives nothing leaves an empty clip rather than a crash.
TEST(AudioClipTest, DeferredClipIsMadeOnceOnFirstUse) {
  int made = 0;
  auto clip = AudioClip::Deferred("Beep", [&made] {
    ++made;
    return AudioClip::Create("Beep", std::vector<std::int16_t>(2205, 1000), 1, 22050);
  });
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(clip->ready());
  // Asking for the length is what runs the maker here: 2205 samples at 22050 Hz are 0.1 s.
  EXPECT_NEAR(clip->length(), 0.1f, 1e-6f);
  EXPECT_TRUE(clip->ready());
  EXPECT_EQ(clip->samples(), 2205);
  EXPECT_NEAR(clip->Sample(10, 0), 1000.0f / 32768.0f, 1e-6f);
  EXPECT_EQ(clip->name, "Beep");
  // Several questions have been asked by now, so a count of 1 shows that the made clip is kept.
  EXPECT_EQ(made, 1);

  auto nothing = AudioClip::Deferred("Gone", [] { return std::shared_ptr<AudioClip>(); });
  EXPECT_TRUE(nothing->empty());
  EXPECT_FLOAT_EQ(nothing->length(), 0.0f);
  float buf[4];
  // With no data to copy the call reports false, so buf must not be read afterwards.
  EXPECT_FALSE(nothing->GetData(buf, 4, 0));
}
