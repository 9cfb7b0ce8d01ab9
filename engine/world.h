#pragma once
// The World: everything the engine runs for one application — its scenes and
// objects, the main loop and time, routines, delayed invocations, input, the
// device facade and the preference store. One world is current at a time;
// the engine's static facades (Time::, SceneObject::Create, ...) act on it.
//
// Frame order (World::RunFrame):
//   1. scene loads and unloads requested earlier take effect
//   2. finished HTTP transfers handed over (the HttpService, if the world has
//      one: callbacks run, awaiting routines resume after the updates),
//      frame-start hooks (dispatcher), pending Starts
//   3. fixed steps: for each whole fixed delta in the accumulator:
//        pending Starts, FixedUpdate, physics-step hooks, WaitForFixedUpdate
//   4. pending Starts, Update
//   5. delayed invocations that are due
//   6. routines waiting for the next frame, seconds, conditions, routines
//   7. LateUpdate
//   8. render hooks
//   9. routines waiting for the end of the frame
//  10. deferred destroys of the frame
//  11. input: pressed/released-this-frame flags cleared
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/core/log.h"
#include "engine/core/service_table.h"
#include "engine/core/types.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/routine/routine_scheduler.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/preference_store.h"
#include "engine/time/clock.h"
#include "engine/time/time.h"

namespace engine {

using SceneBuilder = std::function<void(Scene&)>;

// Progress of an asynchronous scene load or unload. Done at the start of a
// later frame; a load waits while allowSceneActivation is false.
struct AsyncOperation {
  bool isDone = false;
  float progress = 0;
  bool allowSceneActivation = true;
  Ref<Scene> scene;
  CallbackList<AsyncOperation&> completed;
};

class World {
 public:
  World();
  explicit World(std::unique_ptr<Clock> clock);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* TryCurrent();
  // Unique for the process: per-application state kept in statics (such as
  // "the application is quitting") is keyed by it, so a new world starts clean.
  uint64_t id() const { return id_; }
  bool quitNotified() const { return quitNotified_; }

  // --- Main loop -----------------------------------------------------------
  // Runs one frame with the real time elapsed on the clock since the last.
  void Tick();
  // Runs one frame with the given unscaled delta (capped by the maximum).
  void RunFrame(float unscaledDelta);
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  Clock& clock() { return *clock_; }

  // Application notifications. While paused, Tick runs no frames and the
  // time spent paused is not counted as frame time. Pause, focus loss and
  // quit sync the preference store once the components have been told.
  bool applicationPaused() const { return applicationPaused_; }
  void SetApplicationPaused(bool paused);
  bool applicationFocused() const { return applicationFocused_; }
  void SetApplicationFocus(bool focused);
  // Sends OnApplicationQuit to every component (once).
  void NotifyQuit();

  CallbackList<> onFrameStart;   // before anything else each frame
  CallbackList<> onPhysicsStep;  // after each fixed step's FixedUpdate
  CallbackList<> onRender;       // after LateUpdate

  // --- Objects -------------------------------------------------------------
  SceneObject& CreateObject(std::string name = "New Object");
  SceneObject& CreateObject(std::string name, Scene& scene);
  // Templates live outside every scene and are never active in the hierarchy.
  SceneObject& CreateTemplate(std::string name);
  bool IsTemplate(const SceneObject& object) const;

  // Copies `original` with its hierarchy and every component; references
  // inside the original are pointed at the copy. The copy goes under `parent`
  // or to the root of the active scene, named original + "(Clone)".
  SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr,
                           bool worldPositionStays = false);
  SceneObject& Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                           SceneObject* parent = nullptr);
  template <class T>
  requires std::is_base_of_v<Component, T> T& Instantiate(const T& original, SceneObject* parent = nullptr) {
    return static_cast<T&>(InstantiateComponent(original, parent));
  }

  // Destroys at the end of the frame (or after `delay` seconds of game time).
  void Destroy(Object& object, float delay = 0);
  // Destroys now. Never on the component whose callback is running.
  void DestroyImmediate(Object& object);
  // Moves the object's root to the scene that survives scene loads.
  void DontDestroyOnLoad(SceneObject& object);

  // Active object by name, or by path "root/child/grandchild".
  SceneObject* Find(std::string_view nameOrPath) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    ForEachObject(
        [&](SceneObject& o) {
          if (!found) found = o.GetComponent<T>();
          return found == nullptr;
        },
        includeInactive);
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachObject(
        [&](SceneObject& o) {
          o.GetComponents(out);
          return true;
        },
        includeInactive);
    return out;
  }
  // Visits objects of every loaded scene, parents first; `visit` answers
  // false to stop.
  void ForEachObject(const std::function<bool(SceneObject&)>& visit, bool includeInactive) const;

  // --- Scenes --------------------------------------------------------------
  int AddSceneToBuild(std::string name, SceneBuilder builder);
  int sceneCountInBuildSettings() const { return static_cast<int>(buildList_.size()); }
  int BuildIndexOf(std::string_view name) const;
  // Loads take effect at the start of the next frame. Unknown names log an
  // error and answer false.
  bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                 LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene& scene);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
  // An empty scene made at run time, loaded at once.
  Scene& CreateScene(std::string name);
  Scene* GetActiveScene() const;
  bool SetActiveScene(Scene& scene);
  size_t sceneCount() const;  // loaded scenes, not counting the survivors' scene
  Scene& GetSceneAt(size_t index) const;
  Scene* GetSceneByName(std::string_view name) const;
  Scene* GetSceneByBuildIndex(int buildIndex) const;
  Scene& survivorsScene() { return *survivors_; }

  CallbackList<Scene&, LoadSceneMode> sceneLoaded;
  CallbackList<Scene&> sceneUnloaded;
  CallbackList<Scene*, Scene*> activeSceneChanged;

  // Runs `call` as a callback of component `c`: an exception it throws is
  // caught and logged ("Exception in <type> on '<object>': <what>") and the
  // caller goes on; DestroyImmediate of `c` inside it is deferred.
  template <class F>
  void Guarded(Component& c, F&& call) {
    Component* outer = inCallback_;
    inCallback_ = &c;
    try {
      call();
    } catch (const std::exception& e) {
      Log::Error(std::string("Exception in ") + std::string(c.TypeName()) + " on '" +
                 (c.owner_ ? c.owner_->GetName() : std::string()) + "': " + e.what());
    } catch (...) {
      Log::Error(std::string("Unknown exception in ") + std::string(c.TypeName()));
    }
    inCallback_ = outer;
  }

  // --- Services ------------------------------------------------------------
  // The world's service of type T (see engine/core/service_table.h), made on
  // first use; destroyed, newest first, after the scenes when the world goes.
  template <class T>
  T& Service() {
    return services_.Get<T>();
  }
  template <class T>
  T* FindService() const {
    return services_.Find<T>();
  }
  RoutineScheduler& routines() { return routines_; }
  Input& input() { return input_; }
  Platform& platform() { return platform_; }
  PreferenceStore& prefs() { return *prefs_; }
  void SetPreferenceStore(std::unique_ptr<PreferenceStore> store);

  // Delayed invocations owned by a component (cancelled when it dies).
  uint64_t Invoke(Component& owner, std::function<void()> action, float delay, float repeatRate = -1);
  void CancelInvoke(uint64_t id);
  void CancelInvokes(const Component& owner);
  bool IsInvoking(const Component& owner) const;

 private:
  friend class SceneObject;
  friend class Component;

  struct BuildEntry {
    std::string name;
    SceneBuilder builder;
  };
  struct SceneRequest {
    bool load;
    int buildIndex;
    LoadSceneMode mode;
    Ref<Scene> target;  // for unloads
    std::shared_ptr<AsyncOperation> operation;
  };
  struct InvokeEntry {
    uint64_t id;
    Ref<Component> owner;
    double due;
    float repeat;
    std::function<void()> action;
  };

  void Construct();
  Scene& MakeScene(std::string name, int buildIndex, bool holdsTemplates);
  Scene* Adopting() const;
  void AttachRoot(std::unique_ptr<SceneObject> object, Scene& scene);
  std::unique_ptr<SceneObject> Detach(SceneObject& object);
  void ProcessSceneRequests();
  bool ProcessSceneRequest(SceneRequest& request);
  void UnloadNow(Scene& scene);
  void Teardown();

  // Lifecycle plumbing.
  void Activate(SceneObject& object);
  void MarkActive(SceneObject& object);
  void NotifyActivated(SceneObject& object);
  void AwakeAndEnable(Component& c);
  void Deactivate(SceneObject& object);
  void MarkInactive(SceneObject& object);
  void NotifyDeactivated(SceneObject& object);
  void AttachChild(std::unique_ptr<SceneObject> object, SceneObject& parent);
  void RefreshActive(SceneObject& object);
  void ActivateComponent(Component& c);
  void DeactivateComponent(Component& c, bool objectDeactivating);
  void ComponentAdded(Component& c);
  void QueueStart(Component& c);
  void RunPendingStarts();
  void RegisterHooks(Component& c);
  void UnregisterHooks(Component& c);
  void CompactHooks();
  template <void (Component::*Hook)()>
  void RunHook(int list);
  void DestroyObjectNow(SceneObject& object);
  void DestroyComponentNow(Component& c);
  void RunDestroyQueue();
  void RunInvokes();
  void RetireInvoke(InvokeEntry& entry);
  std::unique_ptr<SceneObject> CloneTree(const SceneObject& original);
  Component& InstantiateComponent(const Component& original, SceneObject* parent);
  void BroadcastAll(const std::function<void(Component&)>& call);

  std::unique_ptr<Clock> clock_;
  double lastClock_ = 0;
  double startClock_ = 0;
  TimeState time_;
  double fixedAccumulator_ = 0;
  RoutineScheduler routines_{time_};
  Input input_;
  Platform platform_;
  std::unique_ptr<PreferenceStore> prefs_;
  bool applicationPaused_ = false;
  bool applicationFocused_ = true;
  bool quitNotified_ = false;

  std::vector<std::unique_ptr<Scene>> scenes_;  // loaded scenes, load order
  std::unique_ptr<Scene> survivors_;
  std::unique_ptr<Scene> templates_;
  Scene* activeScene_ = nullptr;
  Scene* building_ = nullptr;  // scene whose builder is running
  std::vector<BuildEntry> buildList_;
  std::vector<SceneRequest> sceneRequests_;

  std::vector<Component*> hooks_[3];
  bool hooksDirty_ = false;
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Ref<Component>> startsRunning_;  // swapped with pendingStarts_
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Object>> destroyRunning_;  // swapped with destroyQueue_
  struct DelayedDestroy {
    Ref<Object> target;
    double due;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  Component* inCallback_ = nullptr;  // component whose callback is running
  std::vector<InvokeEntry> invokes_;
  uint64_t nextInvokeId_ = 1;
  uint64_t id_ = 0;
  ServiceTable services_{*this};
};

}  // namespace engine
