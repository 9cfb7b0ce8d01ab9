/*
 * Delivers a named call to the components of one or more scene objects. Deliver works in two
 * passes: it collects the objects in reach and the matching operation of each component, then
 * invokes them one by one. Resolve remembers its answer per component type and argument kind
 * inside the Message. The free functions build a Message for one call and go through the same
 * path.
 */
#include "engine/reflect/messages.h"

#include "engine/core/log.h"
#include "engine/reflect/reaction_list.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {
const Value kNoArgument;

// The Ref lets the second pass notice a component that an earlier receiver destroyed.
struct Receiver {
  Ref<Component> component;
  const OperationInfo* op;
};

void CollectObjects(SceneObject& target, MessageReach reach, std::vector<Ref<SceneObject>>& out) {
  switch (reach) {
    case MessageReach::Direct:
      out.emplace_back(&target);
      break;
    case MessageReach::Upwards:
      // Nearest first: the target, its parent and so on up to the root.
      for (SceneObject* o = &target; o; o = o->parent()) out.emplace_back(o);
      break;
    case MessageReach::Broadcast:
      target.ForEachInHierarchy([&](SceneObject& o) { out.emplace_back(&o); });
      break;
  }
}
}  // namespace

Message::Message(std::string operation, const TypeRegistry* registry)
    : operation_(std::move(operation)), registry_(registry) {}

int Message::Send(SceneObject& target, MessageReach reach, SendMessageOptions options) const {
  return Deliver(target, nullptr, reach, options);
}

int Message::Send(SceneObject& target, const Value& argument, MessageReach reach,
                  SendMessageOptions options) const {
  return Deliver(target, &argument, reach, options);
}

// Keeps a null answer too, so a type without the operation is searched by name just once per kind.
// The cache grows inside const calls, so one Message must not be sent from two threads at once.
const OperationInfo* Message::Resolve(const TypeInfo& type, ValueKind kind) const {
  for (const Resolved& r : resolved_)
    if (r.type == &type && r.kind == kind) return r.op;
  const OperationInfo* op = FindOperationFor(type, operation_, kind);
  resolved_.push_back({&type, kind, op});
  return op;
}

int Message::Deliver(SceneObject& target, const Value* argument, MessageReach reach,
                     SendMessageOptions options) const {
  const TypeRegistry& registry = registry_ ? *registry_ : TypeRegistry::Global();
  const ValueKind kind = argument ? argument->kind() : ValueKind::None;
  // Copied now because a receiver may destroy the target before the error below needs its name.
  const std::string targetName = target.GetName();

  // Receivers are gathered first: a receiver may change the hierarchy.
  std::vector<Ref<SceneObject>> objects;
  CollectObjects(target, reach, objects);
  std::vector<Receiver> receivers;
  for (const Ref<SceneObject>& object : objects) {
    // Activity is tested here and not again, so an object that a receiver switches off during
    // delivery still gets the message.
    if (!object->activeInHierarchy()) continue;
    for (size_t i = 0; i < object->componentCount(); ++i) {
      Component& component = object->GetComponentAt(i);
      const TypeInfo* type = registry.TypeOf(component);
      if (!type) continue;
      if (const OperationInfo* op = Resolve(*type, kind))
        receivers.push_back({Ref<Component>(&component), op});
    }
  }

  int received = 0;
  for (const Receiver& receiver : receivers) {
    Component* component = receiver.component.get();
    if (!component) continue;
    const OperationInfo& op = *receiver.op;
    const Value& given = argument ? *argument : kNoArgument;
    // An operation that refuses the argument is logged and not counted. With three receivers, one
    // destroyed and one refusing, the result is 1; if none accepts, RequireReceiver adds the error
    // below.
    if (op.Invoke(*component, given)) ++received;
    else ReportMessageMismatch(op, *component, given);
  }
  if (received == 0 && options == SendMessageOptions::RequireReceiver)
    Log::Error("Message " + operation_ + " has no receiver on " + targetName);
  return received;
}

// With no registry given, the global one is used; the cache lasts for this call.
int SendMessage(SceneObject& target, std::string_view operation, SendMessageOptions options) {
  return Message(std::string(operation)).Send(target, MessageReach::Direct, options);
}
int SendMessage(SceneObject& target, std::string_view operation, const Value& argument,
                SendMessageOptions options) {
  return Message(std::string(operation)).Send(target, argument, MessageReach::Direct, options);
}
int SendMessageUpwards(SceneObject& target, std::string_view operation, SendMessageOptions options) {
  return Message(std::string(operation)).Send(target, MessageReach::Upwards, options);
}
int SendMessageUpwards(SceneObject& target, std::string_view operation, const Value& argument,
                       SendMessageOptions options) {
  return Message(std::string(operation)).Send(target, argument, MessageReach::Upwards, options);
}
int BroadcastMessage(SceneObject& target, std::string_view operation, SendMessageOptions options) {
  return Message(std::string(operation)).Send(target, MessageReach::Broadcast, options);
}
int BroadcastMessage(SceneObject& target, std::string_view operation, const Value& argument,
                     SendMessageOptions options) {
  return Message(std::string(operation)).Send(target, argument, MessageReach::Broadcast, options);
}

}  // namespace engine
