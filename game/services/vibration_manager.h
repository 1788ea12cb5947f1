#pragma once
#include <map>
#include <string>

#include "engine/core/engine.h"

namespace cf {

// What the platform offers for haptics, kept per world: the shell sets it in
// the run it drives, before the scenes are built; a test in its own run.
struct Haptics {
  bool available = true;
  void (*play)(int milliseconds) = nullptr;
};

// Light haptic impacts, rate-limited per key, off when the configuration or the
// player turned vibration off.
class VibrationManager : public Component {
 public:
  int executionOrder() const override { return -15; }
  void Awake() override;

  // One light impact; a key plays at most once per delta seconds (real time).
  void LightImpact(float delta, const std::string& key);
  int impactCount() const { return _impacts; }

  // The platform's haptics for the current world (the web shell vibrates the
  // phone); none by default.
  static void SetBackend(void (*play)(int milliseconds));

 private:
  std::map<std::string, double> _next;
  int _impacts = 0;
};

}  // namespace cf
