#pragma once
// Uniform random numbers behind an interface, so that every draw can be
// pinned: a test injects its own source or seeds the default one.
//
// Every random draw of the running game (spawner odds and shape points, loot
// decks, particle seeds, ...) goes through the world's RandomService:
//   engine::World::Current().Service<engine::RandomService>().source()
// A fresh world seeds it from the device's entropy; the headless test world
// seeds it with 0, and a test may seed it again or inject its own source.
#include <cstdint>
#include <memory>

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
  // A whole number in [min, maxExclusive), every one equally likely (min when
  // the range is empty).
  int32_t IntRange(int32_t min, int32_t maxExclusive);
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

// The world's random source: its own seeded generator, or one injected.
class RandomService {
 public:
  RandomService();
  RandomSource& source() { return injected_ ? *injected_ : own_; }
  // Seeds the world's own generator and drops an injected source.
  void Seed(uint64_t seed);
  // Draws from `source` until it is replaced (null: back to the own one).
  void SetSource(std::shared_ptr<RandomSource> source) { injected_ = std::move(source); }

 private:
  SeededRandom own_;
  std::shared_ptr<RandomSource> injected_;
};

}  // namespace engine
