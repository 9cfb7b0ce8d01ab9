#pragma once
// Uniform random numbers behind an interface, so that every draw can be
// pinned: a test injects its own source or seeds the default one.
#include <cstdint>

#include "engine/core/types.h"

namespace engine {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual uint32_t NextUint() = 0;

  // In [0, 1).
  float Value();
  // In [min, max] (min when they are equal or swapped).
  float Range(float min, float max);
  Vector3 OnUnitSphere();
  Vector3 InsideUnitSphere();
};

// PCG32 (O'Neill): small state, good statistics, the same sequence for the
// same seed on every platform.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextUint() override;

 private:
  uint64_t state_ = 0;
};

}  // namespace engine
