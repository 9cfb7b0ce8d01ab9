#pragma once
// A spawner that spawns with probability `spawnOds` per attempt; with
// `spawnCountDelay`, only from the `minSpawnDelay`-th attempt since its last
// spawn, counted per `typeKey`.
#include <unordered_map>

#include "framework/core/key.h"
#include "framework/pooling/spawner.h"

namespace Quillon::Pooling {

class RandomSpawner : public engine::ComponentOf<RandomSpawner, Spawner> {
 public:
  float spawnOds = 0.5f;
  bool spawnCountDelay = false;
  int32_t minSpawnDelay = 10;
  engine::Ref<Key> typeKey;
  // Attempts since the last spawn, by key (the key's instance id; 0: none).
  std::unordered_map<engine::InstanceId, int32_t> counters;

  using Spawner::Spawn;
  void Spawn() override;
};

// A spawner that scatters its spawns over a box or a ball around the spawn
// point, sized by the spawner's own local scale.
class ShapeSpawner : public engine::ComponentOf<ShapeSpawner, Spawner> {
 public:
  enum class Shape : int32_t { CUBE = 0, SPHERE = 1 };
  Shape spawnShape = Shape::CUBE;

  using Spawner::Spawn;
  void Spawn() override;
};

}  // namespace Quillon::Pooling
