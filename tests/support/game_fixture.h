#pragma once
// A headless game on a memory store with a fixed 60 Hz step, booted through the
// same session the app uses.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/session.h"
#include "engine/core/log.h"
#include "engine/storage/memory_store.h"

namespace cf::testing {

// Collects log lines for the duration of a test.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(const std::string& needle) const;
  int Count(LogLevel level) const;

 private:
  std::vector<std::string> lines_;
  std::vector<LogLevel> levels_;
  Debug::Sink previous_;
};

// Lets the first map finish loading, then unloads it, for tests that stage
// monsters by hand: the map's spawners' monsters would roam (sharing the roam
// timer) and its arrival would move the avatar.
void SetMapsAside(World& world);

// Every test starts from a clean owner: each Boot makes a new world, which owns
// the run's service slots, store, screen, analytics output and object ids, so
// nothing a test changes there needs putting back.
class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Boots the game; the store may be prepared before.
  void Boot(std::uint64_t seed = 1);
  // Ends the run (quit saves) and boots again on the same store.
  void Restart();
  void Step(int frames = 1) { session->Step(frames); }
  void StepSeconds(float s) { session->StepSeconds(s); }
  World& world() { return session->world(); }

  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  // The run's ads ("house", "none", "nofill", "fail"); set before Boot.
  std::string ads = "none";
  // Where the run's analytics lines go; set before Boot.
  std::function<void(const std::string& line)> analyticsSink;
  // The screen the run boots on (0: the portrait reference); set before Boot.
  content::StartScreen screen;
  // Runs in the new world before its scenes are built (extra resources, the
  // platform's haptics); set before Boot.
  std::function<void()> setUpWorld;
  std::unique_ptr<content::GameSession> session;
  LogCapture log;
};

}  // namespace cf::testing
