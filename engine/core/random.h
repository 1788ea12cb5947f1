#pragma once
#include <cstdint>

#include "engine/core/math.h"

namespace cf {

// Seeded generator with a fixed algorithm (xoshiro128**) and our own range
// mapping, so the same seed gives the same game on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t seed = 0x5eed) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint32_t NextU32();
  // [min, max): integer ranges exclude the maximum; returns min when max <= min.
  int Range(int min, int max);
  // [min, max]: float ranges include the maximum.
  float Range(float min, float max);
  // [0, 1]
  float value();
  Vector2 insideUnitCircle();
  Vector3 insideUnitSphere();
  Vector3 onUnitSphere();

 private:
  std::uint32_t s_[4];
};

// The current world's generator, with the names the game code uses.
namespace Random {
int Range(int min, int max);
float Range(float min, float max);
float value();
Vector2 insideUnitCircle();
Vector3 insideUnitSphere();
Vector3 onUnitSphere();
void InitState(std::uint64_t seed);
}  // namespace Random

}  // namespace cf
