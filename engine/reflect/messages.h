#pragma once
// Messages by name: call the registered operation of a given name on every
// component of an object (Direct), of the object and its ancestors (Upwards),
// or of the object and its descendants (Broadcast), with an optional
// argument. Objects that are not active in the hierarchy are not reached;
// disabled components are.
//
// With an argument, a component receives it through an operation of that
// name taking the argument's kind, or taking any value; an operation with
// several parameters receives an array holding one argument per parameter
// (a wrong count or kind is logged and that component is not counted). A Message keeps what
// it resolved per component type, so sending it again looks nothing up by
// name; the free functions resolve on each call.
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/type_info.h"

namespace engine {

class SceneObject;
class TypeRegistry;

enum class MessageReach : uint8_t { Direct, Upwards, Broadcast };
enum class SendMessageOptions : uint8_t { RequireReceiver, DontRequireReceiver };

class Message {
 public:
  explicit Message(std::string operation, const TypeRegistry* registry = nullptr);

  // Each answers how many components received the message. With
  // RequireReceiver, none logs the error "Message <name> has no receiver on <object>".
  int Send(SceneObject& target, MessageReach reach = MessageReach::Direct,
           SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
  int Send(SceneObject& target, const Value& argument, MessageReach reach = MessageReach::Direct,
           SendMessageOptions options = SendMessageOptions::RequireReceiver) const;

  const std::string& operation() const { return operation_; }

 private:
  int Deliver(SceneObject& target, const Value* argument, MessageReach reach,
              SendMessageOptions options) const;
  const OperationInfo* Resolve(const TypeInfo& type, ValueKind kind) const;

  struct Resolved {
    const TypeInfo* type;
    ValueKind kind;
    const OperationInfo* op;  // null: the type has none
  };
  std::string operation_;
  const TypeRegistry* registry_;
  mutable std::vector<Resolved> resolved_;
};

int SendMessage(SceneObject& target, std::string_view operation,
                SendMessageOptions options = SendMessageOptions::RequireReceiver);
int SendMessage(SceneObject& target, std::string_view operation, const Value& argument,
                SendMessageOptions options = SendMessageOptions::RequireReceiver);
int SendMessageUpwards(SceneObject& target, std::string_view operation,
                       SendMessageOptions options = SendMessageOptions::RequireReceiver);
int SendMessageUpwards(SceneObject& target, std::string_view operation, const Value& argument,
                       SendMessageOptions options = SendMessageOptions::RequireReceiver);
int BroadcastMessage(SceneObject& target, std::string_view operation,
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
int BroadcastMessage(SceneObject& target, std::string_view operation, const Value& argument,
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);

}  // namespace engine
