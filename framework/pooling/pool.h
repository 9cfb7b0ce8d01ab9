#pragma once
// A pool of ready copies of one template. Idle copies wait on a stack, hidden
// (deactivated, or moved far away under HideMode::POSITION); a spawn pops one,
// shows it, places it and tells its spawnables; Kill pushes it back. Once a
// second or so (the FastBehaviour interval) the pool grows or shrinks by one
// idle copy towards desiredSize, so that no frame pays for many copies at once.
// Copies that are out are never destroyed by the pool.
//
// A pool registers under its template with the world's pool registry when it
// initialises (at its Awake, once it has a template); a second pool for the
// same template is an error: its object is destroyed and
// DuplicatePoolException is raised.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/core/behaviours.h"
#include "framework/pooling/poolable.h"

namespace Quillon::Pooling {

class Pool : public engine::ComponentOf<Pool, FastBehaviour> {
 public:
  enum class HideMode : int32_t { DISABLE = 0, POSITION = 1 };

  class DuplicatePoolException : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Where idle copies wait under HideMode::POSITION.
  static const engine::Vector3 hidePostiion;

  bool debug = false;
  bool loadDynamic = false;
  engine::Ref<Poolable> poolableTemplate;
  int32_t desiredSize = 10;
  int32_t maxSize = 10;
  HideMode hideMode = HideMode::DISABLE;
  // The idle copies; the back is the top of the stack. Stamped refs: a copy
  // is taken without reading the slot table while nothing has died since it
  // went idle (what a game running on pools mostly sees).
  std::vector<engine::StampedRef<Poolable>> pool;
  // Component types looked up once on every copy, when it is made.
  std::vector<std::type_index> cachedTypes;
  bool isUIPool = false;
  bool initialized = false;
  bool populated = false;
  int32_t spawnedCount = 0;
  int32_t maxSpawnedCount = 0;

  Pool() = default;
  // A copied pool keeps its tuning but none of the original's copies.
  Pool(const Pool& other);

  int32_t TotalPoolableCount() const { return static_cast<int32_t>(pool.size()) + spawnedCount; }
  // The idle copies, top of the stack first.
  std::vector<Poolable*> Poolables() const { return GetPool(); }
  std::vector<Poolable*> GetPool() const;

  void Initialize();
  // Hands out an idle copy (making one while below maxSize), shown or hidden
  // by `setActive`, and placed when both position and rotation are given.
  // Answers none at the size limit.
  Poolable* Spawn(std::optional<engine::Vector3> position = std::nullopt,
                  std::optional<engine::Quaternion> rotation = std::nullopt, bool setActive = true);
  template <class T>
  T* Spawn(std::optional<engine::Vector3> position = std::nullopt,
           std::optional<engine::Quaternion> rotation = std::nullopt, bool setActive = true) {
    Poolable* spawned = Spawn(position, rotation, setActive);
    return spawned ? ComponentOn<T>(*spawned) : nullptr;
  }
  // Takes a copy back: hides it and pushes it on the idle stack.
  void KillPoolable(Poolable* poolable);
  // Caches T on every idle copy and on every copy made from now on.
  template <class T>
  void WarmUpPool() {
    WarmUpPool(typeid(T));
  }
  void WarmUpPool(const std::type_info& type);

  // The component T on a copy: through the copy's cache when T is one of
  // the cached types, else by a look-up.
  template <class T>
  static T* ComponentOn(Poolable& copy) {
    if constexpr (std::is_same_v<T, Poolable>) return &copy;
    else if (copy.IsCached<T>()) return copy.GetCachedComponent<T>();
    else return copy.GetComponent<T>();
  }

  // Authored names of the cached types; answers false for a name that is
  // not a registered component type.
  std::vector<std::string> CachedTypeNames() const;
  bool SetCachedTypeNames(std::vector<std::string> names);

  void Awake() override;
  void OnDestroy() override;
  void IntervalUpdate() override;

 private:
  // Spawn with the placement given by pointers (none: not placed), so that
  // PoolManager's spawns pass theirs on without wrapping it in optionals.
  Poolable* SpawnCopy(const engine::Vector3* position, const engine::Quaternion* rotation, bool setActive);
  void Populate();
  Poolable& NewPoolable(bool active);
  // A copy made for a spawn from an empty stack, or none at the size limit.
  [[gnu::noinline]] Poolable* MakeForSpawn();
  void Hide(Poolable& copy) const;
  void CheckPoolSize();
  const std::string& Name() const { return gameObject().GetName(); }

  friend class PoolManager;
  // The template this pool registered under (0: not registered), kept so
  // that the pool can leave the registry after its template is gone.
  engine::InstanceId registeredTemplate_ = 0;
};

}  // namespace Quillon::Pooling
