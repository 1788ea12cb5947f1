// Recorded runs play back to the same state; the summary watches the run.
#include <gtest/gtest.h>

#include "content/session.h"
#include "engine/core/screen.h"
#include "engine/storage/memory_store.h"
#include "engine/ui/ui.h"
#include "game/flow/game.h"
#include "game/flow/menu_home.h"
#include "game/flow/menu_start.h"
#include "support/game_fixture.h"

using namespace cf;

namespace {

// Taps through the session at an object's centre: down now, up next frame.
void Tap(content::GameSession& s, const GameObject* go) {
  Vector2 p = ui::ScreenCenter(go);
  s.InjectTouch(3, TouchPhase::Began, p);
  s.Tick();
  s.InjectTouch(3, TouchPhase::Ended, p);
  s.Tick();
}

// A short first-launch run: pick a starter, press play, walk a little.
void PlayScript(content::GameSession& s) {
  s.Step(2);
  Game* g = NVBehaviour::GAME.get();
  s.StepSeconds(2.5f);
  Tap(s, g->menuHome->menuStart->_listButtons[2]->gameObject());
  s.StepSeconds(2);
  Tap(s, g->menuHome->bPlay->gameObject());
  s.InjectTouch(4, TouchPhase::Began, {600, 800});
  for (int i = 0; i < 30; ++i) {
    s.InjectTouch(4, TouchPhase::Moved, {600.0f + i * 4, 800.0f + i * 6});
    s.Tick();
  }
  s.InjectTouch(4, TouchPhase::Ended, {720, 980});
  s.StepSeconds(1);
}

TEST(ReplayTest, RecordedRunReplaysToTheSameHash) {
  cf::testing::LogCapture log;
  std::string recordedHash, recordedText;
  long recordedFrames = 0;
  content::InputTape tape;
  {
    content::GameSession s;
    content::SessionOptions o;
    o.store = std::make_shared<MemoryStore>();
    o.seed = 77;
    std::string err;
    ASSERT_TRUE(s.Boot(o, &err)) << err;
    s.StartRecording();
    PlayScript(s);
    recordedHash = s.StateHash();
    recordedText = s.StateText();
    recordedFrames = s.frames();
    tape = s.tape();
    tape.seed = 77;
    auto summary = s.Summary();
    EXPECT_EQ(summary["state"], "Playing");
    EXPECT_EQ(summary["monsters_owned"], 1);
    EXPECT_EQ(summary["top_level"], 5);
    EXPECT_EQ(summary["maps_visited"], Json::array({"Map0"}));
  }
  ASSERT_GE(tape.events.size(), 6u);
  // Through a file, as a bug report would travel.
  std::string path = ::testing::TempDir() + "/replay_test.json";
  std::string err;
  ASSERT_TRUE(tape.Save(path, &err)) << err;
  content::InputTape loaded;
  ASSERT_TRUE(content::InputTape::Load(path, loaded, &err)) << err;
  EXPECT_EQ(loaded.events, tape.events);

  content::GameSession r;
  content::SessionOptions o;
  o.store = std::make_shared<MemoryStore>();
  o.seed = loaded.seed;
  ASSERT_TRUE(r.Boot(o, &err)) << err;
  r.SetReplay(loaded);
  // The same number of frames as the recording: wild monsters keep moving.
  while (r.frames() < recordedFrames) r.Tick();
  EXPECT_EQ(r.StateHash(), recordedHash);
  EXPECT_EQ(r.StateText(), recordedText);
}

// A window or browser run: frames of uneven length and a screen that changes
// size. The tape keeps both, and the replay steps and sizes the same way.
TEST(ReplayTest, AWindowRunWithRealFrameTimesAndAResizeReplaysToTheSameHash) {
  cf::testing::LogCapture log;
  float dpi0 = 0;
  std::string hash;
  long frames = 0;
  content::InputTape tape;
  {
    content::GameSession s;
    content::SessionOptions o;
    o.store = std::make_shared<MemoryStore>();
    o.seed = 9;
    std::string err;
    ASSERT_TRUE(s.Boot(o, &err)) << err;
    dpi0 = Screen::dpi();
    s.StartRecording();
    for (int i = 0; i < 300; ++i) {
      if (i == 100) Screen::SetSize(900, 1950);
      s.Tick(i % 3 == 0 ? 1.0f / 30 : 1.0f / 75);
    }
    Game* g = NVBehaviour::GAME.get();
    Tap(s, g->menuHome->menuStart->_listButtons[1]->gameObject());
    for (int i = 0; i < 200; ++i) s.Tick(1.0f / 45);
    hash = s.StateHash();
    frames = s.frames();
    tape = s.tape();
    tape.seed = 9;
    EXPECT_EQ(s.Summary()["monsters_owned"], 1);
  }
  ASSERT_EQ(tape.deltas.size(), static_cast<std::size_t>(frames));
  ASSERT_GE(tape.screens.size(), 2u);
  EXPECT_EQ(tape.screens.back(), (content::ScreenChange{100, 900, 1950, dpi0}));
  content::InputTape loaded;
  std::string err;
  ASSERT_TRUE(content::InputTape::FromJson(*ParseJson(DumpJson(tape.ToJson())), loaded, &err)) << err;
  EXPECT_EQ(loaded.deltas, tape.deltas) << "frame times survive the file exactly";

  // A new session starts on the reference screen; the tape resizes it.
  content::GameSession r;
  content::SessionOptions o;
  o.store = std::make_shared<MemoryStore>();
  o.seed = loaded.seed;
  ASSERT_TRUE(r.Boot(o, &err)) << err;
  r.SetReplay(loaded);
  // Stepped at the fixed step by the replayer: the tape's times win.
  while (r.frames() < frames) r.Tick();
  EXPECT_EQ(r.StateHash(), hash);
  EXPECT_EQ(Screen::width(), 900);

  // Without the times the same touches make another game: they matter.
  content::InputTape untimed = loaded;
  untimed.deltas.clear();
  content::GameSession u;
  ASSERT_TRUE(u.Boot(o, &err)) << err;
  u.SetReplay(untimed);
  while (u.frames() < frames) u.Tick();
  EXPECT_NE(u.StateHash(), hash);
}

TEST(ReplayTest, MalformedTapesAreRefusedWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"[1,2]", "not a replay"},
      {R"({"version":9,"events":[]})", "version"},
      {R"({"version":1,"events":[[1,0,0]]})", "\"events[0]\" must be a list of 7"},
      {R"({"version":1,"events":[[5,0,0,0,0,1,1],[2,0,0,0,0,1,1]]})", "\"events[1].frame\" is before"},
      {R"({"version":1,"events":[[1,7,0,0,0,1,1]]})", "\"events[0].kind\""},
      {R"({"version":1,"events":[],"deltas":[0.016,-1]})", "\"deltas[1]\""},
      {R"({"version":1,"events":[],"screens":[[0,0,100,96]]})", "\"screens[0].width\""},
      {R"({"version":1,"events":[],"screens":[[0,100]]})", "\"screens[0]\" must be a list of 4"},
      // Tapes that used to take the process down with an uncaught type error or a huge reserve.
      {"5", "not a replay"},
      {R"({"version":1,"settings":[],"events":[]})", "\"settings\" must be an object"},
      {R"({"version":1,"settings":{"frames":"600"},"events":[]})", "\"settings.frames\" must be a whole number"},
      {R"({"version":1,"settings":{"frames":1e11},"events":[]})", "\"settings.frames\""},
      {R"({"version":1,"settings":{"frames":100000000000},"events":[]})", "\"settings.frames\" must be from 0"},
      {R"({"version":1,"settings":{"fresh_store":"no"},"events":[]})", "\"settings.fresh_store\""},
      {R"({"version":1,"seed":-1,"events":[]})", "\"seed\""},
      {R"({"version":1,"events":{"a":1}})", "\"events\" must be a list"},
      {R"({"version":1})", "\"events\" is missing"},
      {R"({"version":1,"events":[[1,0,0,9,0,1,1]]})", "\"events[0].phase\""},
      {R"({"version":1,"events":[[1,0,0,0,0,"x",1]]})", "\"events[0].x\" must be a number"},
      {R"({"version":1,"events":[[1.5,0,0,0,0,1,1]]})", "\"events[0].frame\" must be a whole number"},
      {R"({"version":1,"events":[],"deltas":"fast"})", "\"deltas\" must be a list"},
      {R"({"version":1,"events":[],"screens":[[0,100,100,"x"]]})", "\"screens[0].dpi\""},
  };
  for (const auto& c : cases) {
    content::InputTape t;
    std::string err;
    EXPECT_FALSE(content::InputTape::FromJson(*ParseJson(c.text), t, &err)) << c.text;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
  // Nesting is refused before anything walks it.
  const std::string deep =
      R"({"version":1,"events":[],"settings":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_FALSE(ParseJson(deep).has_value());
}

}  // namespace
