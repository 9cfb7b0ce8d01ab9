/*
 * Dispatches events to authored handlers, which are reached through the global registry or through
 * a local lookup by key. Awake initializes the handlers against the owning object, and OnDestroy
 * undoes a registration of each. A local raise finds its list through HandlersOf and calls the
 * handlers directly; each handler applies its own enabled flag. EventPropagator replaces the local
 * raise with a filtered call on an agent further up.
 */
#include "framework/events/event_agent.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/events/global_event.h"

namespace Quillon::Events {

// A copy holds copies of the handlers (unregistered) and builds its own
// local registry.
EventAgent::EventAgent(const EventAgent& other)
    : engine::ComponentOf<EventAgent, CacheBehaviour>(other),
      invokeEventsWhenDisabled(other.invokeEventsWhenDisabled),
      handlers(other.handlers) {}

void EventAgent::Awake() {
  for (EventHandlerAdvanced& handler : handlers) {
    handler.Initialize(gameObject());
    // Must follow Initialize, which sets debug from the event; here the agent's own setting wins.
    handler.debug = debug;
  }
}

void EventAgent::OnEnable() {
  // With the option on, the handlers keep their own enabled flags; with it off, enabling the
  // component overwrites all of them.
  if (!invokeEventsWhenDisabled)
    for (EventHandlerAdvanced& handler : handlers) handler.enabled = true;
}

void EventAgent::OnDisable() {
  if (!invokeEventsWhenDisabled)
    for (EventHandlerAdvanced& handler : handlers) handler.enabled = false;
}

void EventAgent::OnDestroy() {
  for (EventHandlerAdvanced& handler : handlers) handler.Destroy();
}

bool EventAgent::OnFieldsWritten(std::string& field, std::string& message) {
  for (size_t i = 0; i < handlers.size(); ++i)
    if (!handlers[i].eventKey) {
      // Names the first keyless handler by its path, for example handlers[2].eventKey for the
      // third one.
      field = "handlers[" + std::to_string(i) + "].eventKey";
      message = "a handler needs an event key";
      return false;
    }
  return true;
}

const std::unordered_map<const Key*, std::vector<EventHandlerAdvanced*>>& EventAgent::Events() {
  if (!eventsBuilt_) {
    eventsBuilt_ = true;
    // Stores pointers to the array's elements, so the array must not be reallocated once this has
    // run. Handlers with the same key share one list.
    for (EventHandlerAdvanced& handler : handlers) events_[handler.eventKey.get()].push_back(&handler);
  }
  return events_;
}

const std::vector<EventHandlerAdvanced*>* EventAgent::HandlersOf(const Key* key) {
  const auto& events = Events();
  auto it = events.find(key);
  if (it != events.end()) return &it->second;
  if (debug)
    engine::Log::Error("Event with key " + (key ? key->GetName() : std::string("None")) + " invoked on " +
                       gameObject().GetName() + " but the event does not exist");
  return nullptr;
}

void EventAgent::InvokeEvent(const Key* key) {
  if (const auto* list = HandlersOf(key))
    for (EventHandlerAdvanced* handler : *list) handler->InvokeEvent();
}

void EventAgent::InvokeEvent(const Key* key, const engine::Value& value) {
  // A handler throws when the value does not fit its parameter type, and the exception ends this
  // loop before later handlers run.
  if (const auto* list = HandlersOf(key))
    for (EventHandlerAdvanced* handler : *list) handler->InvokeEvent(value);
}

void EventAgent::InvokeGlobalEvent(GlobalEvent* event) {
  if (event) event->InvokeGlobal();
}

void EventPropagator::Awake() {
  // Starts one level up, because the propagator is an EventAgent itself and must not pick itself
  // as parent.
  for (engine::SceneObject* up = gameObject().parent(); up; up = up->parent())
    if (EventAgent* agent = up->GetComponent<EventAgent>()) {
      parentHandler = agent;
      return;
    }
  engine::Log::Error(gameObject().GetName() + " could not find a parent handler to propagate events to");
}

bool EventPropagator::Passes(const Key* key) const {
  // An empty filter lets nothing through, since any_of is false for an empty range.
  return std::any_of(filter.begin(), filter.end(), [&](const engine::Ref<Key>& k) { return k.get() == key; });
}

void EventPropagator::InvokeEvent(const Key* key) {
  // InvokeEvent is virtual, so if the parent is a propagator too, it applies its own filter and
  // passes the raise further up.
  if (Passes(key))
    if (EventAgent* parent = parentHandler.get()) parent->InvokeEvent(key);
}

void EventPropagator::InvokeEvent(const Key* key, const engine::Value& value) {
  if (Passes(key))
    if (EventAgent* parent = parentHandler.get()) parent->InvokeEvent(key, value);
}

}  // namespace Quillon::Events

using Quillon::Events::EventAgent;
using Quillon::Events::EventPropagator;

REFLECT_TYPE(EventAgent, Quillon::CacheBehaviour) {
  type.Field("invokeEventsWhenDisabled", &EventAgent::invokeEventsWhenDisabled);
  type.Field("handlers", &EventAgent::handlers);
  // A lambda picks the overload without a value, which is the only form exposed under this name.
  type.Operation("InvokeEvent", [](EventAgent& a, Quillon::Key* key) { a.InvokeEvent(key); });
  type.Operation<&EventAgent::InvokeGlobalEvent>("InvokeGlobalEvent");
}

REFLECT_TYPE(EventPropagator, EventAgent) {
  type.Field("filter", &EventPropagator::filter);
  type.Field("parentHandler", &EventPropagator::parentHandler);
}
