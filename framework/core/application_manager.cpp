/*
 * Keeps the application-wide state of a world and reacts to the engine's lifecycle calls. Awake
 * loads the stored orientation, which Update then refreshes in memory and in the persistent store.
 * Pause and Resume work as a pair around the shared paused flag, while the time scale to return to
 * is held in the manager itself. Focus and quit calls are passed on to the shared callback lists.
 */
#include "framework/core/application_manager.h"

#include <climits>
#include <cmath>

#include "engine/platform/platform.h"
#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"
#include "framework/persistence/persistent_data.h"

namespace Quillon {

namespace detail {
std::string TypeFullName(const std::type_info& type) { return engine::detail::DemangledName(type); }
}  // namespace detail

void ApplicationManager::Awake() {
  Singleton<ApplicationManager>::Awake();
  engine::World& world = engine::World::Current();
  if (debug)
    engine::Log::Info("Runtime: C++ " + std::to_string(__cplusplus) + ", " +
                      world.platform().operatingSystem);
  world.platform().sleepTimeout = engine::SleepTimeout::NeverSleep;
  State().lastScreenOrientation = PersistentData::GetInt(LAST_SCREEN_ORIENTATION_KEY, 3);
}

void ApplicationManager::Start() {
  if (applyTargetFramerate) engine::Time::SetTargetFrameRate(targetFrameRate);
}

void ApplicationManager::Update() {
  engine::World& world = engine::World::Current();
  const int orientation = static_cast<int>(world.platform().orientation);
  // For these three values the last accepted orientation stays, both in the state and in the
  // store.
  if (orientation == 0 || orientation == 5 || orientation == 6) return;
  State().lastScreenOrientation = orientation;
  // The store skips the disk when the value is unchanged, so this per-frame
  // write costs nothing while the device stays put.
  PersistentData::SetInt(LAST_SCREEN_ORIENTATION_KEY, orientation);
}

// A manager that is not the registered instance leaves the flag alone, so destroying a duplicate
// does not end a pause held by the real one.
void ApplicationManager::OnDestroy() {
  // The time scale saved by a Pause goes with the manager that saved it.
  if (RegisteredInstance() == this) State().paused = false;
}

void ApplicationManager::OnApplicationFocus(bool focused) {
  if (focused) {
    State().onGainedFocus.Invoke();
    if (debug) engine::Log::Info("Application has gained focus");
  } else {
    State().onLostFocus.Invoke();
    if (debug) engine::Log::Info("Application has lost focus");
  }
}

void ApplicationManager::OnApplicationQuit() {
  // The manager stays reachable while quitting: no quitting flag of its own.
  State().onQuit.Invoke();
}

void ApplicationManager::Pause() {
  ApplicationState& state = State();
  // A second Pause must not get past here: it would save the paused scale as resumeTimeScale, and
  // Resume would then leave the game paused.
  if (state.paused) return;
  resumeTimeScale = engine::Time::TimeScale();
  engine::Time::SetTimeScale(pausedTimeScale);
  // Handlers run with the paused time scale already set, but paused() still answers false until
  // they have returned.
  state.onPause.Invoke();
  state.paused = true;
}

void ApplicationManager::Resume() {
  ApplicationState& state = State();
  if (!state.paused) return;
  state.paused = false;
  engine::Time::SetTimeScale(resumeTimeScale);
}

void ApplicationManager::Quit() { engine::World::Current().platform().Quit(); }

void ApplicationManager::AddHistory(std::function<void()> action) { history.push_back(std::move(action)); }

void ApplicationManager::PopHistory() {
  if (history.empty()) return;
  // Taken off the list before it runs, so the action may itself call AddHistory or PopHistory
  // without disturbing the entry being executed.
  std::function<void()> action = std::move(history.back());
  history.pop_back();
  if (action) action();
}

int ApplicationManager::ConvertSecondsToFPS(float seconds) {
  ApplicationManager* manager = Instance();
  const int fps = manager ? manager->targetFrameRate : 30;
  // Drops the fraction and the sign: at 30 frames per second, 0.55 seconds is 16.5 and gives 16,
  // and -2 seconds gives 60.
  const float frames = std::fabs(std::trunc(static_cast<float>(fps) * seconds));
  if (!(frames >= 1)) return 1;  // also NaN
  // INT_MAX rounds up to 2147483648 as a float, so this catches every value that the cast below
  // could not represent.
  if (frames >= static_cast<float>(INT_MAX)) return INT_MAX;
  return static_cast<int>(frames);
}

}  // namespace Quillon

// Registered for authored scenes and reaction lists.
using Quillon::ApplicationManager;

REFLECT_TYPE(ApplicationManager, engine::Component) {
  type.Field("pausedTimeScale", &ApplicationManager::pausedTimeScale);
  type.Field("applyTargetFramerate", &ApplicationManager::applyTargetFramerate);
  type.Field("targetFrameRate", &ApplicationManager::targetFrameRate);
  type.Field("debug", &ApplicationManager::debug);
  type.Operation("Pause", &ApplicationManager::Pause);
  type.Operation("Resume", &ApplicationManager::Resume);
  type.Operation("Quit", &ApplicationManager::Quit);
  type.Operation("PopHistory", &ApplicationManager::PopHistory);
}
