#pragma once
// The marker every pooled object carries: whether the copy is out of its pool,
// which pool spawned it, and the ISpawnable components that hear of its spawn
// and kill. Kill() gives the copy back to that pool.
#include <vector>

#include "framework/core/behaviours.h"
#include "framework/core/spawnable.h"

namespace Quillon::Pooling {

class Pool;

class Poolable : public engine::ComponentOf<Poolable, CacheBehaviour> {
 public:
  Poolable() = default;
  // A copy starts idle, belongs to no pool yet and gathers its own spawnables.
  Poolable(const Poolable& other) : ComponentOf(other) {}

  bool Alive() const { return alive_; }
  Pool* pool() const;

  // Hands the copy back to its pool; a copy that is not out only warns.
  void Kill();
  // Kill after `seconds` of game time. A kill that comes first cancels it,
  // so that it never reaches the copy's next spawn.
  void KillAfter(float seconds);

  // Called by the pool: set the owner (after the placement, for the second
  // form), then OnSpawn.
  void Spawn(Pool& pool);
  void Spawn(Pool& pool, const engine::Vector3& position, const engine::Quaternion& rotation);
  // Marks the copy alive and tells its spawnables, in hierarchy order.
  void OnSpawn();

  // The ISpawnable components of the object and its active descendants, in
  // hierarchy order, gathered at the first spawn. Components destroyed since
  // are skipped when the list is called.
  struct SpawnableEntry {
    engine::Ref<engine::Component> component;
    ISpawnable* spawnable;
  };
  const std::vector<SpawnableEntry>& Spawnables();

 private:
  void GatherSpawnables();

  bool alive_ = false;
  engine::Ref<Pool> pool_;
  std::vector<SpawnableEntry> spawnables_;
  bool gathered_ = false;
  uint64_t pendingKill_ = 0;
};

}  // namespace Quillon::Pooling
