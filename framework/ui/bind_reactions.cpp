#include "framework/ui/bind_reactions.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace Quillon::DataBinding {
namespace {

engine::ValueKind KindOf(VariableType type) {
  switch (type) {
    case VariableType::Bool:
      return engine::ValueKind::Bool;
    case VariableType::Int:
      return engine::ValueKind::Int;
    case VariableType::Float:
      return engine::ValueKind::Float;
    case VariableType::String:
      return engine::ValueKind::String;
    case VariableType::Object:
      return engine::ValueKind::ObjectRef;
    case VariableType::None:
      break;
  }
  return engine::ValueKind::None;
}

std::string VariableTypeName(VariableType type) {
  if (type == VariableType::None) return "None";
  return std::string(Types::VariableTypes[static_cast<size_t>(type)]);
}

}  // namespace

std::string BoundTypeName(const engine::Value& value) {
  switch (value.kind()) {
    case engine::ValueKind::None:
      return "None";
    case engine::ValueKind::Bool:
      return "Boolean";
    case engine::ValueKind::Int:
      return "Int32";
    case engine::ValueKind::Float:
      return "Single";
    case engine::ValueKind::Double:
      return "Double";
    case engine::ValueKind::String:
      return "String";
    case engine::ValueKind::ObjectRef:
      return "Object";
    default:
      return std::string(engine::KindName(value.kind()));
  }
}

void BindEventHandler::Initialize() {
  if (parameterType == VariableType::None) return;
  const engine::ValueKind kind = KindOf(parameterType);
  for (const engine::ReactionEntry& entry : eventHandler.entries())
    if (entry.argument == engine::ReactionArgument::Passed && entry.passed != kind &&
        entry.passed != engine::ValueKind::Any)
      engine::Log::Error("The reaction '" + entry.operation + "' does not take a " +
                         VariableTypeName(parameterType));
}

void BindEventHandler::Invoke(const engine::Value& value) const {
  if (parameterType == VariableType::None) throw std::logic_error("Variable type None is not supported");
  const engine::ValueKind kind = KindOf(parameterType);
  // An object parameter takes none (a missing object) as well.
  const bool fits = value.kind() == kind || (kind == engine::ValueKind::ObjectRef && value.IsNone());
  if (!fits)
    throw std::invalid_argument("Type mismatch between selected parameter type " +
                                VariableTypeName(parameterType) + " and given value type " +
                                BoundTypeName(value));
  eventHandler.Invoke(value);
}

void BindReactions::Awake() {
  slot_ = &DataBindingManager::Slot(key);
  bindEvent.Initialize();
  if (triggerMethod == InitializeMethod::Create) InvokeWithBindData();
}

void BindReactions::Start() {
  if (triggerMethod == InitializeMethod::Start) InvokeWithBindData();
}

void BindReactions::OnEnable() {
  if (triggerMethod == InitializeMethod::Enable) InvokeWithBindData();
}

void BindReactions::InvokeWithBindData() {
  if (!slot_) slot_ = &DataBindingManager::Slot(key);
  bindEvent.Invoke(slot_->value());
}

}  // namespace Quillon::DataBinding

using Quillon::DataBinding::BindEventHandler;
using Quillon::DataBinding::BindReactions;
REFLECT_RECORD(BindEventHandler) {
  type.Field("parameterType", &BindEventHandler::parameterType);
  type.Field("eventHandler", &BindEventHandler::eventHandler);
}
REFLECT_TYPE(BindReactions, engine::Component) {
  type.Field("key", &BindReactions::key);
  type.Field("triggerMethod", &BindReactions::triggerMethod);
  type.Field("bindEvent", &BindReactions::bindEvent);
  type.Operation("InvokeWithBindData", [](BindReactions& b) { b.InvokeWithBindData(); });
}
