#include "support/game_fixture.h"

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

void GameFixture::TearDown() { session.reset(); }

void GameFixture::Boot(std::uint64_t seed) {
  session = std::make_unique<content::GameSession>();
  content::SessionOptions o;
  o.store = store;
  o.seed = seed;
  std::string err;
  ASSERT_TRUE(session->Boot(o, &err)) << err;
}

void GameFixture::Restart() {
  session->Quit();
  session.reset();
  Boot();
}

}  // namespace cf::testing
