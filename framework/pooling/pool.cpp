/*
 * Keeps idle copies of a template ready and lends them out. The vector `pool` holds only the idle
 * ones and works as a stack: SpawnCopy takes from the back and KillPoolable puts back there, so
 * the copy killed last is the next one out. Initialize registers the pool and fills it, or leaves
 * the filling to the first spawn when loadDynamic is set. After that, IntervalUpdate moves the
 * total towards desiredSize, one copy per call.
 */
#include "framework/pooling/pool.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "framework/pooling/pool_manager.h"

namespace Quillon::Pooling {

const engine::Vector3 Pool::hidePostiion{0, 9000, 0};

// Only settings are copied. The idle list, the counters and the initialized and populated flags
// are not, so a copied pool registers and fills itself.
Pool::Pool(const Pool& other)
    : ComponentOf(other),
      debug(other.debug),
      loadDynamic(other.loadDynamic),
      poolableTemplate(other.poolableTemplate),
      desiredSize(other.desiredSize),
      maxSize(other.maxSize),
      hideMode(other.hideMode),
      cachedTypes(other.cachedTypes) {}

// Lists the idle copies in the order they would be spawned: a stack of A, B, C answers C, B, A. An
// entry is null when its copy was destroyed while idle.
std::vector<Poolable*> Pool::GetPool() const {
  std::vector<Poolable*> idle;
  idle.reserve(pool.size());
  for (auto it = pool.rbegin(); it != pool.rend(); ++it) idle.push_back(it->get());
  return idle;
}

void Pool::Awake() { Initialize(); }

void Pool::Initialize() {
  // Without a template the flag stays false, so a later call can still initialize the pool once
  // one is set.
  if (initialized || !poolableTemplate) return;
  initialized = true;
  // Has to be known before Populate, since NewPoolable reads it for every copy.
  isUIPool = GetComponent<engine::RectTransform>() != nullptr;
  if (!PoolManager::Register(*this)) {
    const std::string message = "Only one instance of pool type " + Name() +
                                " can exist in the application, destroying the new pool now";
    engine::Log::Error(message);
    // The object may be running this very callback (Awake): the engine
    // destroys it at the end of the frame; it is out of the registry now.
    engine::World::Current().objects().Destroy(gameObject());
    // Leaves before Populate, so a duplicate pool makes no copies.
    throw DuplicatePoolException(message);
  }
  if (debug) engine::Log::Info("Registered pool " + Name());
  if (!loadDynamic) Populate();
}

void Pool::Populate() {
  populated = true;
  // With desiredSize 10 and 3 idle copies, 7 are made; a negative result makes none.
  const int32_t missing = desiredSize - static_cast<int32_t>(pool.size());
  // Room for the larger of the two sizes is taken now, so that returning copies need not make the
  // vector grow during play.
  pool.reserve(std::max<size_t>(pool.capacity(), static_cast<size_t>(std::max(desiredSize, maxSize))));
  for (int32_t i = 0; i < missing; ++i) NewPoolable(false);
}

// Always appends the new copy to the idle list, even an active one; a caller that hands it out at
// once has to take it off again, as MakeForSpawn does.
Poolable& Pool::NewPoolable(bool active) {
  engine::World& world = engine::World::Current();
  const engine::SceneObject& original = poolableTemplate->gameObject();
  engine::SceneObject& copy = world.objects().Instantiate(original, &gameObject(), true);
  Poolable& poolable = *copy.GetComponent<Poolable>();
  // Shown and hidden at every spawn and kill: a flat walk instead of the tree.
  poolable.plan_ = &world.lifecycle().KeepActivationPlan(copy);
  poolable.ReserveSpawnables();
  pool.emplace_back(poolable);
  if (!active) Hide(poolable);
  // Sets the template's own local scale again, now that the copy sits under the UI parent.
  if (isUIPool) copy.transform().SetLocalScale(original.transform().localScale());
  // Types warmed up earlier apply to copies made later too.
  for (const std::type_index& type : cachedTypes) poolable.Cache(type);
  return poolable;
}

// In POSITION mode the copy is only moved away and its active state is left alone; otherwise it is
// deactivated where it stands.
void Pool::Hide(Poolable& copy) const {
  if (hideMode == HideMode::POSITION) copy.transform().SetPosition(hidePostiion);
  else copy.gameObject().SetActive(false);
}

Poolable* Pool::Spawn(std::optional<engine::Vector3> position, std::optional<engine::Quaternion> rotation,
                      bool setActive) {
  return SpawnCopy(position ? &*position : nullptr, rotation ? &*rotation : nullptr, setActive);
}

Poolable* Pool::SpawnCopy(const engine::Vector3* position, const engine::Quaternion* rotation,
                          bool setActive) {
  if (loadDynamic && !populated) Populate();
  Poolable* copy = nullptr;
  // Stops at the first live copy; if the list runs out, MakeForSpawn is the last resort.
  while (!copy && !pool.empty()) {
    copy = pool.back().get();  // none: destroyed elsewhere while idle, dropped
    pool.pop_back();
  }
  if (!copy && !(copy = MakeForSpawn())) return nullptr;
  copy->Prefetch();
  // Shown before it is placed: enabling code sees the idle placement.
  copy->gameObject().SetActive(setActive);
  // The placed form needs both values; a position or a rotation alone is not passed on.
  if (position && rotation) copy->Spawn(*this, *position, *rotation);
  else copy->Spawn(*this);
  ++spawnedCount;
  maxSpawnedCount = std::max(maxSpawnedCount, spawnedCount);
  return copy;
}

// Makes an extra copy when no idle one is left, up to maxSize: with maxSize 20 and a total of 20
// it logs the error and answers null, which Spawn passes on to its caller.
Poolable* Pool::MakeForSpawn() {
  if (TotalPoolableCount() >= maxSize) {
    engine::Log::Error("Pool attached to " + Name() +
                       " has reached its max size and is still trying to spawn");
    return nullptr;
  }
  if (debug)
    engine::Log::Warning("Had to create poolable object in pool " + Name() +
                         " as there was not enough in the pool to take");
  Poolable& made = NewPoolable(true);
  // Removes the entry NewPoolable has just appended, as this copy goes straight out.
  pool.pop_back();
  return &made;
}

void Pool::KillPoolable(Poolable* poolable) {
  // Entered twice in the idle list, a copy could be handed to two users at once, so one that is
  // not alive is turned away.
  if (!poolable || !poolable->IsAlive()) {
    engine::Log::Warning("Tried to destroy null poolable object in pool " + Name());
    return;
  }
  if (debug) engine::Log::Info("Killing poolable " + poolable->gameObject().GetName());
  Hide(*poolable);
  pool.emplace_back(*poolable);
  --spawnedCount;
}

// Caches the type on the idle copies now and records it for future ones. Copies that are out at
// this moment are not touched.
void Pool::WarmUpPool(const std::type_info& type) {
  const std::type_index index(type);
  if (std::find(cachedTypes.begin(), cachedTypes.end(), index) != cachedTypes.end()) return;
  for (const engine::StampedRef<Poolable>& idle : pool)
    if (Poolable* copy = idle.get()) copy->Cache(type);
  cachedTypes.push_back(index);
}

void Pool::IntervalUpdate() {
  // Keeps a loadDynamic pool empty until its first spawn fills it.
  if (populated) CheckPoolSize();
}

// Changes at most one copy per call, which spreads the cost: a total of 13 with desiredSize 10
// takes three calls to shrink. Only idle copies are destroyed, so while all are out the pool stays
// over its size.
void Pool::CheckPoolSize() {
  if (TotalPoolableCount() > desiredSize && !pool.empty()) {
    if (debug) engine::Log::Info("Shrinking pool " + Name() + " as its size is over the desired size");
    Poolable* copy = pool.back().get();
    pool.pop_back();
    if (copy) engine::World::Current().objects().Destroy(copy->gameObject());
    return;
  }
  if (TotalPoolableCount() < desiredSize) NewPoolable(false);
}

void Pool::OnDestroy() {
  if (debug) {
    engine::Log::Info("Deregistering pool " + Name());
    const std::string summary = Name() + " reached a max size of " + std::to_string(maxSpawnedCount) +
                                " and had a desired size of " + std::to_string(desiredSize);
    // A peak above desiredSize, say 14 against 10, means copies were out beyond the planned stock,
    // hence the warning.
    if (desiredSize < maxSpawnedCount) engine::Log::Warning(summary);
    else engine::Log::Info(summary);
  }
  PoolManager::DeRegister(*this);
}

std::vector<std::string> Pool::CachedTypeNames() const {
  std::vector<std::string> names;
  for (const std::type_index& type : cachedTypes) {
    const engine::TypeInfo* info = engine::TypeRegistry::Global().Find(type);
    // A type missing from the registry shows its raw C++ name, which SetCachedTypeNames may not
    // find again.
    names.push_back(info ? info->name() : type.name());
  }
  return names;
}

// All or nothing: the names are resolved into a local list first, so one unknown or non-component
// name answers false and leaves cachedTypes as it was. Existing copies are not cached anew; the
// list counts for copies made afterwards.
bool Pool::SetCachedTypeNames(std::vector<std::string> names) {
  std::vector<std::type_index> types;
  for (const std::string& name : names) {
    const engine::TypeInfo* info = engine::TypeRegistry::Global().Find(name);
    if (!info || info->category() != engine::TypeCategory::Component) return false;
    types.push_back(info->type());
  }
  cachedTypes = std::move(types);
  return true;
}

REFLECT_TYPE(Pool, FastBehaviour) {
  type.Field("debug", &Pool::debug);
  type.Field("loadDynamic", &Pool::loadDynamic);
  type.Field("poolableTemplate", &Pool::poolableTemplate);
  type.Field("desiredSize", &Pool::desiredSize);
  type.Field("maxSize", &Pool::maxSize);
  type.Field("hideMode", &Pool::hideMode);
  type.Property("cachedTypes", &Pool::CachedTypeNames, &Pool::SetCachedTypeNames);
  type.ReadOnly("isUIPool", [](const Pool& p) { return p.isUIPool; });
  type.ReadOnly("initialized", [](const Pool& p) { return p.initialized; });
  type.ReadOnly("populated", [](const Pool& p) { return p.populated; });
  type.ReadOnly("spawnedCount", [](const Pool& p) { return p.spawnedCount; });
  type.ReadOnly("maxSpawnedCount", [](const Pool& p) { return p.maxSpawnedCount; });
  type.ReadOnly("TotalPoolableCount", &Pool::TotalPoolableCount);
  type.Operation<&Pool::Initialize>("Initialize");
  // Wrapped so that the operation takes no arguments and drops the returned copy.
  type.Operation("Spawn", [](Pool& p) { p.Spawn(); });
}

}  // namespace Quillon::Pooling
