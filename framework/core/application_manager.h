#pragma once
// The one application-wide singleton: pauses and resumes game time, keeps
// the screen awake, applies the target frame rate, remembers the last
// upright screen orientation, publishes focus and quit notifications, keeps
// the "back" history, and hosts the routines of framework assets (which
// cannot run routines themselves), so that those survive scene loads.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/callback_list.h"
#include "framework/core/singleton.h"

namespace Quillon {

class ApplicationManager : public engine::ComponentOf<ApplicationManager, Singleton<ApplicationManager>> {
 public:
  static constexpr const char* LAST_SCREEN_ORIENTATION_KEY = "LastScreenOrientation";

  float pausedTimeScale = 0;
  bool applyTargetFramerate = true;
  int targetFrameRate = 30;
  bool debug = false;
  float resumeTimeScale = 0;
  std::vector<std::function<void()>> history;

  // Application-wide state and notifications (of the current world). The
  // events take subscriptions from any thread that holds them (lock-free swap
  // of the handler list).
  static bool paused() { return State().paused; }
  static int LastScreenOrientation() { return State().lastScreenOrientation; }
  static engine::AtomicCallbackList<>& onPause() { return State().onPause; }
  static engine::AtomicCallbackList<>& onLostFocus() { return State().onLostFocus; }
  static engine::AtomicCallbackList<>& onGainedFocus() { return State().onGainedFocus; }
  static engine::AtomicCallbackList<>& onQuit() { return State().onQuit; }

  void Pause();
  void Resume();
  // Asks the engine to quit the application.
  void Quit();
  void AddHistory(std::function<void()> action);
  // Runs the most recent action of the history; nothing when it is empty.
  void PopHistory();
  // Frames that `seconds` lasts at the manager's target frame rate, at least 1
  // (computed in single precision, as the frame rate is a float there).
  static int ConvertSecondsToFPS(float seconds);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

 private:
  // The application manager's part of a world (a world service).
  struct ApplicationState {
    bool paused = false;
    int lastScreenOrientation = 3;
    engine::AtomicCallbackList<> onPause;
    engine::AtomicCallbackList<> onLostFocus;
    engine::AtomicCallbackList<> onGainedFocus;
    engine::AtomicCallbackList<> onQuit;
  };
  static ApplicationState& State() { return engine::World::Current().Service<ApplicationState>(); }
};

}  // namespace Quillon
