/*
 * Produces repeatable pseudo-random numbers: Seed expands one 64-bit value into four state words,
 * and NextU32 advances them for the range and shape helpers. The functions in Random share the
 * current world's generator, so a draw by one caller shifts what later callers get.
 */
#include "engine/core/random.h"

#include <cmath>

#include "engine/core/world.h"

namespace cf {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
inline std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Rng::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  std::uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = static_cast<std::uint32_t>(a);
  s_[1] = static_cast<std::uint32_t>(a >> 32);
  s_[2] = static_cast<std::uint32_t>(b);
  s_[3] = static_cast<std::uint32_t>(b >> 32);
  // An all-zero state would yield zeros forever, since NextU32 advances it with just xors, shifts
  // and rotations.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

std::uint32_t Rng::NextU32() {
  std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int Rng::Range(int min, int max) {
  // max is exclusive, and an empty range returns min without consuming a draw.
  if (max <= min) return min;
  // Widened first because max - min can overflow an int.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Multiply-shift keeps it unbiased enough for games and identical everywhere.
  std::uint64_t r = (static_cast<std::uint64_t>(NextU32()) * span) >> 32;
  return static_cast<int>(min + static_cast<std::int64_t>(r));
}

// Keeps 24 bits, which a float holds exactly; both 0 and 1 can come out.
float Rng::value() { return static_cast<float>(NextU32() >> 8) / static_cast<float>(0xFFFFFF); }

float Rng::Range(float min, float max) { return min + (max - min) * value(); }

Vector2 Rng::insideUnitCircle() {
  float a = Range(0.0f, 2.0f * Mathf::PI);
  // The square root spreads points evenly by area; a plain radius would crowd the centre.
  float r = std::sqrt(value());
  return {std::cos(a) * r, std::sin(a) * r};
}

Vector3 Rng::onUnitSphere() {
  // Slices of equal height cover equal areas of a sphere, so a uniform z is uniform over the
  // surface.
  float z = Range(-1.0f, 1.0f);
  float a = Range(0.0f, 2.0f * Mathf::PI);
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

// Volume grows with the cube of the radius, hence the cube root.
Vector3 Rng::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

namespace Random {
int Range(int min, int max) { return World::Current().random().Range(min, max); }
float Range(float min, float max) { return World::Current().random().Range(min, max); }
float value() { return World::Current().random().value(); }
Vector2 insideUnitCircle() { return World::Current().random().insideUnitCircle(); }
Vector3 insideUnitSphere() { return World::Current().random().insideUnitSphere(); }
Vector3 onUnitSphere() { return World::Current().random().onUnitSphere(); }
void InitState(std::uint64_t seed) { World::Current().random().Seed(seed); }
}  // namespace Random

}  // namespace cf
