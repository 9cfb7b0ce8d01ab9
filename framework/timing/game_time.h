#pragma once
// GameTime: the time keeper asset. It wraps the engine's game clock and time
// scale, animates the scale, and runs actions after a real-time delay on the
// main thread.
//
// Setting TimeScale also scales the physics step (the step recorded at
// start-up × the scale), so physics keeps the same number of steps per
// second of game time. Initialize() is the start-up hook that records the
// step; a world that never ran it records the step at first use.
#include <unordered_map>

#include "engine/core/asset.h"
#include "engine/routine/routine.h"
#include "framework/timing/realtime_timers.h"
#include "framework/timing/timer_interfaces.h"

namespace Quillon::Timing {

class GameTime : public engine::AssetOf<GameTime>, public ITimeKeeper {
 public:
  float scaleChangeDelay = 0.5f;
  engine::RoutineRef timescaleRoutine;
  // Pending real-time timers by action id. Main thread only: each timer's
  // expiry reaches it through the dispatcher (RealtimeTimers).
  std::unordered_map<TimedActionId, RealtimeTimerId> actions;

  GameTime() = default;
  ~GameTime() override;

  // Start-up hook: records the engine's physics step as the unscaled step.
  static void Initialize();
  // The recorded physics step of the current world.
  static float DefaultDeltaTime();

  float Time() const override;
  float TimeScale() const override;
  void SetTimeScale(float scale) override;
  // Moves the scale linearly to `target` over scaleChangeDelay seconds of
  // game time (so the change slows as the scale falls), on the application
  // manager. A new animation replaces a running one.
  void AnimateTimeScale(float target);
  void Invoke(TimedActionId id, std::function<void()> action, float seconds) override;
  // The same under a new id, which it answers.
  TimedActionId Invoke(std::function<void()> action, float seconds);
  void CancelInvoke(TimedActionId id) override;

 private:
  engine::Routine AnimateScale(float start, float target);
  TimedActionId nextId_ = 1u << 31;  // ids made here, apart from callers' own
};

}  // namespace Quillon::Timing
