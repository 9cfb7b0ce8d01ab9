#pragma once
// Collection<T>: an authored list of elements (clips, templates, ...) with
// the look-ups that players and spawners use. `Get` wraps the index around
// the list, so a counter can index it for ever; `Random` draws through the
// world's random source, so tests can pin it.
#include <cstdint>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/random_source.h"
#include "engine/world/world.h"

namespace Quillon::Collections {

template <class T>
class Collection : public engine::Asset {
 public:
  std::vector<T> collection;

  int32_t Count() const { return static_cast<int32_t>(collection.size()); }
  // The element at `index` modulo Count (a default T when empty).
  T Get(int32_t index) const {
    if (collection.empty()) return T{};
    const int32_t n = Count();
    return collection[static_cast<size_t>(((index % n) + n) % n)];
  }
  // An element chosen uniformly with `random` (a default T when empty).
  T GetRandom(engine::RandomSource& random) const {
    if (collection.empty()) return T{};
    return collection[static_cast<size_t>(random.IntRange(0, Count()))];
  }
  // An element chosen uniformly with the world's random numbers.
  T Random() const { return GetRandom(engine::World::Current().Service<engine::RandomService>().source()); }
  // The position of the first element equal to `item`, or -1.
  int32_t Index(const T& item) const {
    for (size_t i = 0; i < collection.size(); ++i)
      if (collection[i] == item) return static_cast<int32_t>(i);
    return -1;
  }
  bool Contains(const T& item) const { return Index(item) >= 0; }
};

}  // namespace Quillon::Collections
