#pragma once
// IQuillonEvent: what receives the raises of an event asset. Handlers are
// records embedded in components (EventHandlerBasic, EventHandlerAdvanced);
// any class may implement it and register itself with
// GlobalEvent::RegisterHandler.
//
// A registered receiver must leave the registry before it is destroyed
// (DeregisterHandler); the embedded handler records do so themselves.
#include "engine/core/object.h"
#include "engine/reflect/value.h"

namespace Quillon::Events {

// The argument of a raise without one: one shared value that is never
// changed, so that a raise makes and drops no value per receiver.
inline const engine::Value kNoArgument{};

class IQuillonEvent {
 public:
  virtual ~IQuillonEvent() = default;
  // The scene object or component that owns the receiver.
  virtual engine::Object* Owner() const = 0;
  // The event was raised without an argument.
  virtual void InvokeEvent() = 0;
  // The event was raised with an argument (any value).
  virtual void InvokeEvent(const engine::Value& value) = 0;
};

}  // namespace Quillon::Events
