/*
 * Ties a handler to an event key: it registers with the world's EventRegistry and runs its
 * reactions when raised. EventHandlerBasic calls functions subscribed to onInvoke, while
 * EventHandlerAdvanced resolves authored entries to operations in Initialize and runs them on
 * later raises. The keys used for registering are remembered beside a weak link to the registry's
 * lists, so removal works even after eventKey has changed. Initialize has to precede a raise with
 * a value, because methods is filled there.
 */
#include "framework/events/event_handlers.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/world/world.h"
#include "framework/events/event_values.h"
#include "framework/events/global_event.h"

namespace Quillon::Events {

// Copies the settings only. Registrations and subscribers stay with the source, so the copy needs
// its own Initialize to receive global raises.
EventHandlerBasic::EventHandlerBasic(const EventHandlerBasic& other)
    : owner(other.owner), name(other.name), eventKey(other.eventKey), debug(other.debug) {}

// The target keeps its existing registrations, which are still removed under their old keys.
EventHandlerBasic& EventHandlerBasic::operator=(const EventHandlerBasic& other) {
  if (this == &other) return *this;
  owner = other.owner;
  name = other.name;
  eventKey = other.eventKey;
  debug = other.debug;
  return *this;
}

// The registry was handed this object by reference, so its entries have to go before the object
// does.
EventHandlerBasic::~EventHandlerBasic() { DeregisterAll(); }

// Precondition: eventKey is set, which Initialize checks before it calls this.
void EventHandlerBasic::Register() {
  Key* key = eventKey.get();
  EventRegistry& registry = engine::World::Current().Service<EventRegistry>();
  // Also holds on the first registration, where lock() gives null and there is nothing to remove
  // yet.
  if (registry_.lock() != registry.lists()) DeregisterAll();  // moved to another world's registry
  registry.Add(*this, *key);
  registry_ = registry.lists();
  // Registering twice under one key records it twice, so that each Destroy undoes one
  // registration.
  registeredUnder_.push_back(key);
}

void EventHandlerBasic::DeregisterAll() {
  // When the lists no longer exist the lock fails, and only the local record is cleared.
  if (auto lists = registry_.lock())
    for (const Key* key : registeredUnder_) lists->RemoveEvery(*this, *key);
  registeredUnder_.clear();
}

void EventHandlerBasic::Initialize(engine::Object& ownerObject) {
  owner = &ownerObject;
  auto* event = dynamic_cast<GlobalEvent*>(eventKey.get());
  // A plain Key that is no GlobalEvent has no debug setting to take over, so logging is off.
  debug = event ? event->debug : false;
  if (eventKey) Register();
  else
    engine::Log::Error(name + " does not have an event key set for object " +
                       engine::DisplayName(ownerObject));
  UpdateName();
}

void EventHandlerBasic::Initialize(
    engine::Object& ownerObject,
    const std::vector<std::function<void(const engine::Value&)>>& invokeMethods) {
  Initialize(ownerObject);
  for (const auto& method : invokeMethods) onInvoke.Subscribe(method);
}

void EventHandlerBasic::Destroy() {
  // Deregisters under the key it was registered under, once.
  if (registeredUnder_.empty()) return;
  // Works backwards: after registering under A and then B, the first Destroy removes B and the
  // second A.
  if (auto lists = registry_.lock()) lists->Remove(*this, *registeredUnder_.back());
  registeredUnder_.pop_back();
}

void EventHandlerBasic::InvokeEvent() {
  if (debug) engine::Log::Info("Invoking event privately " + name);
  // Subscribers take a value in either case, so a raise without one hands them kNoArgument.
  onInvoke.Invoke(kNoArgument);
}

void EventHandlerBasic::InvokeEvent(const engine::Value& value) {
  if (debug) engine::Log::Info("Invoking event privately " + name);
  onInvoke.Invoke(value);
}

void EventHandlerBasic::UpdateName() {
  if (Key* key = eventKey.get()) name = key->Name();
}

void EventHandlerAdvanced::Initialize(engine::Object& ownerObject) {
  // Stricter than the base, which logs a missing key and carries on.
  if (!eventKey) throw std::invalid_argument("Event key is null on " + engine::DisplayName(ownerObject));
  const auto& entries = eventHandler.entries();
  // One slot per entry, index for index; a slot left null is skipped by InvokeEvent.
  methods.assign(entries.size(), nullptr);
  const engine::ValueKind kind = KindOf(parameterType);
  for (size_t i = 0; i < entries.size(); ++i) {
    engine::Object* target = entries[i].target.get();
    if (!target) continue;
    if (const engine::TypeInfo* type = engine::TypeRegistry::Global().TypeOf(*target))
      methods[i] = engine::FindOperationFor(*type, entries[i].operation, kind);
  }
  // Comes last, so the operations are resolved before the registry knows the handler.
  EventHandlerBasic::Initialize(ownerObject);
}

void EventHandlerAdvanced::InvokeEvent() {
  if (debug)
    engine::Log::Info("Invoking event " + (eventKey ? eventKey->Name() : std::string()) + " on object " +
                      (owner ? engine::DisplayName(*owner) : std::string()) + " and event enabled is " +
                      (enabled ? "True" : "False"));
  if (enabled) eventHandler.Invoke();
}

void EventHandlerAdvanced::InvokeEvent(const engine::Value& value) {
  // A handler without a parameter drops the value and runs as for a plain raise.
  if (parameterType == VariableType::None) {
    InvokeEvent();
    return;
  }
  if (debug)
    engine::Log::Info("Invoking event privately " + name + " with value " + engine::ToString(value) +
                      " and event enabled is " + (enabled ? "True" : "False"));
  // Tested before enabled, so a mismatch throws even on a disabled handler, for example an Int 3
  // given to a Float parameter.
  if (!ValueFits(parameterType, value))
    throw std::invalid_argument("Type mismatch between selected parameter type " +
                                VariableTypeName(parameterType) + " and given value type " +
                                ValueTypeName(value));
  if (!enabled) return;
  const auto& entries = eventHandler.entries();
  // Bounded by both sizes, since the entries may have changed in number after Initialize filled
  // methods.
  for (size_t i = 0; i < entries.size() && i < methods.size(); ++i) {
    engine::Object* target = entries[i].target.get();
    if (!target || !methods[i]) continue;
    methods[i]->Invoke(*target, value);
  }
}

}  // namespace Quillon::Events

using Quillon::Events::EventHandlerAdvanced;
using Quillon::Events::EventHandlerBasic;

REFLECT_RECORD(EventHandlerBasic) {
  type.Field("name", &EventHandlerBasic::name);
  type.Field("eventKey", &EventHandlerBasic::eventKey);
  type.Field("debug", &EventHandlerBasic::debug);
}

REFLECT_TYPE(EventHandlerAdvanced, EventHandlerBasic) {
  type.Field("enabled", &EventHandlerAdvanced::enabled);
  type.Field("parameterType", &EventHandlerAdvanced::parameterType);
  type.Field("eventHandler", &EventHandlerAdvanced::eventHandler);
}
