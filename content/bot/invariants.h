#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace cf::content {
class GameSession;

// Checks that must hold at any moment of any run. --check runs AfterFrame
// every frame and Check every few frames; the run stops at the first failure.
class InvariantChecker {
 public:
  // Empty when everything holds, else what went wrong. The followers match
  // the first three roster records, the object count stays under maxObjects,
  // and no monster both fights and roams.
  std::string Check(GameSession& session);
  // Cheap, for every frame: after any store write, the roster stored is the
  // roster in memory.
  std::string AfterFrame(GameSession& session);

  long checks() const { return checks_; }
  long saves() const { return saves_; }
  std::size_t peakObjects() const { return peakObjects_; }

  std::size_t maxObjects = 4000;

 private:
  std::uint64_t lastWrites_ = 0;
  long checks_ = 0;
  long saves_ = 0;
  std::size_t peakObjects_ = 0;
};

}  // namespace cf::content
