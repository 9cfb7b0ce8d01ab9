#pragma once
// The receiver records that components embed to listen to global events.
//
// EventHandlerBasic calls `onInvoke` (code-side callbacks) with the raise's
// argument (none without one). EventHandlerAdvanced runs an authored
// reaction list instead, without argument, or with the raise's argument
// when `parameterType` selects a type (the argument must then be of that
// type). Initialize registers the handler under its event key; Destroy
// deregisters it. A handler that is destroyed (or whose component is)
// deregisters itself, so no registry ever holds a destroyed receiver; a copy
// (of a template) starts unregistered.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/reflect/reaction_list.h"
#include "framework/core/key.h"
#include "framework/core/variable_type.h"
#include "framework/events/event_registry.h"

namespace Quillon::Events {

class EventHandlerBasic : public IQuillonEvent {
 public:
  engine::Ref<engine::Object> owner;
  std::string name = "Handler";
  engine::Ref<Key> eventKey;
  bool debug = false;
  engine::CallbackList<const engine::Value&> onInvoke;

  EventHandlerBasic() = default;
  explicit EventHandlerBasic(Key* key) : eventKey(key) {}
  EventHandlerBasic(const EventHandlerBasic& other);
  EventHandlerBasic& operator=(const EventHandlerBasic& other);
  ~EventHandlerBasic() override;

  engine::Object* Owner() const override { return owner.get(); }
  // Sets the owner and debug (from a GlobalEvent key), registers under the
  // key (or logs "<name> does not have an event key set for object <owner>"),
  // then takes the key's name.
  virtual void Initialize(engine::Object& owner);
  // The same, then adds each reaction to onInvoke.
  void Initialize(engine::Object& owner,
                  const std::vector<std::function<void(const engine::Value&)>>& invokeMethods);
  void Destroy();
  void InvokeEvent() override;
  void InvokeEvent(const engine::Value& value) override;
  void UpdateName();

 protected:
  void Register();

 private:
  void DeregisterAll();
  // Where it is registered (kept apart from eventKey, which may change).
  std::weak_ptr<EventRegistry::Lists> registry_;
  std::vector<const Key*> registeredUnder_;
};

class EventHandlerAdvanced : public EventHandlerBasic {
 public:
  bool enabled = true;
  VariableType parameterType = VariableType::None;
  engine::ReactionList eventHandler;
  // Per reaction entry, the target's operation of that name taking the
  // selected type (none for an entry without target or such operation).
  std::vector<const engine::OperationInfo*> methods;

  using EventHandlerBasic::EventHandlerBasic;

  // Throws std::invalid_argument "Event key is null on <owner>" without a key.
  void Initialize(engine::Object& owner) override;
  void InvokeEvent() override;
  // Without a parameter type the value is dropped. Otherwise a value of
  // another type throws std::invalid_argument "Type mismatch between
  // selected parameter type <type> and given value type <type>".
  void InvokeEvent(const engine::Value& value) override;
};

}  // namespace Quillon::Events
