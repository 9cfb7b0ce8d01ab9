/*
 * Runs the two timers' loops as application routines, with the current one's handle kept in
 * `timer`. Starting first stops the routine held there, so an old loop does not go on changing the
 * value beside the new one. Pausing drops the routine but leaves the value, which is why a later
 * start resumes from it.
 */
#include "framework/timing/timer.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"
#include "framework/core/app_routines.h"

namespace Quillon::Timing {

// The routines hold `this`: they are stopped when the asset goes.
Timer::~Timer() { StopOnApplication(timer); }

void Timer::StartTimer() {
  StopOnApplication(timer);
  timer = StartOnApplication(CountDown());
}

// Waits before subtracting: with 0.03 left and frames of 0.02, the value goes 0.01, then -0.01,
// and the loop ends.
engine::Routine Timer::CountDown() {
  while (timeValue > 0) {
    co_await engine::NextFrame{};
    timeValue -= engine::Time::DeltaTime();
  }
  // Removes the overshoot of the last frame before listeners read the value.
  timeValue = 0;
  // Cleared before the listeners run, so one that calls StartTimer does not stop the routine it is
  // being called from.
  timer = {};
  onEnd.Invoke();
}

void Timer::PauseTimer() { StopOnApplication(timer); }

void Timer::StopTimer() {
  timeValue = time;
  StopOnApplication(timer);
}

// A negative amount adds time, and `time` is no upper limit.
void Timer::PunchTimer(float amount) { timeValue = std::max(0.0f, timeValue - amount); }

Stopwatch::~Stopwatch() { StopOnApplication(timer); }

void Stopwatch::StartTimer() {
  StopOnApplication(timer);
  timing = true;
  timer = StartOnApplication(CountUp());
}

engine::Routine Stopwatch::CountUp() {
  while (timing) {
    timeValue += engine::Time::DeltaTime();
    co_await engine::NextFrame{};
  }
}

void Stopwatch::PauseTimer() {
  timing = false;
  StopOnApplication(timer);
}

void Stopwatch::StopTimer() {
  PauseTimer();
  timeValue = 0;
}

}  // namespace Quillon::Timing

using Quillon::Timing::Stopwatch;
using Quillon::Timing::Timer;

REFLECT_TYPE(Timer, engine::Asset) {
  type.Field("TimeValue", &Timer::timeValue);
  type.Field("time", &Timer::time);
  type.Operation<&Timer::StartTimer>("StartTimer");
  type.Operation<&Timer::PauseTimer>("PauseTimer");
  type.Operation<&Timer::StopTimer>("StopTimer");
  type.Operation<&Timer::ResetTimer>("ResetTimer");
  type.Operation<&Timer::PunchTimer>("PunchTimer");
}

REFLECT_TYPE(Stopwatch, engine::Asset) {
  type.Field("TimeValue", &Stopwatch::timeValue);
  type.ReadOnly("timing", [](const Stopwatch& s) { return s.timing; });
  type.Operation<&Stopwatch::StartTimer>("StartTimer");
  type.Operation<&Stopwatch::PauseTimer>("PauseTimer");
  type.Operation<&Stopwatch::StopTimer>("StopTimer");
  type.Operation<&Stopwatch::ResetTimer>("ResetTimer");
  type.Operation<&Stopwatch::PunchTimer>("PunchTimer");
}
