/*
 * Carries one copy through its lives. The pool calls Spawn, which records the owner and has
 * OnSpawn flip alive_ and notify the spawnables; Kill flips alive_ back, returns the copy to its
 * owner and then notifies them again. The list of spawnables is gathered at first use and reused
 * for later notifications, with the structure version telling whether its pointers need checking.
 */
#include "framework/pooling/poolable.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "framework/pooling/pool.h"

namespace Quillon::Pooling {

Pool* Poolable::pool() const { return pool_.get(); }

void Poolable::Kill() {
  if (!alive_) {
    engine::Log::Warning("Tried to kill a dead poolable");
    return;
  }
  // Cleared before any other code runs, so a Kill made from within this one only warns.
  alive_ = false;
  Prefetch();
  if (pendingKill_ != 0) {
    CancelInvoke(pendingKill_);
    pendingKill_ = 0;
  }
  // Without an owner the copy still counts as dead and its spawnables still hear OnKill, but
  // nothing hides it. With one, they hear it after the copy has gone back.
  if (Pool* owner = pool_.get()) owner->KillPoolable(this);
  else engine::Log::Warning("Tried to destroy null poolable object in pool " + gameObject().GetName());
  TellSpawnables<&ISpawnable::OnKill>();
}

// A later call replaces an earlier one: KillAfter(5) followed by KillAfter(2) leaves one kill, two
// seconds after the second call.
void Poolable::KillAfter(float seconds) {
  if (pendingKill_ != 0) CancelInvoke(pendingKill_);
  pendingKill_ = Invoke(
      [this] {
        // The timer has fired, so its id is forgotten before Kill would try to cancel it.
        pendingKill_ = 0;
        Kill();
      },
      seconds);
}

void Poolable::Spawn(Pool& pool) {
  // Set before OnSpawn, so that a spawnable may call Kill from its own OnSpawn and reach the pool.
  pool_ = &pool;
  OnSpawn();
}

void Poolable::Spawn(Pool& pool, const engine::Vector3& position, const engine::Quaternion& rotation) {
  gameObject().transform().SetPositionAndRotation(position, rotation);
  Spawn(pool);
}

void Poolable::OnSpawn() {
  if (alive_) {
    engine::Log::Warning("Trying to spawn Poolable that is already alive");
    return;
  }
  alive_ = true;
  TellSpawnables<&ISpawnable::OnSpawn>();
}

template <void (ISpawnable::*Notify)()>
void Poolable::TellSpawnables() {
  if (!gathered_) GatherSpawnables();
  // A call may destroy or move components: the structure is asked again
  // before each one.
  for (uint32_t i = 0; i < spawnableCount_; ++i) {
    const SpawnableEntry& entry = spawnables_[i];
    if (gameObject().structureVersion() == gatheredStructure_ || entry.component)
      (entry.spawnable->*Notify)();
  }
}

std::span<const Poolable::SpawnableEntry> Poolable::Spawnables() {
  if (!gathered_) GatherSpawnables();
  return {spawnables_.get(), spawnableCount_};
}

namespace {
// Calls `visit(component, spawnable)` for each ISpawnable component of the
// hierarchy, in hierarchy order; only on active objects when `activeOnly`.
template <class Visit>
void ForEachSpawnable(engine::SceneObject& root, bool activeOnly, Visit&& visit) {
  root.ForEachInHierarchy([activeOnly, &visit](engine::SceneObject& object) {
    if (activeOnly && !object.activeInHierarchy()) return;
    for (size_t i = 0; i < object.componentCount(); ++i) {
      engine::Component& component = object.GetComponentAt(i);
      if (auto* spawnable = dynamic_cast<ISpawnable*>(&component)) visit(component, spawnable);
    }
  });
}
}  // namespace

// The gathering fills storage reserved when the pool made the copy; it
// allocates only when components were added to the copy since.
void Poolable::GatherSpawnables() {
  gathered_ = true;
  gatheredStructure_ = gameObject().structureVersion();
  uint32_t found = 0;
  const auto gather = [this, &found] {
    // Reset here because the gathering may run twice.
    found = 0;
    ForEachSpawnable(gameObject(), true, [this, &found](engine::Component& component, ISpawnable* spawnable) {
      // Entries beyond the capacity are counted but not stored. With room for 2 and 3 spawnables,
      // the first pass stores 2 and ends with found at 3; room for 3 is then reserved and the
      // second pass stores them all.
      if (found < spawnableCapacity_)
        spawnables_[found] = {engine::Ref<engine::Component>(component), spawnable};
      ++found;
    });
  };
  gather();
  if (found > spawnableCapacity_) {
    ReserveSpawnables(found);
    gather();
  }
  spawnableCount_ = found;
}

void Poolable::ReserveSpawnables() {
  uint32_t count = 0;
  ForEachSpawnable(gameObject(), false, [&count](engine::Component&, ISpawnable*) { ++count; });
  ReserveSpawnables(count);
}

// Growing replaces the array without carrying its entries over, so a list already gathered must be
// gathered again.
void Poolable::ReserveSpawnables(uint32_t count) {
  if (count <= spawnableCapacity_) return;
  spawnables_ = std::make_unique<SpawnableEntry[]>(count);
  spawnableCapacity_ = count;
}

REFLECT_TYPE(Poolable, CacheBehaviour) {
  type.ReadOnly("Alive", &Poolable::Alive);
  type.Operation<&Poolable::Kill>("Kill");
  type.Operation<&Poolable::KillAfter>("KillAfter");
}

}  // namespace Quillon::Pooling
