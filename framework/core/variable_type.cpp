/*
 * Translates between three views of a value's type: the kind of an engine value, the selectable
 * VariableType and a printable name. ValueFits tests a value before it is handed on, KindOf gives
 * the kind used to look up an operation, and the two name functions supply text for mismatch
 * messages. The functions keep no state.
 */
#include "framework/core/variable_type.h"

#include "engine/core/type_name.h"

namespace Quillon {

std::string ValueTypeName(const engine::Value& value) {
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
    // An object reference is named after the object it points at; an empty one leaves only the
    // general name.
    case engine::ValueKind::ObjectRef: {
      const engine::Object* object = value.Get<engine::Ref<engine::Object>>().get();
      return object ? std::string(object->TypeName()) : "Object";
    }
    default:
      return std::string(engine::KindName(value.kind()));
  }
}

std::string VariableTypeName(VariableType type) {
  const int index = static_cast<int>(type);
  // None is -1 and fails the lower bound, and a number past the table, such as 5, fails the upper
  // one. Int is 1 and gives "Int32".
  if (index < 0 || index >= static_cast<int>(Types::VariableTypes.size())) return "None";
  return std::string(Types::VariableTypes[static_cast<size_t>(index)]);
}

bool ValueFits(VariableType type, const engine::Value& value) {
  switch (type) {
    case VariableType::Bool:
      return value.kind() == engine::ValueKind::Bool;
    case VariableType::Int:
      return value.kind() == engine::ValueKind::Int;
    case VariableType::Float:
      // No numeric conversion takes place: an Int 3 or a Double is refused for a Float parameter.
      return value.kind() == engine::ValueKind::Float;
    case VariableType::String:
      return value.kind() == engine::ValueKind::String;
    case VariableType::Object:
      return true;  // every value is an object
    default:
      return false;
  }
}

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
      // Any rather than ObjectRef keeps this in step with ValueFits, which accepts every value for
      // Object.
      return engine::ValueKind::Any;
    default:
      return engine::ValueKind::None;
  }
}

}  // namespace Quillon
