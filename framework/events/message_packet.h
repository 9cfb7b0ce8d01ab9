#pragma once
// MessagePacket: an asset that calls the operation `methodName` by name on
// the components of a target object (DIRECT), of the target and its
// ancestors (UPWARDS) or of the target and its descendants (BROADCAST),
// with its value as the argument when `sendValue` is set. The names are
// resolved once per component type (engine::Message).
#include <optional>
#include <string>

#include "engine/core/asset.h"
#include "engine/reflect/messages.h"
#include "framework/core/dynamic_value.h"

namespace engine {
class SceneObject;
}

namespace Quillon::Events {

enum class MessageType : int { DIRECT = 0, UPWARDS = 1, BROADCAST = 2 };

class MessagePacket : public engine::AssetOf<MessagePacket> {
 public:
  bool debug = false;
  std::string methodName;
  MessageType type = MessageType::DIRECT;
  engine::SendMessageOptions options = engine::SendMessageOptions::RequireReceiver;
  bool sendValue = false;
  DynamicValue value;

  using engine::AssetOf<MessagePacket>::AssetOf;

  void Send(engine::SceneObject* target, const engine::Value& argument);
  // Sends the packet's own value.
  void Send(engine::SceneObject* target);
  // TriggerMessage(key) on the target's first MessageReceiver.
  void SendToReceivers(engine::SceneObject* target, const std::string& key);

 private:
  const engine::Message& Resolved();
  std::optional<engine::Message> message_;  // for the current methodName
};

}  // namespace Quillon::Events
