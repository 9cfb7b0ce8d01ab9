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

  // Process-wide state and notifications. The events take subscriptions from
  // any thread (lock-free swap of the handler list).
  static bool paused() { return paused_; }
  static int LastScreenOrientation() { return lastScreenOrientation_; }
  static inline engine::AtomicCallbackList<> onPause;
  static inline engine::AtomicCallbackList<> onLostFocus;
  static inline engine::AtomicCallbackList<> onGainedFocus;
  static inline engine::AtomicCallbackList<> onQuit;

  void Pause();
  void Resume();
  // Asks the engine to quit the application.
  void Quit();
  void AddHistory(std::function<void()> action);
  // Runs the most recent action of the history; nothing when it is empty.
  void PopHistory();
  // Frames that `seconds` lasts at the manager's target frame rate, at least 1.
  static int ConvertSecondsToFPS(float seconds);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

 private:
  static inline bool paused_ = false;
  static inline int lastScreenOrientation_ = 3;
};

}  // namespace Quillon
