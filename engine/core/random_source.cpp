/*
 * Turns 32-bit draws into floats, whole numbers and points, and supplies the default generator.
 * The shaping methods all draw through the virtual NextUint, so a seeded or injected source pins
 * their results too. Adding or dropping a draw shifts what a given seed yields afterwards.
 */
#include "engine/core/random_source.h"

#include <cmath>
#include <random>

namespace engine {

float RandomSource::Value() {
  // 24 high bits: every value is exact in a float and below 1.
  return static_cast<float>(NextUint() >> 8) * (1.0f / 16777216.0f);
}

float RandomSource::Range(float min, float max) {
  if (!(max > min)) return min;
  return min + (max - min) * (static_cast<float>(NextUint() >> 8) * (1.0f / 16777215.0f));
}

int32_t RandomSource::IntRange(int32_t min, int32_t maxExclusive) {
  if (maxExclusive <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Rejects the top sliver of the 32-bit range that would favour low values.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  // With a span of 10 the limit is 4294967290, so the six draws from there up are retried and each
  // remainder stays equally likely.
  uint64_t draw;
  do draw = NextUint();
  while (draw >= limit);
  return static_cast<int32_t>(min + static_cast<int64_t>(draw % span));
}

Vector3 RandomSource::OnUnitSphere() {
  const float z = Range(-1, 1);
  const float angle = Value() * 6.28318530718f;
  const float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {r * std::cos(angle), r * std::sin(angle), z};
}

// Volume grows with the cube of the radius; without the cube root, points would crowd the centre.
Vector3 RandomSource::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

void SeededRandom::Seed(uint64_t seed) {
  state_ = 0;
  NextUint();
  state_ += seed;
  NextUint();
}

uint32_t SeededRandom::NextUint() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
  const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const uint32_t rot = static_cast<uint32_t>(old >> 59u);
  // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

RandomService::RandomService() {
  std::random_device device;
  own_.Seed((static_cast<uint64_t>(device()) << 32) | device());
}

void RandomService::Seed(uint64_t seed) {
  own_.Seed(seed);
  injected_.reset();
}

}  // namespace engine
