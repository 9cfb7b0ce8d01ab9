/*
 * Answers questions about an AnyValue and converts it to and from the serialized variant, which
 * has no place for an object reference.
 */
#include "framework/values/any_value.h"

namespace Quillon {

std::string TypeNameOf(const AnyValue& value) {
  if (const auto* ref = std::get_if<ObjectRef>(&value)) {
    const engine::Object* object = ref->get();
    return std::string(object ? object->TypeName() : kObjectTypeName);
  }
  // The cast relies on the alternatives standing in the same order as the ValueType enumerators.
  return std::string(Serialization::TypeName(static_cast<Serialization::ValueType>(value.index())));
}

bool IsNone(const AnyValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return true;
  const auto* ref = std::get_if<ObjectRef>(&value);
  return ref && !ref->get();
}

engine::Object* ObjectOf(const AnyValue& value) {
  const auto* ref = std::get_if<ObjectRef>(&value);
  return ref ? ref->get() : nullptr;
}

AnyValue FromSerialized(const Serialization::Value& value) {
  return std::visit(
      [](const auto& held) -> AnyValue {
        // Naming the type keeps the exact alternative and avoids an implicit conversion to
        // another.
        return AnyValue(std::in_place_type<std::decay_t<decltype(held)>>, held);
      },
      value);
}

std::optional<Serialization::Value> ToSerialized(const AnyValue& value) {
  return std::visit(
      [](const auto& held) -> std::optional<Serialization::Value> {
        // Even a null reference gives nullopt, whereas monostate converts to a Value.
        if constexpr (std::is_same_v<std::decay_t<decltype(held)>, ObjectRef>) return std::nullopt;
        else return Serialization::Value(std::in_place_type<std::decay_t<decltype(held)>>, held);
      },
      value);
}

}  // namespace Quillon
