/*
 * Calls a named operation on a scene object and on the relatives its reach selects, with or
 * without an argument. The overload without an argument converts the packet's own value and passes
 * through the one that takes it, which fetches the cached message first.
 */
#include "framework/events/message_packet.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/events/event_values.h"
#include "framework/events/message_receiver.h"

namespace Quillon::Events {

const engine::Message& MessagePacket::Resolved() {
  // The message is rebuilt only when methodName differs from the cached name, so a changed name
  // takes effect on the next send.
  if (!message_ || message_->operation() != methodName) message_.emplace(methodName);
  return *message_;
}

void MessagePacket::Send(engine::SceneObject* target, const engine::Value& argument) {
  if (!target) return;
  // The number carries over as it is, so MessageType must keep the same values as
  // engine::MessageReach.
  const auto reach = static_cast<engine::MessageReach>(type);
  // With sendValue off, even an argument passed in explicitly is dropped.
  if (sendValue) Resolved().Send(*target, argument, reach, options);
  else Resolved().Send(*target, reach, options);
  if (debug) engine::Log::Info("Sent message " + methodName + " to " + target->GetName());
}

void MessagePacket::Send(engine::SceneObject* target) { Send(target, ToValue(value.Value())); }

void MessagePacket::SendToReceivers(engine::SceneObject* target, const std::string& key) {
  if (!target) return;
  if (MessageReceiver* receiver = target->GetComponent<MessageReceiver>()) receiver->TriggerMessage(key);
}

}  // namespace Quillon::Events

using Quillon::Events::MessagePacket;
REFLECT_TYPE(MessagePacket, engine::Asset) {
  type.Field("debug", &MessagePacket::debug);
  type.Field("methodName", &MessagePacket::methodName);
  type.Field("type", &MessagePacket::type);
  type.Field("options", &MessagePacket::options);
  type.Field("sendValue", &MessagePacket::sendValue);
  type.Field("value", &MessagePacket::value);
  type.Operation("Send", [](MessagePacket& p, engine::SceneObject* target) { p.Send(target); });
}
