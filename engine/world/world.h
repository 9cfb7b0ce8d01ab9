#pragma once
// The World: everything the engine runs for one application. It owns the
// clock and time, the frame loop, the application notifications and the
// parts that do the work:
//   lifecycle()    component callbacks in their order, per-frame hook lists
//   objects()      creation, destruction and template copies; finding objects
//   scenes()       the build list, scene loading, the active scene
//   invocations()  delayed invocations of components
//   routines()     the stepwise routines
//   input(), platform(), prefs()
// and a table of services (registries, managers, caches of the subsystems
// above the engine; see engine/core/service_table.h). One world is current
// at a time; the engine's static facades (Time::, SceneObject::Create, ...)
// act on it.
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
#include <cstdint>
#include <memory>

#include "engine/core/callback_list.h"
#include "engine/core/service_table.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/routine/routine_scheduler.h"
#include "engine/storage/preference_store.h"
#include "engine/time/clock.h"
#include "engine/time/time.h"
#include "engine/world/invocations.h"
#include "engine/world/lifecycle.h"
#include "engine/world/object_manager.h"
#include "engine/world/scene_manager.h"

namespace engine {

class World;
namespace detail {
// The current world (see World::Current), read inline by the facades.
extern World* currentWorld;
}  // namespace detail

class World {
 public:
  World();
  explicit World(std::unique_ptr<Clock> clock);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* TryCurrent() { return detail::currentWorld; }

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
  bool quitNotified() const { return quitNotified_; }
  // True while the world is being destroyed: its objects go together, so
  // subsystems tell nobody that one left another (no contact exits).
  bool tearingDown() const { return tearingDown_; }

  CallbackList<> onFrameStart;   // step 2, before the pending Starts
  CallbackList<> onPhysicsStep;  // after each fixed step's FixedUpdate
  CallbackList<> onRender;       // after LateUpdate

  // --- Parts -----------------------------------------------------------------
  Lifecycle& lifecycle() { return lifecycle_; }
  ObjectManager& objects() { return objects_; }
  const ObjectManager& objects() const { return objects_; }
  SceneManager& scenes() { return scenes_; }
  const SceneManager& scenes() const { return scenes_; }
  Invocations& invocations() { return invocations_; }
  RoutineScheduler& routines() { return routines_; }
  Input& input() { return input_; }
  Platform& platform() { return platform_; }
  PreferenceStore& prefs() { return *prefs_; }
  void SetPreferenceStore(std::unique_ptr<PreferenceStore> store);

  // Runs `call` as a callback of component `c` (see Lifecycle::Guarded).
  template <class F>
  void Guarded(Component& c, F&& call) {
    lifecycle_.Guarded(c, std::forward<F>(call));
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

 private:
  std::unique_ptr<Clock> clock_;
  double lastClock_ = 0;
  double startClock_ = 0;
  TimeState time_;
  double fixedAccumulator_ = 0;
  bool applicationPaused_ = false;
  bool applicationFocused_ = true;
  bool quitNotified_ = false;
  bool tearingDown_ = false;

  Platform platform_;
  std::unique_ptr<PreferenceStore> prefs_;
  Input input_{&time_};
  RoutineScheduler routines_{time_};
  Lifecycle lifecycle_{*this};
  Invocations invocations_{*this};
  ObjectManager objects_{*this};
  SceneManager scenes_{*this};
  ServiceTable services_{*this};
};

}  // namespace engine
