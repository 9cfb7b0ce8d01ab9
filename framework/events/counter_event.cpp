/*
 * Counts increments towards a threshold and raises the event globally once it is met. Increment
 * does the counting, and IncrementDelayed reaches it through a routine run on the application.
 * Count and threshold are separate fields, so they can be reset singly or together.
 */
#include "framework/events/counter_event.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/app_routines.h"

namespace Quillon::Events {

void CounterEvent::Increment() {
  ++TriggerCount;
  // With eventCount 2, the first increment gives 1 and returns, and the second gives 2 and raises.
  // Without resetOnComplete the third gives 3 and raises too.
  if (TriggerCount < eventCount) return;
  InvokeGlobal();
  if (resetOnComplete) TriggerCount = 0;
}

void CounterEvent::IncrementDelayed(float delay) {
  StartOnApplication(IncrementLater(engine::Ref<CounterEvent>(this), delay));
}

// Static with a Ref parameter, so the coroutine keeps its own reference instead of a bare this and
// can test it after the wait.
engine::Routine CounterEvent::IncrementLater(engine::Ref<CounterEvent> self, float delay) {
  co_await engine::WaitForSeconds{delay};
  if (CounterEvent* counter = self.get()) counter->Increment();
}

void CounterEvent::ResetCounter() {
  TriggerCount = 0;
  if (debug) engine::Log::Info("Reseting counter on " + Name());
}

void CounterEvent::ResetAll() {
  ResetCounter();
  // With both at 0 the next increment raises at once, unless IncrementEventCount builds the
  // threshold up first.
  eventCount = 0;
  if (debug) engine::Log::Info("Reseting event count on " + Name());
}

}  // namespace Quillon::Events

using Quillon::Events::CounterEvent;
REFLECT_TYPE(CounterEvent, Quillon::Events::GlobalEvent) {
  type.Field("TriggerCount", &CounterEvent::TriggerCount);
  type.Field("eventCount", &CounterEvent::eventCount);
  type.Field("resetOnComplete", &CounterEvent::resetOnComplete);
  type.Operation<&CounterEvent::Increment>("Increment");
  type.Operation<&CounterEvent::IncrementDelayed>("IncrementDelayed");
  type.Operation<&CounterEvent::IncrementEventCount>("IncrementEventCount");
  type.Operation<&CounterEvent::ResetCounter>("ResetCounter");
  type.Operation<&CounterEvent::ResetEventCount>("ResetEventCount");
  type.Operation<&CounterEvent::ResetAll>("ResetAll");
}
