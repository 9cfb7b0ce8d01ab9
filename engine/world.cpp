/*
 * Runs a game world: it owns the scenes and their objects, advances time, and drives component
 * callbacks through a fixed sequence in RunFrame. Scene loads, Start calls, timed invokes and
 * destroys are queued and handled at set points of the frame, so callbacks can request them while
 * lists are being walked. Activation and destruction go through a few shared routines that set
 * their flags before calling out. As a callback may destroy what is being processed, many loops
 * hold a Ref and test it afterwards.
 */
#include "engine/world.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/core/clone_map.h"
#include "engine/core/log.h"
#include "engine/net/http_service.h"
#include "engine/storage/memory_preference_store.h"

namespace engine {
namespace {
// The world that Current() answers with; RunFrame and the destructor switch it for their duration.
World* g_current = nullptr;
// Live worlds in creation order: when the current one goes, the newest
// remaining one becomes current (never a world that was destroyed before).
std::vector<World*>& LiveWorlds() {
  static std::vector<World*> worlds;
  return worlds;
}

// Frame times are sums of float deltas; a wait that is due "at 0.5 s" must
// not miss its frame by a rounding error.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

World::World() : World(std::make_unique<WallClock>()) {}

World::World(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) { Construct(); }

// The new world becomes current at once. The survivors and templates scenes are kept outside
// scenes_, so they are neither counted nor unloaded with ordinary scenes.
void World::Construct() {
  static uint64_t nextId = 1;
  id_ = nextId++;
  LiveWorlds().push_back(this);
  g_current = this;
  // Preferences live in memory until SetPreferenceStore supplies another store.
  prefs_ = std::make_unique<MemoryPreferenceStore>();
  survivors_.reset(new Scene("DontDestroyOnLoad", -1, false));
  survivors_->loaded_ = true;
  templates_.reset(new Scene("Templates", -1, true));
  Scene& first = MakeScene("Untitled", -1, false);
  first.loaded_ = true;
  activeScene_ = &first;
  lastClock_ = startClock_ = clock_->Seconds();
}

World::~World() {
  World* outer = g_current;
  // OnDestroy callbacks run during Teardown and must find this world as the current one.
  g_current = this;
  Teardown();
  // Services go after the objects, so OnDestroy can still reach them.
  services_.Clear();
  std::erase(LiveWorlds(), this);
  // If another world was current it stays so; otherwise the newest remaining world takes over, or
  // none.
  if (outer != this) g_current = outer;
  else g_current = LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

World& World::Current() {
  if (!g_current) throw std::logic_error("no engine world exists");
  return *g_current;
}

World* World::TryCurrent() { return g_current; }

void World::Teardown() {
  auto destroyAll = [&](Scene& scene) {
    while (!scene.roots_.empty()) DestroyObjectNow(*scene.roots_.back());
  };
  // Ordinary scenes go first, then survivors, then templates. The queues are dropped afterwards,
  // because the callbacks may still add to them.
  for (auto& scene : scenes_) destroyAll(*scene);
  destroyAll(*survivors_);
  destroyAll(*templates_);
  scenes_.clear();
  invokes_.clear();
  pendingStarts_.clear();
  destroyQueue_.clear();
  delayedDestroys_.clear();
}

// --- Main loop ---------------------------------------------------------------

void World::Tick() {
  double now = clock_->Seconds();
  double delta = now - lastClock_;
  // Updated even while paused, so paused time does not arrive later as one huge delta.
  lastClock_ = now;
  if (applicationPaused_) return;
  RunFrame(static_cast<float>(std::max(delta, 0.0)));
}

void World::RunFrame(float unscaledDelta) {
  World* outer = g_current;
  g_current = this;
  TimeState& t = time_;
  ++t.frameCount;
  unscaledDelta = std::max(unscaledDelta, 0.0f);
  t.unscaledDeltaTime = unscaledDelta;
  // The cap comes before the scale: with a maximum of 0.25 and a scale of 2, a frame of 1 s
  // advances game time by 0.5 s. The unscaled times are not capped.
  t.deltaTime = std::min(unscaledDelta, t.maximumDeltaTime) * t.timeScale;
  t.unscaledTime += unscaledDelta;
  t.time += t.deltaTime;
  // The larger of the two is taken, so this time does not run backwards and still advances when
  // frames are driven with given deltas ahead of the clock.
  t.realtimeSinceStartup = std::max(t.realtimeSinceStartup + unscaledDelta, clock_->Seconds() - startClock_);

  // Scenes change before anything else runs, so the rest of the frame sees a settled set.
  ProcessSceneRequests();
  if (HttpService* http = services_.Find<HttpService>()) http->Dispatch();
  onFrameStart.Invoke();
  RunPendingStarts();

  fixedAccumulator_ += t.deltaTime;
  // Game time is spent in whole steps and the rest is carried over: with steps of 0.02, a frame of
  // 0.05 runs two and keeps 0.01. The loop relies on a positive fixedDeltaTime to end.
  while (fixedAccumulator_ + kTimeEpsilon >= t.fixedDeltaTime) {
    fixedAccumulator_ -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedTimeStep = true;
    // RunHook passes over components that have not started, so those enabled in the previous step
    // are started first.
    RunPendingStarts();
    RunHook<&Component::FixedUpdate>(0);
    onPhysicsStep.Invoke();
    routines_.ResumeAfterFixedStep();
    t.inFixedTimeStep = false;
  }
  // The tolerance can let a step run slightly early and leave a tiny negative rest.
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

  RunPendingStarts();
  RunHook<&Component::Update>(1);
  RunInvokes();
  routines_.ResumeAfterUpdate();
  RunHook<&Component::LateUpdate>(2);
  onRender.Invoke();
  routines_.ResumeAtEndOfFrame();
  // Destroyed objects stay until here, so they are still present for LateUpdate and rendering in
  // the frame that destroyed them.
  RunDestroyQueue();
  routines_.Compact();
  // Only now are the hook lists no longer being walked, so empty slots can be closed.
  CompactHooks();
  input_.EndFrame();
  prefs_->SyncIfDue();  // preference changes reach the disk within a few seconds
  lastClock_ = clock_->Seconds();
  g_current = outer ? outer : this;
}

void World::SetApplicationPaused(bool paused) {
  if (applicationPaused_ == paused) return;
  // Stored before the broadcast, so a callback that sets the same state again returns at once.
  applicationPaused_ = paused;
  lastClock_ = clock_->Seconds();
  BroadcastAll([paused](Component& c) { c.OnApplicationPause(paused); });
  if (paused) prefs_->Sync();  // a paused app may be ended without another word
}

void World::SetApplicationFocus(bool focused) {
  if (applicationFocused_ == focused) return;
  applicationFocused_ = focused;
  BroadcastAll([focused](Component& c) { c.OnApplicationFocus(focused); });
  if (!focused) prefs_->Sync();
}

void World::NotifyQuit() {
  if (quitNotified_) return;
  quitNotified_ = true;
  BroadcastAll([](Component& c) { c.OnApplicationQuit(); });
  prefs_->Sync();
}

// Targets are gathered first and called afterwards. Callbacks may then create or destroy objects
// freely: a destroyed target is skipped and a new one is not called.
void World::BroadcastAll(const std::function<void(Component&)>& call) {
  std::vector<Ref<Component>> targets;
  ForEachObject(
      [&](SceneObject& o) {
        for (auto& c : o.components_)
          if (c->enabledNotified_) targets.emplace_back(c.get());
        return true;
      },
      false);
  for (auto& ref : targets)
    if (Component* c = ref.get()) Guarded(*c, [&] { call(*c); });
}

template <void (Component::*Hook)()>
void World::RunHook(int list) {
  std::vector<Component*>& hooks = hooks_[list];
  // The count is fixed up front, so a hook registered during the pass first runs in the next one.
  // Access by index survives growth of the list.
  const size_t count = hooks.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = hooks[i];
    // A null slot belongs to a component that unregistered since the last compaction.
    if (!c || !c->started_) continue;
    Guarded(*c, [c] { (c->*Hook)(); });
  }
}

void World::RegisterHooks(Component& c) {
  // Bits 0, 1 and 2 stand for FixedUpdate, Update and LateUpdate, matching the list numbers that
  // RunFrame passes. A slot of -1 means not registered.
  const uint8_t mask = c.Hooks();
  for (int i = 0; i < 3; ++i) {
    if (!(mask & (1u << i)) || c.hookSlot_[i] >= 0) continue;
    c.hookSlot_[i] = static_cast<int32_t>(hooks_[i].size());
    hooks_[i].push_back(&c);
  }
}

void World::UnregisterHooks(Component& c) {
  for (int i = 0; i < 3; ++i) {
    if (c.hookSlot_[i] < 0) continue;
    // The slot is emptied, not erased: erasing would shift the other components' slots and upset a
    // pass in progress.
    hooks_[i][static_cast<size_t>(c.hookSlot_[i])] = nullptr;
    c.hookSlot_[i] = -1;
    hooksDirty_ = true;
  }
}

void World::CompactHooks() {
  if (!hooksDirty_) return;
  hooksDirty_ = false;
  for (int i = 0; i < 3; ++i) {
    std::erase(hooks_[i], nullptr);
    // Erasing moved the entries, so each component is told its new slot.
    for (size_t k = 0; k < hooks_[i].size(); ++k) hooks_[i][k]->hookSlot_[i] = static_cast<int32_t>(k);
  }
}

// --- Lifecycle ------------------------------------------------------------

void World::QueueStart(Component& c) {
  // Together the two flags give each component one Start, however often it is enabled.
  if (c.startQueued_ || c.started_) return;
  c.startQueued_ = true;
  pendingStarts_.emplace_back(&c);
}

void World::RunPendingStarts() {
  // A Start may add components; they start in the same pass.
  while (!pendingStarts_.empty()) {
    // Starts requested during the loop go into the other list, so the one being walked does not
    // change.
    std::swap(pendingStarts_, startsRunning_);
    for (auto& ref : startsRunning_) {
      Component* c = ref.get();
      if (!c) continue;
      // Cleared even when Start is put off, so that ActivateComponent can queue it again.
      c->startQueued_ = false;
      // A component disabled before its Start starts when next enabled.
      if (c->started_ || !c->enabledNotified_) continue;
      // Set before the call, so nothing that Start triggers can start the component twice.
      c->started_ = true;
      Guarded(*c, [c] { c->Start(); });
    }
    startsRunning_.clear();
  }
}

// Awake runs once, even for a disabled component; whether OnEnable follows is decided by
// ActivateComponent.
void World::AwakeAndEnable(Component& c) {
  Ref<Component> alive(&c);
  if (!c.awoken_) {
    // This must come before the callback and before ActivateComponent, which would otherwise come
    // straight back here.
    c.awoken_ = true;
    Guarded(c, [&c] { c.Awake(); });
    // Awake may have destroyed the component.
    if (!alive) return;
  }
  ActivateComponent(c);
}

void World::ActivateComponent(Component& c) {
  if (!c.awoken_) {
    AwakeAndEnable(c);
    return;
  }
  if (!c.enabled_ || c.enabledNotified_ || c.destroyed_ || !c.owner_->activeInHierarchy_) return;
  // enabledNotified_ pairs the callbacks: OnDisable is sent just to a component marked here. It is
  // set first, so a component that disables itself inside OnEnable is still deactivated properly.
  c.enabledNotified_ = true;
  RegisterHooks(c);
  Guarded(c, [&c] { c.OnEnable(); });
  if (!c.started_) QueueStart(c);
}

void World::DeactivateComponent(Component& c, bool objectDeactivating) {
  if (c.enabledNotified_) {
    c.enabledNotified_ = false;
    UnregisterHooks(c);
    Guarded(c, [&c] { c.OnDisable(); });
  }
  // Disabling a component alone leaves its routines running; they stop when its object goes
  // inactive or the component is destroyed.
  if (objectDeactivating && c.routineCount_ > 0) routines_.StopAll(c);
}

void World::ComponentAdded(Component& c) {
  if (c.owner_->activeInHierarchy_) AwakeAndEnable(c);
}

void World::RefreshActive(SceneObject& object) {
  const bool active = object.ComputeActiveInHierarchy();
  // Activity is cached per object, and callbacks follow only when the computed value differs from
  // the cached one.
  if (active == object.activeInHierarchy_) return;
  if (active) Activate(object);
  else Deactivate(object);
}

void World::Activate(SceneObject& object) {
  // Flags first, so that a callback sees the whole subtree as active, then
  // the notifications, parents before children.
  MarkActive(object);
  NotifyActivated(object);
}

void World::MarkActive(SceneObject& object) {
  // A child that is switched off itself is passed over with its whole subtree.
  object.activeInHierarchy_ = true;
  for (auto& child : object.children_)
    if (child->ComputeActiveInHierarchy()) MarkActive(*child);
}

void World::NotifyActivated(SceneObject& object) {
  Ref<SceneObject> alive(&object);
  // Indices are used because callbacks may add components or children while the loop runs.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    // A callback may have deactivated the object again; the rest must not be enabled then.
    if (!object.activeInHierarchy_) return;
    AwakeAndEnable(*object.components_[i]);
    if (!alive) return;
  }
  for (size_t i = 0; i < object.children_.size(); ++i) {
    if (!object.activeInHierarchy_) return;
    SceneObject& child = *object.children_[i];
    if (child.activeInHierarchy_) NotifyActivated(child);
    if (!alive) return;
  }
}

void World::Deactivate(SceneObject& object) {
  // As in Activate, the flags of the whole subtree change before the first callback.
  MarkInactive(object);
  NotifyDeactivated(object);
}

void World::MarkInactive(SceneObject& object) {
  object.activeInHierarchy_ = false;
  for (auto& child : object.children_)
    if (child->activeInHierarchy_) MarkInactive(*child);
}

void World::NotifyDeactivated(SceneObject& object) {
  Ref<SceneObject> alive(&object);
  for (size_t i = 0; i < object.components_.size(); ++i) {
    DeactivateComponent(*object.components_[i], true);
    if (!alive) return;
  }
  for (size_t i = 0; i < object.children_.size(); ++i) {
    // Children that were already inactive are visited too, but their components get no second
    // OnDisable, because enabledNotified_ is false.
    NotifyDeactivated(*object.children_[i]);
    if (!alive) return;
  }
}

// --- Objects -------------------------------------------------------------

Scene& World::MakeScene(std::string name, int buildIndex, bool holdsTemplates) {
  // Scenes are held by pointer, so references to them stay valid when the list grows.
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), buildIndex, holdsTemplates)));
  return *scenes_.back();
}

Scene* World::Adopting() const {
  // While a scene builder runs, new objects go to the scene being built, then by preference to the
  // active scene, and to the survivors when there is neither.
  if (building_) return building_;
  if (activeScene_) return activeScene_;
  return survivors_.get();
}

void World::AttachRoot(std::unique_ptr<SceneObject> object, Scene& scene) {
  SceneObject& o = *object;
  o.parent_ = nullptr;
  o.SetSceneRecursive(&scene);
  scene.roots_.push_back(std::move(object));
  // This runs last because it may call Awake and OnEnable, which must see the object linked into
  // its scene.
  RefreshActive(o);
}

void World::AttachChild(std::unique_ptr<SceneObject> object, SceneObject& parent) {
  SceneObject& o = *object;
  o.parent_ = &parent;
  o.SetSceneRecursive(parent.scene_);
  parent.children_.push_back(std::move(object));
  RefreshActive(o);
}

// Takes ownership out of the parent's or scene's list without any callback. The object's parent_
// and scene_ still hold the old values, so the caller must attach or free it. The result is null
// when the object is not in the list.
std::unique_ptr<SceneObject> World::Detach(SceneObject& object) {
  auto& list = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() != &object) continue;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    list.erase(it);
    return owned;
  }
  return nullptr;
}

SceneObject& World::CreateObject(std::string name) { return CreateObject(std::move(name), *Adopting()); }

SceneObject& World::CreateObject(std::string name, Scene& scene) {
  auto object = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
  SceneObject& o = *object;
  AttachRoot(std::move(object), scene);
  return o;
}

SceneObject& World::CreateTemplate(std::string name) { return CreateObject(std::move(name), *templates_); }

bool World::IsTemplate(const SceneObject& object) const { return object.scene_ == templates_.get(); }

std::unique_ptr<SceneObject> World::CloneTree(const SceneObject& original) {
  // Reserve the identity of every copy first, so that references inside the
  // original are re-pointed at the copy as each field is copied.
  detail::CloneMap map;
  const_cast<SceneObject&>(original).ForEachInHierarchy([&](SceneObject& o) {
    // Entries are keyed by slot and hold the original's key beside the key reserved for its copy.
    map[o.refKey().slot] = {o.refKey(), detail::ReserveRef()};
    for (auto& c : o.components_) map[c->refKey().slot] = {c->refKey(), detail::ReserveRef()};
  });
  // Gives the reservations back on each way out, also when a copy throws. Being declared before
  // the scope, it is destroyed after it, when the map is no longer in use for copying.
  struct Release {
    detail::CloneMap& map;
    ~Release() {
      for (auto& [slot, pair] : map) detail::ReleaseReservedRef(pair.copy);
    }
  } release{map};

  detail::CloneScope scope(map);
  auto copyNode = [](const SceneObject& from, auto& self) -> std::unique_ptr<SceneObject> {
    auto node = std::unique_ptr<SceneObject>(new SceneObject(from));
    for (auto& c : from.components_) {
      // Components and children already queued for destruction are left out of the copy.
      if (c->destroyQueued_) continue;
      std::unique_ptr<Component> copy = c->Clone();
      copy->owner_ = node.get();
      node->components_.push_back(std::move(copy));
    }
    for (auto& child : from.children_) {
      if (child->destroyQueued_) continue;
      std::unique_ptr<SceneObject> childCopy = self(*child, self);
      childCopy->parent_ = node.get();
      node->children_.push_back(std::move(childCopy));
    }
    return node;
  };
  // The finished tree is not attached, so no Awake runs until the caller attaches it.
  return copyNode(original, copyNode);
}

SceneObject& World::Instantiate(const SceneObject& original, SceneObject* parent, bool worldPositionStays) {
  const Vector3 position = original.transform().position();
  const Quaternion rotation = original.transform().rotation();
  std::unique_ptr<SceneObject> copy = CloneTree(original);
  SceneObject& o = *copy;
  o.SetName(original.GetName() + "(Clone)");
  o.parent_ = parent;  // placement is computed against the new parent
  // With a parent and worldPositionStays false, the copied transform is kept as it is and so
  // applies relative to the new parent.
  if (!parent || worldPositionStays) {
    o.transform_.SetPosition(position);
    o.transform_.SetRotation(rotation);
  }
  // Attaching may run Awake at once, so name and placement were set beforehand.
  if (parent) AttachChild(std::move(copy), *parent);
  else AttachRoot(std::move(copy), *Adopting());
  return o;
}

SceneObject& World::Instantiate(const SceneObject& original, const Vector3& position,
                                const Quaternion& rotation, SceneObject* parent) {
  std::unique_ptr<SceneObject> copy = CloneTree(original);
  SceneObject& o = *copy;
  o.SetName(original.GetName() + "(Clone)");
  o.parent_ = parent;
  o.transform_.SetPosition(position);
  o.transform_.SetRotation(rotation);
  if (parent) AttachChild(std::move(copy), *parent);
  else AttachRoot(std::move(copy), *Adopting());
  return o;
}

Component& World::InstantiateComponent(const Component& original, SceneObject* parent) {
  const SceneObject& owner = original.gameObject();
  size_t index = 0;
  while (owner.components_[index].get() != &original) ++index;
  SceneObject& copy = Instantiate(owner, parent, false);
  return *copy.components_[index];
}

void World::Destroy(Object& object, float delay) {
  if (delay > 0) {
    // The due time is in scaled game time, so pausing through the time scale also holds the
    // destroy back. The queued flag is not set until the delay is over.
    delayedDestroys_.push_back({Ref<Object>(&object), time_.time + delay});
    return;
  }
  if (auto* o = dynamic_cast<SceneObject*>(&object)) {
    // A second request for the same target is ignored.
    if (o->destroyQueued_) return;
    o->destroyQueued_ = true;
  } else if (auto* c = dynamic_cast<Component*>(&object)) {
    if (c->destroyQueued_) return;
    c->destroyQueued_ = true;
  } else {
    Log::Error("Destroy: only scene objects and components can be destroyed: '" + object.GetName() + "'");
    return;
  }
  destroyQueue_.emplace_back(&object);
}

void World::DestroyImmediate(Object& object) {
  if (inCallback_) {
    const SceneObject* running = inCallback_->owner_;
    auto* o = dynamic_cast<SceneObject*>(&object);
    // Destroying an ancestor of the running component's object would free that component as well,
    // so it counts too.
    if (&object == inCallback_ || (o && running && running->IsChildOf(*o))) {
      // Freeing the object whose callback is on the stack would leave that
      // callback running on freed memory: fall back to the deferred form.
      Log::Warning("DestroyImmediate of '" + object.GetName() +
                   "' from its own callback; destroying at the end of the frame instead");
      Destroy(object);
      return;
    }
  }
  if (auto* o = dynamic_cast<SceneObject*>(&object)) DestroyObjectNow(*o);
  else if (auto* c = dynamic_cast<Component*>(&object)) DestroyComponentNow(*c);
  else
    Log::Error("DestroyImmediate: only scene objects and components can be destroyed: '" + object.GetName() +
               "'");
}

void World::DestroyObjectNow(SceneObject& object) {
  if (object.destroying_) return;
  Ref<SceneObject> alive(&object);
  // The whole subtree is marked first, so a callback that destroys any part of it again returns at
  // the check above.
  object.ForEachInHierarchy([](SceneObject& o) { o.destroying_ = true; });
  // OnDisable runs for the entire subtree before the first OnDestroy.
  if (object.activeInHierarchy_) Deactivate(object);
  if (!alive) return;
  object.ForEachInHierarchy([&](SceneObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      // Invokes and routines can outlive the disabling of a component, so they are cleared here
      // whether it was active or not.
      if (c.invokeCount_ > 0) CancelInvokes(c);
      if (c.routineCount_ > 0) routines_.StopAll(c);
      // A component that never woke gets no OnDestroy.
      if (c.awoken_ && !c.destroyed_) {
        c.destroyed_ = true;
        Guarded(c, [&c] { c.OnDestroy(); });
      }
    }
  });
  if (!alive) return;
  // Ownership is taken out of the list before the object is freed, so destructors do not run while
  // the list still holds it.
  std::unique_ptr<SceneObject> owned = Detach(object);
  owned.reset();
}

void World::DestroyComponentNow(Component& c) {
  Ref<Component> alive(&c);
  // Passing true also stops the component's routines.
  DeactivateComponent(c, true);
  if (!alive) return;
  if (c.invokeCount_ > 0) CancelInvokes(c);
  if (c.awoken_ && !c.destroyed_) {
    c.destroyed_ = true;
    Guarded(c, [&c] { c.OnDestroy(); });
    if (!alive) return;
  }
  // The list is searched only after the callbacks, which may have changed it.
  auto& list = c.owner_->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == &c) {
      std::unique_ptr<Component> owned = std::move(*it);
      list.erase(it);
      return;
    }
}

void World::RunDestroyQueue() {
  if (!delayedDestroys_.empty()) {
    for (auto& d : delayedDestroys_)
      if (d.due <= time_.time + kTimeEpsilon) {
        // Without a delay, Destroy adds to destroyQueue_ and leaves the list being walked alone.
        if (Object* o = d.target.get()) Destroy(*o);
        d.target = nullptr;
      }
    // This removes the entries just handled and those whose target went away earlier.
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.target; });
  }
  // OnDestroy may ask for more destroys; they are carried out in the same pass, until none is
  // left.
  while (!destroyQueue_.empty()) {
    std::swap(destroyQueue_, destroyRunning_);
    for (auto& ref : destroyRunning_) {
      Object* target = ref.get();
      if (!target) continue;
      if (auto* o = dynamic_cast<SceneObject*>(target)) DestroyObjectNow(*o);
      else if (auto* c = dynamic_cast<Component*>(target)) DestroyComponentNow(*c);
    }
    destroyRunning_.clear();
  }
}

void World::DontDestroyOnLoad(SceneObject& object) {
  // The whole tree moves, because scene membership is decided at the root.
  SceneObject& root = object.Root();
  if (root.scene_ == survivors_.get()) return;
  if (IsTemplate(root)) {
    Log::Warning("DontDestroyOnLoad: '" + root.GetName() + "' is a template and stays one");
    return;
  }
  std::unique_ptr<SceneObject> owned = Detach(root);
  if (owned) AttachRoot(std::move(owned), *survivors_);
}

// Visits loaded scenes in order and then the survivors, parents before children, until the visitor
// returns false. Scenes still being built and templates are not visited. An inactive object hides
// its whole subtree unless includeInactive is set.
void World::ForEachObject(const std::function<bool(SceneObject&)>& visit, bool includeInactive) const {
  auto walk = [&](SceneObject& o, auto& self) -> bool {
    if (!includeInactive && !o.activeInHierarchy_) return true;
    if (!visit(o)) return false;
    for (size_t i = 0; i < o.children_.size(); ++i)
      if (!self(*o.children_[i], self)) return false;
    return true;
  };
  auto walkScene = [&](const Scene& scene) {
    for (size_t i = 0; i < scene.roots_.size(); ++i)
      if (!walk(*scene.roots_[i], walk)) return false;
    return true;
  };
  for (auto& scene : scenes_)
    if (scene->loaded_ && !walkScene(*scene)) return;
  walkScene(*survivors_);
}

SceneObject* World::Find(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  if (nameOrPath.find('/') != std::string_view::npos) {
    // For "/A/B/C" the root name becomes "A" and the rest "B/C". Without the leading slash the
    // result is the same.
    std::string_view path = nameOrPath.front() == '/' ? nameOrPath.substr(1) : nameOrPath;
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    SceneObject* found = nullptr;
    ForEachObject(
        [&](SceneObject& o) {
          // Returning true goes on searching, so a second root of the same name is tried when the
          // first lacks the path.
          if (o.parent_ || o.GetName() != rootName) return true;
          SceneObject* hit = rest.empty() ? &o : o.FindChild(rest);
          // The walk checked just the root's activity, so the object at the end of the path is
          // checked here.
          if (hit && hit->activeInHierarchy_) found = hit;
          return found == nullptr;
        },
        false);
    return found;
  }
  SceneObject* found = nullptr;
  ForEachObject(
      [&](SceneObject& o) {
        if (o.GetName() == nameOrPath) found = &o;
        return found == nullptr;
      },
      false);
  return found;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  ForEachObject(
      [&](SceneObject& o) {
        if (o.tag_ == tag) found = &o;
        return found == nullptr;
      },
      false);
  return found;
}

std::vector<SceneObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  ForEachObject(
      [&](SceneObject& o) {
        if (o.tag_ == tag) out.push_back(&o);
        return true;
      },
      false);
  return out;
}

// --- Scenes --------------------------------------------------------------

int World::AddSceneToBuild(std::string name, SceneBuilder builder) {
  // Adding a known name replaces its builder and keeps its index, so indices already handed out
  // stay valid.
  if (int existing = BuildIndexOf(name); existing >= 0) {
    buildList_[static_cast<size_t>(existing)].builder = std::move(builder);
    return existing;
  }
  buildList_.push_back({std::move(name), std::move(builder)});
  return static_cast<int>(buildList_.size()) - 1;
}

int World::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == name) return static_cast<int>(i);
  return -1;
}

// True means that the request was queued, not that the scene is loaded; the work is done at the
// start of a frame.
bool World::LoadScene(std::string_view name, LoadSceneMode mode) {
  return LoadSceneAsync(name, mode) != nullptr;
}

bool World::LoadScene(int buildIndex, LoadSceneMode mode) {
  return LoadSceneAsync(buildIndex, mode) != nullptr;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Error("Scene '" + std::string(name) +
               "' couldn't be loaded because it has not been added to the build settings");
    return nullptr;
  }
  return LoadSceneAsync(index, mode);
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it is not in the build settings");
    return nullptr;
  }
  auto operation = std::make_shared<AsyncOperation>();
  // The operation is shared with the caller, who can hold the load through allowSceneActivation
  // until it is processed.
  sceneRequests_.push_back({true, buildIndex, mode, {}, operation});
  return operation;
}

std::shared_ptr<AsyncOperation> World::UnloadSceneAsync(Scene& scene) {
  if (!scene.loaded_ || scene.unloadQueued_) return nullptr;
  size_t remaining = 0;
  // The scene to unload is itself counted. With two loaded scenes the first request passes, and a
  // request for the other then counts one and is refused.
  for (auto& s : scenes_)
    if (s->loaded_ && !s->unloadQueued_) ++remaining;
  if (remaining <= 1) {
    Log::Error("Unloading the last loaded scene '" + scene.GetName() + "' is not supported");
    return nullptr;
  }
  scene.unloadQueued_ = true;
  auto operation = std::make_shared<AsyncOperation>();
  sceneRequests_.push_back(
      {false, scene.buildIndex_, LoadSceneMode::Additive, Ref<Scene>(&scene), operation});
  return operation;
}

std::shared_ptr<AsyncOperation> World::UnloadSceneAsync(std::string_view name) {
  Scene* scene = GetSceneByName(name);
  if (!scene) {
    Log::Error("Scene '" + std::string(name) + "' couldn't be unloaded because it is not loaded");
    return nullptr;
  }
  return UnloadSceneAsync(*scene);
}

void World::ProcessSceneRequests() {
  if (sceneRequests_.empty()) return;
  std::vector<SceneRequest> requests;
  // Callbacks may queue more requests while these run; those wait for the next frame.
  requests.swap(sceneRequests_);
  size_t i = 0;
  // Requests run strictly in order. If A is done, B is held, C waits and A's completion queues D,
  // the list left over is B, C, D.
  for (; i < requests.size(); ++i) {
    SceneRequest& r = requests[i];
    if (r.load && r.operation && !r.operation->allowSceneActivation) {
      r.operation->progress = 0.9f;  // held: this and later requests wait
      break;
    }
    ProcessSceneRequest(r);
  }
  // Requests made while processing go after the ones still held.
  requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(i));
  for (auto& later : sceneRequests_) requests.push_back(std::move(later));
  sceneRequests_ = std::move(requests);
}

bool World::ProcessSceneRequest(SceneRequest& request) {
  // The operation's fields are filled in before its completed event, so listeners read the final
  // state.
  auto finish = [&](Scene* scene) {
    if (!request.operation) return;
    request.operation->isDone = true;
    request.operation->progress = 1;
    request.operation->scene = Ref<Scene>(scene);
    request.operation->completed.Invoke(*request.operation);
  };
  if (!request.load) {
    Scene* scene = request.target.get();
    if (scene) UnloadNow(*scene);
    finish(nullptr);
    return scene != nullptr;
  }

  const BuildEntry& entry = buildList_[static_cast<size_t>(request.buildIndex)];
  if (request.mode == LoadSceneMode::Single) {
    // No scene is active while the old ones go, so that their unloading
    // raises no active-scene changes of its own.
    activeScene_ = nullptr;
    while (!scenes_.empty()) UnloadNow(*scenes_.back());
  }
  Scene& scene = MakeScene(entry.name, request.buildIndex, false);
  // Saved and restored, so that a build started inside another returns to the outer scene.
  Scene* outerBuilding = building_;
  building_ = &scene;
  bool built = true;
  try {
    if (entry.builder) entry.builder(scene);
  } catch (const std::exception& e) {
    Log::Error("Scene '" + entry.name + "' failed to load: " + e.what());
    built = false;
  }
  building_ = outerBuilding;
  if (!built) {
    // Nothing half-loaded stays: the partial scene is dropped unseen.
    UnloadNow(scene);
    // After a failed single load no scene is left, so an empty one takes the active place.
    if (!activeScene_) activeScene_ = &CreateScene("Untitled");
    finish(nullptr);
    return false;
  }
  // Objects wake once the whole scene exists, so Awake can find its peers.
  scene.loaded_ = true;
  // All roots are marked active before any is notified, so an Awake in the first root sees the
  // later ones as active.
  for (size_t k = 0; k < scene.roots_.size(); ++k)
    if (scene.roots_[k]->ComputeActiveInHierarchy()) MarkActive(*scene.roots_[k]);
  for (size_t k = 0; k < scene.roots_.size(); ++k)
    if (scene.roots_[k]->activeInHierarchy_) NotifyActivated(*scene.roots_[k]);
  // An additive load leaves the active scene alone unless there is none. Listeners of sceneLoaded
  // and of the operation run after this change.
  if (request.mode == LoadSceneMode::Single || !activeScene_) SetActiveScene(scene);
  sceneLoaded.Invoke(scene, request.mode);
  finish(&scene);
  return true;
}

void World::UnloadNow(Scene& scene) {
  Ref<Scene> alive(&scene);
  // A scene dropped half-built was never announced as loaded, so it raises no sceneUnloaded.
  const bool wasLoaded = scene.loaded_;
  while (!scene.roots_.empty()) DestroyObjectNow(*scene.roots_.back());
  scene.loaded_ = false;
  if (activeScene_ == &scene) {
    activeScene_ = nullptr;
    // The first other loaded scene in the list becomes active; without one there is no active
    // scene.
    for (auto& s : scenes_)
      if (s.get() != &scene && s->loaded_) {
        SetActiveScene(*s);
        break;
      }
  }
  // The scene is empty by now but still exists, so listeners can read its name.
  if (wasLoaded) sceneUnloaded.Invoke(scene);
  // Looked up after the callbacks, which may have changed the list.
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  if (it != scenes_.end()) scenes_.erase(it);
}

Scene& World::CreateScene(std::string name) {
  // The scene counts as loaded at once but does not become active.
  Scene& scene = MakeScene(std::move(name), -1, false);
  scene.loaded_ = true;
  return scene;
}

Scene* World::GetActiveScene() const { return activeScene_; }

bool World::SetActiveScene(Scene& scene) {
  // The survivors and template scenes, and any not yet loaded, cannot be active.
  if (!scene.loaded_ || scene.holdsTemplates_ || &scene == survivors_.get()) return false;
  Scene* previous = activeScene_;
  // Choosing the scene that is already active succeeds without raising the event.
  if (previous == &scene) return true;
  activeScene_ = &scene;
  activeSceneChanged.Invoke(previous, &scene);
  return true;
}

size_t World::sceneCount() const { return scenes_.size(); }

Scene& World::GetSceneAt(size_t index) const {
  if (index >= scenes_.size()) throw std::out_of_range("scene index out of range");
  return *scenes_[index];
}

Scene* World::GetSceneByName(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->GetName() == name) return s.get();
  return nullptr;
}

Scene* World::GetSceneByBuildIndex(int buildIndex) const {
  // Scenes created in code have index -1, so a negative index must not match them.
  for (auto& s : scenes_)
    if (s->buildIndex_ == buildIndex && buildIndex >= 0) return s.get();
  return nullptr;
}

// --- Services ------------------------------------------------------------

void World::SetPreferenceStore(std::unique_ptr<PreferenceStore> store) {
  // A null store is ignored, so prefs_ can be used without a check.
  if (store) prefs_ = std::move(store);
}

uint64_t World::Invoke(Component& owner, std::function<void()> action, float delay, float repeatRate) {
  uint64_t id = nextInvokeId_++;
  // A negative delay counts as 0. The due time is in scaled game time, and a repeatRate of 0 or
  // less means a single call.
  invokes_.push_back(
      {id, Ref<Component>(&owner), time_.time + std::max(delay, 0.0f), repeatRate, std::move(action)});
  ++owner.invokeCount_;
  return id;
}

// Marks the entry with id 0 instead of erasing it, since RunInvokes may be walking the list. The
// early return keeps the owner's count from dropping twice.
void World::RetireInvoke(InvokeEntry& entry) {
  if (entry.id == 0) return;
  entry.id = 0;
  if (Component* owner = entry.owner.get()) --owner->invokeCount_;
}

void World::CancelInvoke(uint64_t id) {
  for (auto& e : invokes_)
    if (e.id == id) RetireInvoke(e);
}

void World::CancelInvokes(const Component& owner) {
  for (auto& e : invokes_)
    if (e.id != 0 && e.owner == &owner) RetireInvoke(e);
}

bool World::IsInvoking(const Component& owner) const { return owner.invokeCount_ > 0; }

void World::RunInvokes() {
  if (invokes_.empty()) return;
  // Invokes added by the actions lie beyond this count and wait for the next frame.
  const size_t count = invokes_.size();
  for (size_t i = 0; i < count; ++i) {
    if (invokes_[i].id == 0) continue;
    Component* owner = invokes_[i].owner.get();
    if (!owner) {
      invokes_[i].id = 0;
      continue;
    }
    if (invokes_[i].due > time_.time + kTimeEpsilon) continue;
    const uint64_t id = invokes_[i].id;
    // The action is moved out for the call: it may schedule more invokes,
    // which can move the entries.
    std::function<void()> action = std::move(invokes_[i].action);
    Guarded(*owner, action);
    // The entry is looked up again, because a reference taken before the call could dangle once
    // the list has grown.
    InvokeEntry& entry = invokes_[i];
    if (entry.id != id) continue;  // cancelled during the call
    if (entry.repeat > 0 && entry.owner) {
      // Adding to the old due time avoids drift. An entry runs at most once a frame: one due at
      // 1.0 and repeating every 0.5 runs at time 2.2, becomes due at 1.5 and catches up over the
      // next frames.
      entry.due += entry.repeat;
      entry.action = std::move(action);
    } else {
      RetireInvoke(entry);
    }
  }
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.id == 0; });
}

}  // namespace engine
