/*
 * Maps each template to its pool for the current world and routes spawns through that map. A spawn
 * asks GetPool, which tries the note kept on the template, then the map, then the scenes' pools,
 * and last makes a new pool; the pool found then produces the copy. Register and DeRegister
 * bracket a pool's stay in the map, with registeredTemplate_ on the pool as the key to leave by.
 * The note and the map entry describe the same fact, so they are written and cleared together.
 */
#include "framework/pooling/pool_manager.h"

#include "engine/world/world.h"

namespace Quillon::Pooling {
namespace {
PoolRegistry& Registry() { return engine::World::Current().Service<PoolRegistry>(); }
}  // namespace

// Templates can outlive the registry. A note left behind would still hold this world's address,
// which is all that Registered compares.
PoolRegistry::~PoolRegistry() {
  for (const auto& [id, entry] : pools_) Note(entry, nullptr);
}

// A template that is already gone has no note to write, so its ref is tested first.
void PoolRegistry::Note(const Entry& entry, const engine::World* world) {
  Poolable* poolableTemplate = entry.poolableTemplate.get();
  if (!poolableTemplate) return;
  poolableTemplate->registration_ =
      world ? Poolable::Registration{entry.pool, world} : Poolable::Registration{};
}

bool PoolRegistry::Add(engine::InstanceId templateId, Entry entry) {
  // A pool destroyed before it woke never heard its OnDestroy, so its entry
  // outlives it; a pool that has gone holds no place.
  if (const auto stale = pools_.find(templateId); stale != pools_.end() && !stale->second.pool)
    Remove(templateId);
  // try_emplace leaves an existing entry as it is and then reports added as false. The note is
  // taken from it->second because `entry` has been moved from by then.
  const auto [it, added] = pools_.try_emplace(templateId, std::move(entry));
  if (added) Note(it->second, &world_);
  return added;
}

void PoolRegistry::Remove(engine::InstanceId templateId) {
  // lastEntry_ points into the map, so it must be dropped before the erase or Find would return a
  // dangling entry. Find tests both cached fields, so lastTemplate_ may stay.
  if (templateId == lastTemplate_) lastEntry_ = nullptr;
  auto it = pools_.find(templateId);
  if (it == pools_.end()) return;
  // The entry holds the only ref to the template here, so the note is cleared before the entry is
  // erased.
  Note(it->second, nullptr);
  pools_.erase(it);
}

Pool* PoolManager::Find(const Poolable& poolableTemplate) {
  // The map is asked only when the note gives nothing. An entry whose pool has been destroyed also
  // answers none.
  if (Pool* noted = PoolRegistry::Registered(poolableTemplate, engine::World::TryCurrent())) return noted;
  PoolRegistry::Entry* entry = Registry().Find(poolableTemplate.GetInstanceId());
  return entry ? entry->pool.get() : nullptr;
}

// Also false when the pool has no template. The key is stored only on success, so a rejected pool
// keeps 0 and DeRegister returns at once for it.
bool PoolManager::Register(Pool& pool) {
  Poolable* poolableTemplate = pool.poolableTemplate.get();
  if (!poolableTemplate) return false;
  const engine::InstanceId key = poolableTemplate->GetInstanceId();
  const bool added = Registry().Add(key, PoolRegistry::Entry{pool, pool.GetInstanceId(), *poolableTemplate});
  if (added) pool.registeredTemplate_ = key;
  return added;
}

void PoolManager::DeRegister(Pool& pool) {
  if (pool.registeredTemplate_ == 0) return;
  PoolRegistry& registry = Registry();
  PoolRegistry::Entry* entry = registry.Find(pool.registeredTemplate_);
  if (entry && entry->poolId == pool.GetInstanceId()) registry.Remove(pool.registeredTemplate_);
  pool.registeredTemplate_ = 0;
}

Pool& PoolManager::GetPool(Poolable& poolableTemplate) {
  if (Pool* found = Find(poolableTemplate)) return *found;
  return FindOrMakePool(poolableTemplate);
}

Pool& PoolManager::FindOrMakePool(Poolable& poolableTemplate) {
  engine::World& world = engine::World::Current();
  // This also initialises pools of other templates. Find is asked again before each one, so when
  // two placed pools share a template, the second is skipped once the first has registered.
  for (Pool* placed : world.objects().FindObjectsOfType<Pool>())
    if (placed->poolableTemplate && !Find(*placed->poolableTemplate)) placed->Initialize();
  if (Pool* found = Find(poolableTemplate)) return *found;
  // Made at its defaults: its creation-time Initialize ran before the template
  // was set, so it stays unregistered until the next look-up finds it.
  engine::SceneObject& object =
      world.objects().CreateObject(poolableTemplate.gameObject().GetName() + " Pool");
  Pool& made = object.AddComponent<Pool>();
  made.poolableTemplate = poolableTemplate;
  return made;
}

// GetPool may return a pool it has just made, still unregistered; the explicit Initialize spares
// it the wait for the next look-up. Null templates are skipped.
void PoolManager::InitializePools(std::span<Poolable* const> templates) {
  for (Poolable* poolableTemplate : templates)
    if (poolableTemplate) GetPool(*poolableTemplate).Initialize();
}

Poolable* PoolManager::Spawn(Poolable& poolableTemplate, const engine::Vector3& position,
                             const engine::Quaternion& rotation) {
  // Taken now: the copy's enabling code, which runs before the placement,
  // may change what the arguments refer to.
  const engine::Vector3 at = position;
  const engine::Quaternion turned = rotation;
  return GetPool(poolableTemplate).SpawnCopy(&at, &turned, true);
}

Poolable* PoolManager::Spawn(Poolable& poolableTemplate) {
  return GetPool(poolableTemplate).SpawnCopy(nullptr, nullptr, true);
}

}  // namespace Quillon::Pooling
