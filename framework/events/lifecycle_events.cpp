#include "framework/events/lifecycle_events.h"

#include "engine/reflect/type_builder.h"

namespace Quillon::Events {

void LifecycleEvents::InvokeEvents(LifecycleEventType eventType) {
  // By position: a reaction may change the array (the entry's list keeps
  // itself alive while it runs).
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].eventType == eventType) events[i].lifecycleEvent.Invoke();
}

}  // namespace Quillon::Events

using Quillon::Events::LifecycleEvent;
using Quillon::Events::LifecycleEvents;
REFLECT_RECORD(LifecycleEvent) {
  type.Field("eventType", &LifecycleEvent::eventType);
  type.Field("lifecycleEvent", &LifecycleEvent::lifecycleEvent);
}
REFLECT_TYPE(LifecycleEvents, engine::Component) {
  type.Field("events", &LifecycleEvents::events);
  type.Operation("InvokeEvents", [](LifecycleEvents& l, int32_t type) {
    l.InvokeEvents(static_cast<Quillon::Events::LifecycleEventType>(type));
  });
}
