/*
 * Decides whether or where a spawn happens, then leaves the spawn itself to Spawner::Spawn.
 */
#include "framework/pooling/random_spawner.h"

#include "engine/reflect/type_builder.h"

namespace Quillon::Pooling {

void RandomSpawner::Spawn() {
  const engine::InstanceId key = typeKey ? typeKey->GetInstanceId() : 0;
  // With minSpawnDelay at 10, attempts 1 to 9 return here and the 10th may draw. A failed draw
  // keeps the count, so the 11th may draw too.
  if (spawnCountDelay && ++counters[key] < minSpawnDelay) return;
  if (WorldRandom().Value() < spawnOds) {
    Spawner::Spawn();
    if (spawnCountDelay) counters[key] = 0;
  }
}

void ShapeSpawner::Spawn() {
  const engine::Vector3 p = SpawnPoint().Position();
  const engine::Vector3 s = transform().localScale();
  engine::RandomSource& random = WorldRandom();
  if (spawnShape == Shape::SPHERE) {
    SetSpawnPoint(p + random.InsideUnitSphere() * s.x);
  } else {
    // The scale gives half extents: a scale of 2 scatters from -2 to 2. The ball uses x alone, as
    // its radius.
    const float x = random.Range(-s.x, s.x);
    const float y = random.Range(-s.y, s.y);
    const float z = random.Range(-s.z, s.z);
    SetSpawnPoint(p + engine::Vector3(x, y, z));
  }
  Spawner::Spawn();
  SetSpawnPoint(p);  // a fixed position from now on, even after a placement
}

REFLECT_TYPE(RandomSpawner, Spawner) {
  type.Field("spawnOds", &RandomSpawner::spawnOds);
  type.Field("spawnCountDelay", &RandomSpawner::spawnCountDelay);
  type.Field("minSpawnDelay", &RandomSpawner::minSpawnDelay);
  type.Field("typeKey", &RandomSpawner::typeKey);
}

REFLECT_TYPE(ShapeSpawner, Spawner) { type.Field("spawnShape", &ShapeSpawner::spawnShape); }

}  // namespace Quillon::Pooling
