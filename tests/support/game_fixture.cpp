/*
 * Runs a whole game session inside a test and records what it logs. Boot copies the fixture's
 * settings into the session options, so later changes to them miss the current run. The store is
 * shared by pointer, which lets saves outlive a session.
 */
#include "support/game_fixture.h"

#include "content/content.h"
#include "game/flow/game.h"
#include "game/framework/nv_scene_manager.h"

namespace cf::testing {

LogCapture::LogCapture() {
  previous_ = Debug::SetSink([this](LogLevel l, std::string_view m) {
    lines_.emplace_back(m);
    levels_.push_back(l);
  });
}

LogCapture::~LogCapture() { Debug::SetSink(previous_); }

bool LogCapture::Contains(const std::string& needle) const {
  for (auto& l : lines_)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (auto l : levels_) n += l == level;
  return n;
}

void GameFixture::SetUp() {}

// Ends the session while log still captures; left to the destructors, log, declared after session,
// would go first.
void GameFixture::TearDown() { session.reset(); }

void GameFixture::Boot(std::uint64_t seed) {
  session = std::make_unique<content::GameSession>();
  content::SessionOptions o;
  o.store = store;
  o.seed = seed;
  o.ads = ads;
  o.analyticsSink = analyticsSink;
  o.screen = screen;
  o.setUpWorld = setUpWorld;
  std::string err;
  ASSERT_TRUE(session->Boot(o, &err)) << err;
}

void GameFixture::Restart() {
  session->Quit();
  session.reset();
  // Uses the default seed 1, whatever seed the earlier run had.
  Boot();
}

void SetMapsAside(World& world) {
  auto mapLoaded = [&] {
    for (int i = 0; i < world.scenes().sceneCount(); ++i)
      if (world.scenes().GetSceneAt(i)->name() != content::kMainScene) return true;
    return false;
  };
  NvSceneManager* loader = NVBehaviour::GAME ? NVBehaviour::GAME->nvSceneManager.get() : nullptr;
  // Needs both a map scene and an idle loader, for at most 600 ticks, or 10 seconds of game time.
  for (int i = 0; i < 60 * 10 && (!mapLoaded() || (loader && loader->loading())); ++i) world.Tick(1.0f / 60.0f);
  // Gathered first, as unloading during the index walk could shift the scenes.
  std::vector<Scene*> maps;
  for (int i = 0; i < world.scenes().sceneCount(); ++i)
    if (world.scenes().GetSceneAt(i)->name() != content::kMainScene) maps.push_back(world.scenes().GetSceneAt(i));
  for (Scene* s : maps) {
    auto op = world.scenes().UnloadSceneAsync(s);
    for (int k = 0; k < 600 && op && !op->isDone(); ++k) world.Tick(1.0f / 60.0f);
  }
}

}  // namespace cf::testing
