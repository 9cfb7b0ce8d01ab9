/*
 * Turns one raise into several conditional ones, by testing each entry against a keyed memory and
 * raising the events whose condition holds. The control component writes one key and then, if
 * triggerEvent is set, raises the machine without argument, so the conditions already see the new
 * value. Both sides meet in the memory map, which is emptied on creation.
 */
#include "framework/events/event_machine.h"

#include "engine/reflect/type_builder.h"
#include "framework/events/event_values.h"

namespace Quillon::Events {

void EventMachine::OnCreated() {
  GlobalEvent::OnCreated();
  memory.clear();
}

AnyValue EventMachine::GetMemory(const std::string& key, std::string_view type) const {
  auto it = memory.find(key);
  return it != memory.end() ? it->second : DynamicValue::GetDefault(type);
}

void EventMachine::TriggerGlobal(const engine::Value& value) {
  // By position: a raised event may change the machine.
  for (size_t i = 0; i < machineEvents.size(); ++i) {
    const MachineEvent& entry = machineEvents[i];
    // Read afresh for each entry, so an event raised by an earlier entry can write memory and
    // change which later ones fire. The copy stays valid whatever a raise does to the map.
    const AnyValue check = GetMemory(entry.condition.key, entry.condition.ValueType());
    if (!entry.condition.Compare(check)) continue;
    GlobalEvent* event = entry.globalEvent.get();
    if (!event) continue;
    if (value.IsNone() && entry.passValue) event->InvokeGlobal(ToValue(check));
    else event->InvokeGlobal(value);
  }
}

template <class T>
T EventMachineControl::Current() const {
  EventMachine* m = machine.get();
  if (!m) return T{};
  auto it = m->memory.find(key);
  if (it == m->memory.end()) return T{};
  const T* stored = std::get_if<T>(&it->second);
  return stored ? *stored : T{};
}

template <class T>
void EventMachineControl::Store(T value) {
  EventMachine* m = machine.get();
  if (!m) return;
  m->SetMemory(key, AnyValue(value));
  if (triggerEvent) m->InvokeGlobal();
}

void EventMachineControl::IncrementInt(int32_t amount) { Store(Current<int32_t>() + amount); }
void EventMachineControl::IncrementFloat(float amount) { Store(Current<float>() + amount); }
void EventMachineControl::ToggleBool() { Store(!Current<bool>()); }

}  // namespace Quillon::Events

using Quillon::Events::EventMachine;
using Quillon::Events::EventMachineControl;
using MachineEvent = Quillon::Events::EventMachine::MachineEvent;
REFLECT_RECORD(MachineEvent) {
  type.Field("globalEvent", &MachineEvent::globalEvent);
  type.Field("passValue", &MachineEvent::passValue);
  type.Field("condition", &MachineEvent::condition);
}
REFLECT_TYPE(EventMachine, Quillon::Events::GlobalEvent) {
  type.Field("machineEvents", &EventMachine::machineEvents);
}
REFLECT_TYPE(EventMachineControl, engine::Component) {
  type.Field("machine", &EventMachineControl::machine);
  type.Field("key", &EventMachineControl::key);
  type.Field("triggerEvent", &EventMachineControl::triggerEvent);
  type.Operation<&EventMachineControl::SetInt>("SetInt");
  type.Operation<&EventMachineControl::IncrementInt>("IncrementInt");
  type.Operation<&EventMachineControl::SetFloat>("SetFloat");
  type.Operation<&EventMachineControl::IncrementFloat>("IncrementFloat");
  type.Operation<&EventMachineControl::SetBool>("SetBool");
  type.Operation<&EventMachineControl::ToggleBool>("ToggleBool");
}
