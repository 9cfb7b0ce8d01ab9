#include "engine/world/lifecycle.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "engine/world/world.h"

namespace engine {

namespace {
constexpr uint8_t HookBit(int list) { return static_cast<uint8_t>(1u << list); }
// The hooks that put a component in a per-frame list (HookBit of each list).
constexpr uint8_t kFrameHooks = kHookFixedUpdate | kHookUpdate | kHookLateUpdate;
static_assert(HookBit(static_cast<int>(HookList::FixedUpdate)) == kHookFixedUpdate &&
              HookBit(static_cast<int>(HookList::Update)) == kHookUpdate &&
              HookBit(static_cast<int>(HookList::LateUpdate)) == kHookLateUpdate);
}  // namespace

// A component's lifecycle flags, enabled_ to hooks_, lie next to one another
// in one word, so that a walk can test several of them with one compare.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr uint64_t Lifecycle::FlagBits(size_t offset, uint8_t bits) {
  static_assert(std::endian::native == std::endian::little);
  static_assert(offsetof(Component, hooks_) - offsetof(Component, enabled_) == sizeof(uint64_t) - 1);
  return uint64_t{bits} << (8 * (offset - offsetof(Component, enabled_)));
}
#pragma GCC diagnostic pop

inline uint64_t Lifecycle::FlagWord(const Component& c) {
  uint64_t word;
  std::memcpy(&word, &c.enabled_, sizeof word);
  return word;
}

// A component that has woken and started, on an active object: its flag, its
// hook lists and its OnEnable. Answers whether OnEnable ran. Most components
// of an object shown and hidden again have no OnEnable and no per-frame hook:
// for them this is setting the flag.
inline bool Lifecycle::EnableStarted(Component& c) {
  if (!c.enabled_ || c.enabledNotified_ || c.destroyed_) return false;
  return EnableReady(c);
}

// EnableStarted once its flags are known to allow it.
inline bool Lifecycle::EnableReady(Component& c) {
  c.enabledNotified_ = true;
  if (c.hooks_ & kFrameHooks) RegisterHooks(c);
  if (!(c.hooks_ & kHookOnEnable)) return false;
  // OnEnable may destroy the component: nothing of it is read after the call.
  Guarded(c, [&c] { c.OnEnable(); });
  return true;
}

// A component without OnDisable, per-frame hook or running routine is
// disabled by its flag alone. Answers whether that was all there was to do
// (no callback ran); the plan walk and DeactivateComponent call it first.
inline bool Lifecycle::DisableQuietly(Component& c) {
  if ((c.hooks_ & (kHookOnDisable | kFrameHooks)) || c.routineCount_ > 0) return false;
  c.enabledNotified_ = false;
  return true;
}

void Lifecycle::LogCallbackException(Component& c) {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception in ") + std::string(c.TypeName()) + " on '" +
               (c.owner_ ? c.owner_->GetName() : std::string()) + "': " + e.what());
  } catch (...) {
    Log::Error(std::string("Unknown exception in ") + std::string(c.TypeName()));
  }
}

// --- Hook lists ---------------------------------------------------------------

template <void (Component::*Hook)()>
void Lifecycle::RunHookList(std::vector<Component*>& hooks) {
  const size_t count = hooks.size();  // components added now run from the next pass
  for (size_t i = 0; i < count; ++i) {
    Component* c = hooks[i];
    if (!c || !c->started_) continue;
    Guarded(*c, [c] { (c->*Hook)(); });
  }
}

void Lifecycle::RunHooks(HookList list) {
  std::vector<Component*>& hooks = hooks_[static_cast<int>(list)];
  switch (list) {
    case HookList::FixedUpdate:
      return RunHookList<&Component::FixedUpdate>(hooks);
    case HookList::Update:
      return RunHookList<&Component::Update>(hooks);
    case HookList::LateUpdate:
      return RunHookList<&Component::LateUpdate>(hooks);
  }
}

[[gnu::always_inline]] inline void Lifecycle::RegisterHook(Component& c, int list) {
  if (c.hookSlot_[list] >= 0) return;
  c.hookSlot_[list] = static_cast<int32_t>(hooks_[list].size());
  hooks_[list].push_back(&c);
}

[[gnu::always_inline]] inline void Lifecycle::UnregisterHook(Component& c, int list) {
  if (c.hookSlot_[list] < 0) return;
  hooks_[list][static_cast<size_t>(c.hookSlot_[list])] = nullptr;
  c.hookSlot_[list] = -1;
  hooksDirty_ = true;
}

namespace {
// Calls `visit` with the index of each per-frame list that `hooks` names.
// Most classes have one per-frame hook: each of those cases names its list as
// a constant, so that enabling and disabling a pooled copy's components over
// and over does not pay for a walk over the hook bits. (This, the calls it
// makes and its two callers are inlined by force: left to itself, the
// compiler keeps the registration out of line in the plan walk, and a spawn
// and kill then costs more than with the walk over the bits.)
template <class Visit>
[[gnu::always_inline]] inline void ForEachHookList(uint8_t hooks, Visit&& visit) {
  switch (hooks & kFrameHooks) {
    case kHookFixedUpdate:
      return visit(static_cast<int>(HookList::FixedUpdate));
    case kHookUpdate:
      return visit(static_cast<int>(HookList::Update));
    case kHookLateUpdate:
      return visit(static_cast<int>(HookList::LateUpdate));
    default:
      for (unsigned mask = hooks & kFrameHooks; mask != 0; mask &= mask - 1) visit(std::countr_zero(mask));
  }
}
}  // namespace

[[gnu::always_inline]] inline void Lifecycle::RegisterHooks(Component& c) {
  ForEachHookList(c.hooks_, [this, &c](int list) { RegisterHook(c, list); });
}

[[gnu::always_inline]] inline void Lifecycle::UnregisterHooks(Component& c) {
  ForEachHookList(c.hooks_, [this, &c](int list) { UnregisterHook(c, list); });
}

void Lifecycle::CompactHooks() {
  if (!hooksDirty_) return;
  hooksDirty_ = false;
  for (int i = 0; i < kHookListCount; ++i) {
    std::erase(hooks_[i], nullptr);
    for (size_t k = 0; k < hooks_[i].size(); ++k) hooks_[i][k]->hookSlot_[i] = static_cast<int32_t>(k);
  }
}

// --- Components -----------------------------------------------------------------

void Lifecycle::QueueStart(Component& c) {
  if (c.startQueued_ || c.started_) return;
  c.startQueued_ = true;
  pendingStarts_.emplace_back(&c);
}

void Lifecycle::RunPendingStarts() {
  // A Start may add components; they start in the same pass.
  while (!pendingStarts_.empty()) {
    std::swap(pendingStarts_, startsRunning_);
    for (auto& ref : startsRunning_) {
      Component* c = ref.get();
      if (!c) continue;
      c->startQueued_ = false;
      // A component disabled before its Start starts when next enabled.
      if (c->started_ || !c->enabledNotified_) continue;
      c->started_ = true;
      Guarded(*c, [c] { c->Start(); });
    }
    startsRunning_.clear();
  }
}

bool Lifecycle::AwakeAndEnable(Component& c) {
  if (!c.awoken_) {
    c.awoken_ = true;
    c.hooks_ = c.Hooks();
    Ref<Component> alive(&c);
    Guarded(c, [&c] { c.Awake(); });
    if (alive) ActivateComponent(c);
    return true;
  }
  return ActivateComponent(c);
}

bool Lifecycle::ActivateComponent(Component& c) {
  if (!c.awoken_) return AwakeAndEnable(c);
  if (!c.owner_->activeInHierarchy_) return false;
  if (c.started_) return EnableStarted(c);
  if (!c.enabled_ || c.enabledNotified_ || c.destroyed_) return false;
  c.enabledNotified_ = true;
  if (c.hooks_ & kFrameHooks) RegisterHooks(c);
  bool called = false;
  if (c.hooks_ & kHookOnEnable) {
    // OnEnable may destroy the component (through another object's
    // callback): nothing of it is read after the call unless it lives.
    const Ref<Component> alive(&c);
    Guarded(c, [&c] { c.OnEnable(); });
    if (!alive) return true;
    called = true;
  }
  if (c.hooks_ & (kHookStart | kHookLateUpdate)) QueueStart(c);
  else c.started_ = true;
  return called;
}

bool Lifecycle::DeactivateComponent(Component& c, bool objectDeactivating) {
  return !DisableQuietly(c) && DisableNotifying(c, objectDeactivating);
}

// A component that DisableQuietly could not disable by its flag alone.
inline bool Lifecycle::DisableNotifying(Component& c, bool objectDeactivating) {
  if (objectDeactivating && c.routineCount_ > 0) return DisableStoppingRoutines(c);
  return DisableEnabled(c);
}

// The flag, the hook lists and OnDisable. Answers whether OnDisable ran.
inline bool Lifecycle::DisableEnabled(Component& c) {
  if (!c.enabledNotified_) return false;
  c.enabledNotified_ = false;
  if (c.hooks_ & kFrameHooks) UnregisterHooks(c);
  if (!(c.hooks_ & kHookOnDisable)) return false;
  Guarded(c, [&c] { c.OnDisable(); });
  return true;
}

// A component with routines on an object being deactivated (so inactive:
// OnDisable cannot start another on it). OnDisable may destroy the component,
// so the routines stop only if it lives. Either way something ran.
bool Lifecycle::DisableStoppingRoutines(Component& c) {
  const Ref<Component> alive(&c);
  DisableEnabled(c);
  if (alive) world_.routines().StopAll(c);
  return true;
}

void Lifecycle::NotifyDestroyed(Component& c) {
  if (!c.awoken_ || c.destroyed_) return;
  c.destroyed_ = true;
  Guarded(c, [&c] { c.OnDestroy(); });
}

void Lifecycle::ComponentAdded(Component& c) {
  if (c.owner_->activeInHierarchy_) AwakeAndEnable(c);
}

// --- Objects ------------------------------------------------------------------

void Lifecycle::RefreshActive(SceneObject& object) {
  const bool active = object.ComputeActiveInHierarchy();
  if (active == object.activeInHierarchy_) return;
  ActivationPlan* plan = object.activationPlan_.get();
  if (plan && plan->recorded() && plan->structure == object.structureVersion_)
    return WalkPlan(object, *plan, active);
  RefreshWithoutCurrentPlan(object, active);
}

inline void Lifecycle::WalkPlan(SceneObject& object, ActivationPlan& plan, bool active) {
  if (active) ActivateByPlan(object, plan);
  else DeactivateByPlan(object, plan);
}

void Lifecycle::RefreshWithoutCurrentPlan(SceneObject& object, bool active) {
  // A plan that is out of date is recorded again, except while it is being
  // walked (a callback of the walk shows or hides the object again): that
  // nested change takes the tree walk.
  if (ActivationPlan* plan = object.activationPlan_.get(); plan && plan->walks == 0) {
    Record(*plan, object);
    return WalkPlan(object, *plan, active);
  }
  RefreshByTree(object, active);
}

void Lifecycle::RefreshByTree(SceneObject& object, bool active) {
  if (active) {
    // Flags first, so that a callback sees the whole subtree as active, then
    // the notifications, parents before children.
    MarkActive(object);
    NotifyActivated(object);
  } else {
    Deactivate(object);
  }
}

void Lifecycle::MarkActive(SceneObject& object) {
  object.activeInHierarchy_ = true;
  for (auto& child : object.children_)
    if (child->ComputeActiveInHierarchy()) MarkActive(*child);
}

// The object is looked up again only after a callback ran: one that ran no
// callback cannot have destroyed or moved anything.
void Lifecycle::NotifyActivated(SceneObject& object) {
  const Ref<SceneObject> alive(&object);
  for (size_t i = 0; i < object.components_.size(); ++i) {
    if (!object.activeInHierarchy_) return;
    if (AwakeAndEnable(*object.components_[i]) && !alive) return;
  }
  for (size_t i = 0; i < object.children_.size(); ++i) {
    if (!object.activeInHierarchy_) return;
    SceneObject& child = *object.children_[i];
    if (child.activeInHierarchy_) NotifyActivated(child);
    if (!alive) return;
  }
}

void Lifecycle::Deactivate(SceneObject& object) {
  MarkInactive(object);
  NotifyDeactivated(object);
}

void Lifecycle::MarkInactive(SceneObject& object) {
  object.activeInHierarchy_ = false;
  for (auto& child : object.children_)
    if (child->activeInHierarchy_) MarkInactive(*child);
}

void Lifecycle::NotifyDeactivated(SceneObject& object) {
  Ref<SceneObject> alive(&object);
  for (size_t i = 0; i < object.components_.size(); ++i)
    if (DeactivateComponent(*object.components_[i], true) && !alive) return;
  for (size_t i = 0; i < object.children_.size(); ++i) {
    NotifyDeactivated(*object.children_[i]);
    if (!alive) return;
  }
}

// --- Objects with an activation plan ------------------------------------------------

const ActivationPlan& Lifecycle::KeepActivationPlan(SceneObject& object) {
  if (!object.activationPlan_) object.activationPlan_ = std::make_unique<ActivationPlan>();
  return *object.activationPlan_;
}

void Lifecycle::Record(ActivationPlan& plan, SceneObject& root) {
  plan.Clear();
  root.ForEachInHierarchy([&plan](SceneObject& o) { plan.Add(&o); });
  plan.EndObjects();
  const std::span<Object* const> objects = plan.objects();
  // Adding may move the entries to the spill vector: index, do not iterate.
  for (size_t i = 0; i < objects.size(); ++i)
    for (auto& c : static_cast<SceneObject*>(plan.objects()[i])->components_) plan.Add(c.get());
  plan.structure = root.structureVersion_;
}

// The plan lists the tree in the order of the tree walks, so the flat walks
// make the same calls in the same order. A callback may change the tree:
// after one ran, the walk checks that the object is alive and its plan still
// current, else it finishes with the tree walk from the object (components
// already enabled, or already disabled, are passed over there). A stamped
// ref tells whether the object lives: its slot is read only if some object
// died during the callback, which a callback seldom does.
void Lifecycle::ActivateByPlan(SceneObject& root, ActivationPlan& plan) {
  // Flags first, parents before children, as MarkActive.
  root.activeInHierarchy_ = true;
  // Unrolled, here and in DeactivateByPlan: for a tile's few objects the
  // loop's own steps are a good part of its cost.
#pragma GCC unroll 4
  for (Object* entry : plan.objects().subspan(1)) {
    // Below the root, so it has a parent (the plan is current).
    SceneObject& o = *static_cast<SceneObject*>(entry);
    o.activeInHierarchy_ = o.activeSelf_ & !o.destroying_ & o.parent_->activeInHierarchy_;
  }
  const StampedRef<SceneObject> alive(root);
  const uint32_t structure = plan.structure;
  ++plan.walks;
  for (Object* entry : plan.components()) {
    Component& c = *static_cast<Component*>(entry);
    if (!c.owner_->activeInHierarchy_) continue;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // Most components of a copy shown again: woken and started, enabled, not
    // yet notified, not destroyed, with no OnEnable and no per-frame hook.
    // Enabling them is setting their flag.
    constexpr uint64_t kTested =
        FlagBits(offsetof(Component, enabled_)) | FlagBits(offsetof(Component, awoken_)) |
        FlagBits(offsetof(Component, started_)) | FlagBits(offsetof(Component, enabledNotified_)) |
        FlagBits(offsetof(Component, destroyed_)) |
        FlagBits(offsetof(Component, hooks_), kFrameHooks | kHookOnEnable);
    constexpr uint64_t kFlagOnly = FlagBits(offsetof(Component, enabled_)) |
                                   FlagBits(offsetof(Component, awoken_)) |
                                   FlagBits(offsetof(Component, started_));
    constexpr uint64_t kHooksTested = FlagBits(offsetof(Component, hooks_), kFrameHooks | kHookOnEnable);
#pragma GCC diagnostic pop
    const uint64_t flags = FlagWord(c) & kTested;
    if (flags == kFlagOnly) {
      c.enabledNotified_ = true;
      continue;
    }
    bool called;
    if ((flags & ~kHooksTested) == kFlagOnly) called = EnableReady(c);  // the same, with hooks or OnEnable
    else if (c.awoken_ && c.started_) called = false;  // disabled, already enabled or destroyed
    else called = AwakeAndEnable(c);
    if (!called) continue;
    if (!alive.get()) return;  // the plan went with the object
    if (root.structureVersion_ != structure) {
      --plan.walks;
      if (root.activeInHierarchy_) NotifyActivated(root);
      return;
    }
  }
  --plan.walks;
}

void Lifecycle::DeactivateByPlan(SceneObject& root, ActivationPlan& plan) {
#pragma GCC unroll 4
  for (Object* o : plan.objects()) static_cast<SceneObject*>(o)->activeInHierarchy_ = false;
  const StampedRef<SceneObject> alive(root);
  const uint32_t structure = plan.structure;
  ++plan.walks;
  for (Object* entry : plan.components()) {
    Component& c = *static_cast<Component*>(entry);
    if (DisableQuietly(c) || !DisableNotifying(c, true)) continue;
    if (!alive.get()) return;
    if (root.structureVersion_ != structure) {
      --plan.walks;
      NotifyDeactivated(root);
      return;
    }
  }
  --plan.walks;
}

void Lifecycle::BroadcastAll(const std::function<void(Component&)>& call) {
  std::vector<Ref<Component>> targets;
  world_.objects().ForEachObject(
      [&](SceneObject& o) {
        for (auto& c : o.components_)
          if (c->enabledNotified_) targets.emplace_back(c.get());
        return true;
      },
      false);
  for (auto& ref : targets)
    if (Component* c = ref.get()) Guarded(*c, [&] { call(*c); });
}

void Lifecycle::Clear() {
  pendingStarts_.clear();
  startsRunning_.clear();
}

}  // namespace engine
