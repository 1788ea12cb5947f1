#pragma once
#include <string>

namespace cf::content {
class GameSession;

// Checks that must hold at any moment of any run; the bot's --check runs them
// every few frames and stops the run at the first failure.
class InvariantChecker {
 public:
  // Empty when everything holds, else what went wrong.
  std::string Check(GameSession& session);
  long checks() const { return checks_; }

  std::size_t maxObjects = 20000;

 private:
  std::string lastStoredRoster_;
  long checks_ = 0;
};

}  // namespace cf::content
