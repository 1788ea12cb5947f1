// Recorded runs play back to the same state; the summary watches the run.
#include <gtest/gtest.h>

#include "content/session.h"
#include "engine/storage/memory_store.h"
#include "engine/ui/ui.h"
#include "game/framework/game.h"
#include "game/framework/menu_home.h"
#include "game/framework/menu_start.h"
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

TEST(ReplayTest, MalformedTapesAreRefusedWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"[1,2]", "not a replay"},
      {R"({"version":9,"events":[]})", "version"},
      {R"({"version":1,"events":[[1,0,0]]})", "malformed"},
      {R"({"version":1,"events":[[5,0,0,0,0,1,1],[2,0,0,0,0,1,1]]})", "order"},
      {R"({"version":1,"events":[[1,7,0,0,0,1,1]]})", "kind"},
  };
  for (const auto& c : cases) {
    content::InputTape t;
    std::string err;
    EXPECT_FALSE(content::InputTape::FromJson(*ParseJson(c.text), t, &err)) << c.text;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
}

}  // namespace
