#pragma once
// EventAgent: a component that runs authored reactions for listed global
// events (each an EventHandlerAdvanced), and that can also be raised
// locally, for its own object: a local raise reaches only this agent's
// handlers of that event, a global raise every agent that listens to it.
//
// EventPropagator: an agent that forwards the local raises of the events in
// its filter to the nearest agent above it, and runs no handlers of its own.
#include <unordered_map>
#include <vector>

#include "framework/core/behaviours.h"
#include "framework/events/event_handlers.h"

namespace Quillon::Events {

class GlobalEvent;

class EventAgent : public engine::ComponentOf<EventAgent, CacheBehaviour> {
 public:
  // When false, the handlers follow the component's enabled state.
  bool invokeEventsWhenDisabled = true;
  std::vector<EventHandlerAdvanced> handlers;

  EventAgent() = default;
  EventAgent(const EventAgent& other);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Authored handlers must name their event (a keyless one would fail the
  // agent's Awake).
  bool OnFieldsWritten(std::string& field, std::string& message) override;

  // Local raises: the handlers of `key` on this agent, in array order (an
  // unknown key does nothing; with debug it is logged). A value of none is
  // passed on as a value of none.
  virtual void InvokeEvent(const Key* key);
  virtual void InvokeEvent(const Key* key, const engine::Value& value);
  // Raises `event` globally without argument (for authored reactions).
  void InvokeGlobalEvent(GlobalEvent* event);
  // The local registry, built from `handlers` on first use (handlers added
  // to the array later are not seen here).
  const std::unordered_map<const Key*, std::vector<EventHandlerAdvanced*>>& Events();

 private:
  // The handlers of `key` (none, logged with debug, for an unknown key).
  const std::vector<EventHandlerAdvanced*>* HandlersOf(const Key* key);
  std::unordered_map<const Key*, std::vector<EventHandlerAdvanced*>> events_;
  bool eventsBuilt_ = false;
};

class EventPropagator : public engine::ComponentOf<EventPropagator, EventAgent> {
 public:
  std::vector<engine::Ref<Key>> filter;
  engine::Ref<EventAgent> parentHandler;

  // Finds the nearest agent above its object (logged when there is none).
  void Awake() override;
  void OnEnable() override {}
  void OnDisable() override {}
  void OnDestroy() override {}
  bool OnFieldsWritten(std::string&, std::string&) override { return true; }
  void InvokeEvent(const Key* key) override;
  void InvokeEvent(const Key* key, const engine::Value& value) override;

 private:
  bool Passes(const Key* key) const;
};

}  // namespace Quillon::Events
