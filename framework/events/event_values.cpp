#include "framework/events/event_values.h"

#include "engine/core/type_name.h"

namespace Quillon::Events {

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
      return engine::ValueKind::Any;
    default:
      return engine::ValueKind::None;
  }
}

engine::Value ToValue(const AnyValue& value) {
  return std::visit(
      [](const auto& v) -> engine::Value {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, float> ||
                      std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
                      std::is_same_v<T, engine::Vector2> || std::is_same_v<T, engine::Vector3> ||
                      std::is_same_v<T, engine::Vector4> || std::is_same_v<T, engine::Vector2Int> ||
                      std::is_same_v<T, engine::Vector3Int> || std::is_same_v<T, engine::Quaternion> ||
                      std::is_same_v<T, engine::Color> || std::is_same_v<T, engine::AnimationCurve>) {
          return engine::Value(v);
        } else if constexpr (std::is_same_v<T, ObjectRef>) {
          return engine::Value(engine::Ref<engine::Object>(v));
        } else if constexpr (std::is_same_v<T, KeyField>) {
          return engine::Value(engine::KeyRef{v.keyID});
        } else {
          return engine::Value();  // lists and records have no event form
        }
      },
      value);
}

AnyValue ToAnyValue(const engine::Value& value) {
  return std::visit(
      [](const auto& v) -> AnyValue {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, engine::Ref<engine::Object>>) {
          return ObjectRef(v);
        } else if constexpr (std::is_same_v<T, engine::KeyRef>) {
          KeyField field;
          field.keyID = v.id;
          return field;
        } else if constexpr (std::is_same_v<T, engine::ValueArray> || std::is_same_v<T, std::monostate>) {
          return std::monostate{};
        } else {
          return v;
        }
      },
      value.storage());
}

}  // namespace Quillon::Events
