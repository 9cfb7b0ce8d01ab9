#pragma once
// The registry of pools by template, and spawning through it. The registry
// of each world is a service of that world (PoolRegistry); PoolManager is
// its static facade over the current world. Main thread only.
//
// GetPool finds the template's registered pool; failing that it initialises
// the pools placed in the active scenes that are not registered yet, and
// failing that it makes a pool on a new object (template name + " Pool")
// that is neither registered nor populated: it makes copies on demand until
// the next look-up of the template finds and initialises it.
#include <optional>
#include <span>
#include <unordered_map>

#include "framework/pooling/pool.h"

namespace engine {
class World;
}  // namespace engine

namespace Quillon::Pooling {

class PoolRegistry {
 public:
  explicit PoolRegistry(engine::World& world) : world_(world) {}
  ~PoolRegistry();
  PoolRegistry(const PoolRegistry&) = delete;
  PoolRegistry& operator=(const PoolRegistry&) = delete;

  // Keyed by the template's instance id: unique for the process, so a
  // destroyed template's reused ref slot can never find another's pool.
  struct Entry {
    engine::Ref<Pool> pool;
    engine::InstanceId poolId;
    engine::Ref<Poolable> poolableTemplate;
  };

  // The entry of a template, or none. A run spawns the same template many
  // times in a row: the last entry found answers again without hashing
  // (entries of an unordered map keep their place until erased).
  Entry* Find(engine::InstanceId templateId) {
    if (templateId == lastTemplate_ && lastEntry_) return lastEntry_;
    auto it = pools_.find(templateId);
    if (it == pools_.end()) return nullptr;
    lastTemplate_ = templateId;
    lastEntry_ = &it->second;
    return lastEntry_;
  }
  // False when the template already has an entry. An added entry is also
  // noted on its template (see Registered), until it is removed.
  bool Add(engine::InstanceId templateId, Entry entry);
  void Remove(engine::InstanceId templateId);

  // The pool registered for `poolableTemplate` in this world, read from the
  // note on the template instead of the map: none when the template has no
  // entry here, or its pool is gone.
  static Pool* Registered(const Poolable& poolableTemplate, const engine::World* world) {
    const Poolable::Registration& noted = poolableTemplate.registration_;
    return noted.world == world ? noted.pool.get() : nullptr;
  }

 private:
  // Notes the entry on its template (none: clears the template's note).
  static void Note(const Entry& entry, const engine::World* world);

  engine::World& world_;
  std::unordered_map<engine::InstanceId, Entry> pools_;
  engine::InstanceId lastTemplate_ = 0;
  Entry* lastEntry_ = nullptr;
};

class PoolManager {
 public:
  static Poolable* Spawn(Poolable& poolableTemplate, const engine::Vector3& position,
                         const engine::Quaternion& rotation);
  static Poolable* Spawn(Poolable& poolableTemplate);
  template <class T>
  static T* Spawn(Poolable& poolableTemplate, const engine::Vector3& position,
                  const engine::Quaternion& rotation) {
    Poolable* spawned = Spawn(poolableTemplate, position, rotation);
    return spawned ? Pool::ComponentOn<T>(*spawned) : nullptr;
  }
  template <class T>
  static T* Spawn(Poolable& poolableTemplate) {
    Poolable* spawned = Spawn(poolableTemplate);
    return spawned ? Pool::ComponentOn<T>(*spawned) : nullptr;
  }

  static Pool& GetPool(Poolable& poolableTemplate);
  static void InitializePools(std::span<Poolable* const> templates);
  // False when the pool's template already has a pool.
  static bool Register(Pool& pool);
  // Removes the template's entry only when it is this pool's: a rejected
  // duplicate ending never unregisters the pool that was there first.
  static void DeRegister(Pool& pool);

  // The registered pool of a template, or none (no scene search).
  static Pool* Find(const Poolable& poolableTemplate);

 private:
  // GetPool past the registry: the scenes' pools, else a new one.
  [[gnu::noinline]] static Pool& FindOrMakePool(Poolable& poolableTemplate);
};

}  // namespace Quillon::Pooling
