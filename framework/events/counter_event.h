#pragma once
// CounterEvent: an event that raises itself on increments: once
// `TriggerCount` reaches `eventCount`, every increment raises it (without
// argument); with `resetOnComplete` the count starts again after each raise.
#include "engine/routine/routine.h"
#include "framework/events/global_event.h"

namespace Quillon::Events {

class CounterEvent : public engine::AssetOf<CounterEvent, GlobalEvent> {
 public:
  int32_t TriggerCount = 0;
  int32_t eventCount = 2;
  bool resetOnComplete = false;

  using engine::AssetOf<CounterEvent, GlobalEvent>::AssetOf;

  void Increment();
  // Increments after `delay` seconds of game time (on the application manager).
  void IncrementDelayed(float delay);
  void IncrementEventCount() { ++eventCount; }
  void ResetEventCount() { eventCount = 0; }
  void ResetCounter();
  void ResetAll();

 private:
  static engine::Routine IncrementLater(engine::Ref<CounterEvent> self, float delay);
};

}  // namespace Quillon::Events
