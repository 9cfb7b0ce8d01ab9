#pragma once
// Timer and Stopwatch: count-down and count-up timer assets. Their routines
// run on the application manager, so they go on across scene loads; the
// values last as long as the asset (not across restarts).
#include "engine/core/asset.h"
#include "engine/core/callback_list.h"
#include "engine/routine/routine.h"
#include "framework/timing/timer_interfaces.h"

namespace Quillon::Timing {

// Counts game time down from `time` to 0, then raises onEnd once.
class Timer : public engine::AssetOf<Timer>, public ITimer {
 public:
  float timeValue = 0;  // seconds left
  float time = 10;      // the full duration
  engine::CallbackList<> onEnd;
  engine::RoutineRef timer;

  Timer() = default;
  ~Timer() override;

  float TimeValue() const override { return timeValue; }
  // Counts down from the current value (a value of 0 ends at once).
  void StartTimer() override;
  void PauseTimer() override;
  // Back to the full duration, stopped.
  void StopTimer() override;
  void ResetTimer() { timeValue = time; }
  // Takes `amount` seconds off, down to 0 (a running count then ends at its next step).
  void PunchTimer(float amount);

 private:
  engine::Routine CountDown();
};

// Counts game time up from 0 while timing.
class Stopwatch : public engine::AssetOf<Stopwatch>, public ITimer {
 public:
  float timeValue = 0;  // seconds elapsed
  bool timing = false;
  engine::RoutineRef timer;

  Stopwatch() = default;
  ~Stopwatch() override;

  float TimeValue() const override { return timeValue; }
  void StartTimer() override;
  void PauseTimer() override;
  // Paused, back to 0.
  void StopTimer() override;
  void ResetTimer() { timeValue = 0; }
  void PunchTimer(float amount) { timeValue += amount; }

 private:
  engine::Routine CountUp();
};

}  // namespace Quillon::Timing
