/*
 * Runs reactions when a key matches, either directly or by way of a broadcaster that passes the
 * key on to a stored list of receivers. Initialize rebuilds that list from the hierarchy.
 */
#include "framework/events/message_receiver.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"

namespace Quillon::Events {

void MessageReceiver::TriggerMessage(const std::string& messageKey) {
  if (messageKey == key) onTrigger.Invoke();
}

void MessageBroadcaster::Initialize() {
  recievers.clear();
  // A broadcaster is a MessageReceiver too, so it must leave itself out: otherwise TriggerMessage
  // would call itself without end.
  for (MessageReceiver* receiver : gameObject().GetComponentsInChildren<MessageReceiver>())
    if (receiver != this) recievers.emplace_back(receiver);
}

void MessageBroadcaster::TriggerMessage(const std::string& messageKey) {
  // Indexing stays valid if a reaction makes the list grow, and empty references are passed over.
  for (size_t i = 0; i < recievers.size(); ++i)
    if (MessageReceiver* receiver = recievers[i].get()) receiver->TriggerMessage(messageKey);
}

}  // namespace Quillon::Events

using Quillon::Events::MessageBroadcaster;
using Quillon::Events::MessageReceiver;
REFLECT_TYPE(MessageReceiver, engine::Component) {
  type.Field("key", &MessageReceiver::key);
  type.Field("onTrigger", &MessageReceiver::onTrigger);
  type.Operation<&MessageReceiver::TriggerMessage>("TriggerMessage");
}
REFLECT_TYPE(MessageBroadcaster, MessageReceiver) {
  type.Field("recievers", &MessageBroadcaster::recievers);
  type.Operation<&MessageBroadcaster::Initialize>("Initialize");
}
