#pragma once
// The marker every pooled object carries: whether the copy is out of its pool,
// which pool spawned it, and the ISpawnable components that hear of its spawn
// and kill. Kill() gives the copy back to that pool.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/scene/activation_plan.h"
#include "framework/core/behaviours.h"
#include "framework/core/spawnable.h"

namespace engine {
class World;
}  // namespace engine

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
  std::span<const SpawnableEntry> Spawnables();
  // Asks for what a spawn or kill reads after the copy's own state: the
  // activation plan (so that the walk does not wait for it after the
  // object) and the spawnables' list (read at the end of the call).
  void Prefetch() const {
    if (plan_) plan_->Prefetch();
    __builtin_prefetch(spawnables_.get());
  }

 private:
  friend class Pool;
  void GatherSpawnables();
  // Room for every ISpawnable component of the hierarchy, active or not, so
  // that the gathering at the first spawn allocates nothing (the pool calls
  // it when it makes the copy).
  void ReserveSpawnables();
  void ReserveSpawnables(uint32_t count);
  // OnSpawn or OnKill on each spawnable that still lives, in order.
  template <void (ISpawnable::*Notify)()>
  void TellSpawnables();

  // What a spawn and a kill read lies together, in one or two cache lines.
  bool alive_ = false;
  bool gathered_ = false;
  uint32_t spawnableCount_ = 0;
  uint32_t spawnableCapacity_ = 0;
  // The object's structure version at the gathering: while it is unchanged,
  // no component of the hierarchy has been destroyed or moved away since
  // (either changes it), so every gathered component still lives.
  uint32_t gatheredStructure_ = 0;
  engine::Ref<Pool> pool_;
  std::unique_ptr<SpawnableEntry[]> spawnables_;
  // The copy's activation plan, set by the pool that made it (none for a
  // copy made otherwise); it lives as long as the copy's object.
  const engine::ActivationPlan* plan_ = nullptr;
  uint64_t pendingKill_ = 0;

  // On a template: the pool registered for it and the world whose registry
  // holds that entry, kept by that registry (set when the entry is added,
  // cleared when it is removed or the registry ends), so that a spawn finds
  // the pool without a look-up. Never copied.
  friend class PoolRegistry;
  struct Registration {
    engine::Ref<Pool> pool;
    const engine::World* world = nullptr;
  };
  Registration registration_;
};

}  // namespace Quillon::Pooling
