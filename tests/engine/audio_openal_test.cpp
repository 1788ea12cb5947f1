// The OpenAL backend, on OpenAL Soft's null output (no sound hardware needed):
// buffers and sources carry what the engine computed and nothing of OpenAL's
// own, voices follow pause and stop, and a missing device falls back to silence.
#ifdef CF_HAVE_OPENAL

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/backends/openal/openal_backend.h"
#include "engine/core/engine.h"

using namespace cf;

namespace {

// Checks the OpenAL backend by asking OpenAL itself, through alGet calls, what state its buffers
// and sources ended up in. The first tests drive the fixture's own backend by hand: uploading a
// clip gives a buffer id, starting a voice on it gives a voice id, and bufferOf and sourceOf turn
// those ids into raw OpenAL names to query. The later tests build a World whose AudioEngine owns a
// second backend, and Tick carries the component settings to it. alGet calls read the current
// context, so the backend being asked about has to be made current first.
constexpr float kDt = 1.0f / 60.0f;

// The samples are a repeating ramp from -10000 to 9600 in 50 steps, so the clip is never silent
// for long. Length is counted in frames and then multiplied by channels: 0.25 s at 44100 Hz in
// stereo is 11025 frames, or 22050 values.
std::shared_ptr<AudioClip> Tone16(float seconds, int rate = 22050, int channels = 1) {
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(std::lround(seconds * rate)) * channels);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>((i % 50) * 400 - 10000);
  return AudioClip::Create("tone", std::move(pcm), channels, rate);
}

// A refused query leaves v untouched, so it reads as 0 and the reason waits in alGetError.
ALint SourceInt(ALuint s, ALenum what) {
  ALint v = 0;
  alGetSourcei(s, what, &v);
  return v;
}
float SourceFloat(ALuint s, ALenum what) {
  ALfloat v = 0;
  alGetSourcef(s, what, &v);
  return v;
}

class OpenALTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // OpenAL Soft reads its driver list once, on first use: silent output,
    // whatever hardware the machine has.
    setenv("ALSOFT_DRIVERS", "null", 1);
    // The sink captures this, so TearDown has to put the old one back before the fixture is
    // destroyed.
    oldSink = Debug::SetSink([this](LogLevel l, std::string_view m) { lines.push_back({l, std::string(m)}); });
    std::string error;
    // A fatal failure here skips the test body, so the tests can rely on an open device.
    ASSERT_TRUE(al.Open(error)) << "OpenAL Soft's null output should open: " << error;
  }
  void TearDown() override {
    // The factory is set by a static call and outlives a World; clearing it keeps one test's
    // choice out of the next.
    AudioEngine::SetBackendFactory(nullptr);
    Debug::SetSink(oldSink);
  }
  int Count(LogLevel level) const {
    int n = 0;
    for (auto& line : lines) n += line.first == level;
    return n;
  }

  OpenALBackend al;
  Debug::Sink oldSink;
  std::vector<std::pair<LogLevel, std::string>> lines;
};

TEST_F(OpenALTest, ClipsUploadAsSixteenBitBuffers) {
  struct Case {
    std::shared_ptr<AudioClip> clip;
    int channels, frequency, bytes;
  };
  std::vector<float> floats(1000, 0.25f);
  // Expected bytes are frames times channels times 2. The float clip shows the conversion: 1000
  // samples take 2000 bytes, where floats would take 4000.
  std::vector<Case> cases = {
      {Tone16(0.5f), 1, 22050, 11025 * 2},
      {Tone16(0.25f, 44100, 2), 2, 44100, 11025 * 2 * 2},
      {AudioClip::Create("f", floats, 1, 8000), 1, 8000, 1000 * 2},  // floats go out as 16-bit
  };
  for (auto& c : cases) {
    AudioBufferId id = al.UploadClip(*c.clip);
    ASSERT_NE(id, 0u);
    ALuint b = al.bufferOf(id);
    ASSERT_TRUE(alIsBuffer(b));
    ALint v = 0;
    alGetBufferi(b, AL_CHANNELS, &v);
    EXPECT_EQ(v, c.channels);
    alGetBufferi(b, AL_FREQUENCY, &v);
    EXPECT_EQ(v, c.frequency);
    alGetBufferi(b, AL_BITS, &v);
    EXPECT_EQ(v, 16);
    alGetBufferi(b, AL_SIZE, &v);
    EXPECT_EQ(v, c.bytes);
  }
  EXPECT_EQ(al.liveBuffers(), 3u);
  // An empty clip gets id 0, which stands for no buffer.
  EXPECT_EQ(al.UploadClip(*AudioClip::Empty("nothing")), 0u);
}

TEST_F(OpenALTest, VoicesCarryTheEnginesParametersAndNothingOfOpenALs) {
  AudioBufferId buf = al.UploadClip(*Tone16(2.0f));
  ALint model = 0;
  alGetIntegerv(AL_DISTANCE_MODEL, &model);
  // With no distance model OpenAL applies no attenuation of its own, so the engine's gain is not
  // reduced a second time.
  EXPECT_EQ(model, AL_NONE);

  struct Case {
    float gain, pan, pitch;
    bool loop;
  };
  for (const Case& c :
       {Case{1, 0, 1, false}, Case{0.25f, -1, 0.8f, true}, Case{0.6f, 0.5f, 1.2f, false}, Case{0.1f, 1, 2, true}}) {
    AudioVoiceParams p;
    p.gain = c.gain;
    p.pan = c.pan;
    p.pitch = c.pitch;
    p.loop = c.loop;
    AudioVoiceId voice = al.StartVoice(buf, p, 0);
    ASSERT_NE(voice, 0u);
    ALuint s = al.sourceOf(voice);
    EXPECT_EQ(SourceInt(s, AL_SOURCE_STATE), AL_PLAYING);
    // The position is relative to the listener, so where OpenAL's listener stands cannot shift the
    // pan.
    EXPECT_EQ(SourceInt(s, AL_SOURCE_RELATIVE), AL_TRUE);
    EXPECT_EQ(SourceInt(s, AL_LOOPING), c.loop ? AL_TRUE : AL_FALSE);
    EXPECT_FLOAT_EQ(SourceFloat(s, AL_GAIN), c.gain);
    EXPECT_FLOAT_EQ(SourceFloat(s, AL_PITCH), c.pitch);
    // Pan becomes x, and z is chosen to keep the distance at 1: pan 0.5 gives z of about -0.866,
    // since 0.25 + 0.75 = 1. At pan 1 or -1, z is 0.
    ALfloat pos[3];
    alGetSourcefv(s, AL_POSITION, pos);
    EXPECT_NEAR(pos[0], c.pan, 1e-6f) << "pan " << c.pan;
    EXPECT_FLOAT_EQ(pos[1], 0);
    EXPECT_LE(pos[2], 0) << "in front of the listener";
    EXPECT_NEAR(pos[0] * pos[0] + pos[2] * pos[2], 1, 1e-5f) << "on the unit circle";
  }
  // The loop stops no voice, so the four play at once on separate sources.
  EXPECT_EQ(al.liveVoices(), 4u);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OpenALTest, PauseZeroPitchSeekAndStop) {
  AudioBufferId buf = al.UploadClip(*Tone16(4.0f));
  AudioVoiceParams p;
  AudioVoiceId voice = al.StartVoice(buf, p, 1.5f);
  ALuint s = al.sourceOf(voice);
  // The source is already running when it is read, so the offset is given 0.2 s of room.
  EXPECT_NEAR(SourceFloat(s, AL_SEC_OFFSET), 1.5f, 0.2f) << "starts where the engine's clock is";

  p.paused = true;
  al.UpdateVoice(voice, p);
  EXPECT_EQ(SourceInt(s, AL_SOURCE_STATE), AL_PAUSED);
  p.paused = false;
  al.UpdateVoice(voice, p);
  EXPECT_EQ(SourceInt(s, AL_SOURCE_STATE), AL_PLAYING);

  p.pitch = 0;  // the engine's clock stops; OpenAL has no pitch 0
  al.UpdateVoice(voice, p);
  // Pitch 0 has to show up as a paused source; the error check after it shows that OpenAL was not
  // handed a value it refuses.
  EXPECT_EQ(SourceInt(s, AL_SOURCE_STATE), AL_PAUSED);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  p.pitch = 1;
  al.UpdateVoice(voice, p);
  EXPECT_EQ(SourceInt(s, AL_SOURCE_STATE), AL_PLAYING);

  al.SeekVoice(voice, 3.0f);
  EXPECT_NEAR(SourceFloat(s, AL_SEC_OFFSET), 3.0f, 0.2f);

  al.StopVoice(voice);
  EXPECT_EQ(al.liveVoices(), 0u);
  // The voice id is dead after the stop, but the OpenAL source behind it survives for reuse, which
  // is why s can still be queried below.
  EXPECT_EQ(al.sourceOf(voice), 0u);
  EXPECT_NE(SourceInt(s, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_EQ(SourceInt(s, AL_BUFFER), 0) << "a stopped voice lets go of its buffer";

  // A voice started paused waits at its offset, on a reused source.
  p.paused = true;
  AudioVoiceId again = al.StartVoice(buf, p, 0.5f);
  ALuint s2 = al.sourceOf(again);
  EXPECT_EQ(s2, s) << "sources are reused";
  // This voice has not played yet, so its source is in the initial state and not the paused one.
  EXPECT_EQ(SourceInt(s2, AL_SOURCE_STATE), AL_INITIAL);
  p.paused = false;
  al.UpdateVoice(again, p);
  EXPECT_EQ(SourceInt(s2, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_NEAR(SourceFloat(s2, AL_SEC_OFFSET), 0.5f, 0.2f);

  // Unknown ids are ignored; releasing a clip in use stops its voices first.
  EXPECT_EQ(al.StartVoice(999, p, 0), 0u);
  al.UpdateVoice(999, p);
  al.StopVoice(999);
  // The OpenAL name is fetched first because the id stops being usable after the release. OpenAL
  // refuses to delete a buffer that a source still holds, so the playing voice has to let go
  // before the buffer can disappear.
  ALuint b = al.bufferOf(buf);
  al.ReleaseClip(buf);
  EXPECT_FALSE(alIsBuffer(b));
  EXPECT_EQ(al.liveVoices(), 0u);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OpenALTest, EngineDrivesOpenALAndStopsVoicesThatEnd) {
  InstallOpenALBackend();
  World world(5);
  AudioEngine& engine = world.Module<AudioEngine>();
  ASSERT_STREQ(engine.backend().name(), "openal");
  EXPECT_FALSE(engine.fellBack());
  // The fixture's backend is open as well, so the engine's own one is fetched here. The cast would
  // throw on another type, which the name check above rules out.
  auto& dev = dynamic_cast<OpenALBackend&>(engine.backend());

  GameObject::Create("Main Camera")->AddComponent<AudioListener>();
  auto* src = GameObject::Create("Speaker")->AddComponent<AudioSource>();
  src->clip = Tone16(0.25f);
  src->volume = 0.5f;
  src->panStereo = -0.5f;
  src->Play();
  world.Tick(kDt);
  ASSERT_EQ(dev.liveVoices(), 1u);
  ALuint s = dev.sourceOf(engine.voices().front().backendVoice);
  // Source names are counted per context, so in the wrong one s could name a different source or
  // none.
  dev.MakeCurrent();
  EXPECT_EQ(SourceInt(s, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_FLOAT_EQ(SourceFloat(s, AL_GAIN), 0.5f);

  AudioListener::SetVolume(0.5f);  // the engine folds the listener in: OpenAL's stays at 1
  world.Tick(kDt);
  dev.MakeCurrent();
  // Source volume 0.5 times listener volume 0.5 gives 0.25 on the source itself.
  EXPECT_FLOAT_EQ(SourceFloat(s, AL_GAIN), 0.25f);
  ALfloat listenerGain = 0;
  alGetListenerf(AL_GAIN, &listenerGain);
  EXPECT_FLOAT_EQ(listenerGain, 1);

  // The clip lasts 15 frames, so 20 more ticks leave room for the frame that starts the voice and
  // for rounding.
  for (int i = 0; i < 20; ++i) world.Tick(kDt);  // past the clip's end by the engine's clock
  EXPECT_EQ(dev.liveVoices(), 0u);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(Count(LogLevel::Info), 0) << "an open device logs nothing";
}

TEST_F(OpenALTest, MissingDeviceFallsBackToSilenceWithOneLogLine) {
  OpenALBackend missing("no such output device");
  std::string error;
  EXPECT_FALSE(missing.Open(error));
  EXPECT_FALSE(missing.isOpen());
  EXPECT_NE(error.find("no such output device"), std::string::npos) << error;
  EXPECT_EQ(missing.UploadClip(*Tone16(0.1f)), 0u) << "a closed backend takes nothing";

  // The factory must be in place before the World's engine chooses its backend.
  AudioEngine::SetBackendFactory([] { return std::make_unique<OpenALBackend>("no such output device"); });
  World world(6);
  AudioEngine& engine = world.Module<AudioEngine>();
  EXPECT_TRUE(engine.fellBack());
  EXPECT_STREQ(engine.backend().name(), "null");
  GameObject::Create("Main Camera")->AddComponent<AudioListener>();
  auto* src = GameObject::Create("Speaker")->AddComponent<AudioSource>();
  src->clip = Tone16(1.0f);
  src->Play();
  for (int i = 0; i < 5; ++i) world.Tick(kDt);
  EXPECT_TRUE(src->isPlaying()) << "the game goes on in silence";
  // The direct Open above reported through its error string and logged nothing, so this single
  // line comes from the engine's fallback.
  ASSERT_EQ(Count(LogLevel::Info), 1);
  EXPECT_NE(lines.front().second.find("no sound device (openal"), std::string::npos) << lines.front().second;
  EXPECT_EQ(Count(LogLevel::Warning) + Count(LogLevel::Error), 0);
}

}  // namespace

#endif  // CF_HAVE_OPENAL
