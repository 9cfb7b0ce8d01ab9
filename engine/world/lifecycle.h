#pragma once
// Lifecycle dispatch of one world: activation and deactivation of objects
// and components (Awake, OnEnable, Start, OnDisable, OnDestroy, in the
// documented order), the per-frame hook lists, and the guarded call that
// every component callback goes through.
//
// Hook lists hold raw pointers that are nulled (never erased) while a frame
// runs and compacted at its end, so a component removed during an update is
// never called again and never dangles.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace engine {

class World;

// The per-frame hook lists; a component is in a list when its class
// overrides that hook (see ComponentOf).
enum class HookList : uint8_t { FixedUpdate, Update, LateUpdate };
inline constexpr int kHookListCount = 3;

class Lifecycle {
 public:
  explicit Lifecycle(World& world) : world_(world) {}
  Lifecycle(const Lifecycle&) = delete;
  Lifecycle& operator=(const Lifecycle&) = delete;

  // Runs `call` as a callback of component `c`: an exception it throws is
  // caught and logged ("Exception in <type> on '<object>': <what>") and the
  // caller goes on. While it runs, `c` is the running callback's component
  // (see inCallback).
  template <class F>
  void Guarded(Component& c, F&& call) {
    Component* outer = inCallback_;
    inCallback_ = &c;
    try {
      call();
    } catch (...) {
      // Out of line, so that the call itself stays a short frame.
      LogCallbackException(c);
    }
    inCallback_ = outer;
  }
  // The component whose callback is running, if any.
  Component* inCallback() const { return inCallback_; }

  // Brings the object's active-in-hierarchy state up to date with its own
  // flag and its parent's, notifying the components that change.
  void RefreshActive(SceneObject& object);
  // Gives `object` an activation plan (see ActivationPlan), for an object
  // that is shown and hidden over and over: from then on its activation and
  // deactivation walk the plan, with the same calls in the same order.
  // Answers the plan, which lives as long as the object.
  const ActivationPlan& KeepActivationPlan(SceneObject& object);
  // Scene loads mark a whole scene first, then notify, so Awake finds peers.
  void MarkActive(SceneObject& object);
  void NotifyActivated(SceneObject& object);
  void Deactivate(SceneObject& object);

  void ComponentAdded(Component& c);
  // Both answer whether a callback ran (which may have changed the scene).
  bool ActivateComponent(Component& c);
  // Disables; with objectDeactivating its routines stop too.
  bool DeactivateComponent(Component& c, bool objectDeactivating);
  // OnDestroy, once, if Awake ran.
  void NotifyDestroyed(Component& c);

  void RunPendingStarts();
  void RunHooks(HookList list);
  void CompactHooks();

  // Calls `call` for every enabled component of active objects.
  void BroadcastAll(const std::function<void(Component&)>& call);

  void Clear();

 private:
  // Logs the exception being handled as thrown by a callback of `c`.
  [[gnu::cold, gnu::noinline]] static void LogCallbackException(Component& c);
  void MarkInactive(SceneObject& object);
  void NotifyDeactivated(SceneObject& object);
  // The same walks over a plan that is current for `root`.
  [[gnu::noinline]] static void Record(ActivationPlan& plan, SceneObject& root);
  // RefreshActive for an object without a current plan: one recorded now,
  // or the tree walks.
  [[gnu::noinline]] void RefreshWithoutCurrentPlan(SceneObject& object, bool active);
  void RefreshByTree(SceneObject& object, bool active);
  void WalkPlan(SceneObject& object, ActivationPlan& plan, bool active);
  void ActivateByPlan(SceneObject& root, ActivationPlan& plan);
  // The component's flags enabled_ to hooks_ as one word, and the place of
  // `bits` of the flag at `offset` (its offsetof in Component) in that word.
  static uint64_t FlagWord(const Component& c);
  static constexpr uint64_t FlagBits(size_t offset, uint8_t bits = 1);
  void DeactivateByPlan(SceneObject& root, ActivationPlan& plan);
  bool AwakeAndEnable(Component& c);
  bool EnableStarted(Component& c);
  bool EnableReady(Component& c);
  static bool DisableQuietly(Component& c);
  bool DisableNotifying(Component& c, bool objectDeactivating);
  bool DisableEnabled(Component& c);
  [[gnu::noinline]] bool DisableStoppingRoutines(Component& c);
  void QueueStart(Component& c);
  void RegisterHooks(Component& c);
  void RegisterHook(Component& c, int list);
  void UnregisterHook(Component& c, int list);
  template <void (Component::*Hook)()>
  void RunHookList(std::vector<Component*>& hooks);
  void UnregisterHooks(Component& c);

  World& world_;
  std::vector<Component*> hooks_[kHookListCount];
  bool hooksDirty_ = false;
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Ref<Component>> startsRunning_;  // swapped with pendingStarts_
  Component* inCallback_ = nullptr;
};

}  // namespace engine
