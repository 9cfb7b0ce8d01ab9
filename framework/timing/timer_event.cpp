/*
 * Waits out a delay in a component routine, then runs the reactions. Two counts exist side by
 * side: Wait sums frame times while `running` is set and decides when the reactions run, while
 * TimeValue is worked out from startTime and the game clock.
 */
#include "framework/timing/timer_event.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/time/time.h"

namespace Quillon::Timing {

void TimerEvent::OnEnable() {
  if (startOnEnable) InvokeAfter(delay);
}

void TimerEvent::InvokeAfter(float seconds) {
  // Kept as the new delay, so a later StartTimer repeats it and TimeValue measures against it.
  delay = seconds;
  StopAllRoutines();
  StartRoutine(Wait());
}

engine::Routine TimerEvent::Wait() {
  running = true;
  startTime = static_cast<float>(engine::Time::GameTime());
  float remaining = delay;
  while (remaining > 0) {
    if (running) remaining -= engine::Time::DeltaTime();
    co_await engine::NextFrame{};
  }
  // Cleared before the reactions, so a wait started by one of them keeps its own flag.
  running = false;
  onComplete.Invoke();
}

void TimerEvent::StopTimer() {
  StopAllRoutines();
  running = false;
}

float TimerEvent::TimeValue() const {
  const float elapsed = static_cast<float>(engine::Time::GameTime()) - startTime;
  // The inner max keeps the upper bound from falling below 0 for a negative delay, which
  // std::clamp does not allow.
  return std::clamp(delay - elapsed, 0.0f, std::max(delay, 0.0f));
}

}  // namespace Quillon::Timing

using Quillon::Timing::TimerEvent;
REFLECT_TYPE(TimerEvent, engine::Component) {
  type.Field("delay", &TimerEvent::delay);
  type.Field("startOnEnable", &TimerEvent::startOnEnable);
  type.Field("onComplete", &TimerEvent::onComplete);
  type.ReadOnly("running", [](const TimerEvent& t) { return t.running; });
  type.Operation<&TimerEvent::InvokeAfter>("InvokeAfter");
  type.Operation<&TimerEvent::StartTimer>("StartTimer");
  type.Operation<&TimerEvent::PauseTimer>("PauseTimer");
  type.Operation<&TimerEvent::StopTimer>("StopTimer");
}
