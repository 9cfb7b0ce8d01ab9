#pragma once
// EventMachine: an event with a small memory (values by key). Raising it
// raises, in order, each machine event whose condition holds on the memory
// (a key not in memory is compared as the default of the condition's value
// type), with the raise's argument, or with the compared value when the raise
// has none and `passValue` is set. Its own receivers are not called.
//
// EventMachineControl: setters for authored reactions that write one key of
// a machine's memory and then raise the machine.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/component.h"
#include "framework/core/dynamic_value_condition.h"
#include "framework/events/global_event.h"

namespace Quillon::Events {

class EventMachine : public engine::AssetOf<EventMachine, GlobalEvent> {
 public:
  struct MachineEvent {
    engine::Ref<GlobalEvent> globalEvent;
    bool passValue = false;
    Condition condition;
  };

  std::vector<MachineEvent> machineEvents;
  std::unordered_map<std::string, AnyValue> memory;

  using engine::AssetOf<EventMachine, GlobalEvent>::AssetOf;

  void OnCreated() override;
  void TriggerGlobal(const engine::Value& value) override;
  // The stored value, or the default of `type` ("Int32", "Single", ...).
  AnyValue GetMemory(const std::string& key, std::string_view type) const;
  void SetMemory(const std::string& key, AnyValue value) { memory[key] = std::move(value); }
};

class EventMachineControl : public engine::ComponentOf<EventMachineControl> {
 public:
  engine::Ref<EventMachine> machine;
  std::string key = "Key";
  bool triggerEvent = true;

  void SetInt(int32_t value) { Store(value); }
  void IncrementInt(int32_t amount);
  void SetFloat(float value) { Store(value); }
  void IncrementFloat(float amount);
  void SetBool(bool value) { Store(value); }
  void ToggleBool();

 private:
  template <class T>
  T Current() const;
  template <class T>
  void Store(T value);
};

}  // namespace Quillon::Events
