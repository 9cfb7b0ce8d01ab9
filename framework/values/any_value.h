#pragma once
// AnyValue: the "any value" box of keys, entities and data dictionaries. It
// holds every value the text form supports (Serialization::Value) or a
// reference to an engine object (a scene object, a component, a key or any
// other asset). A type is named by text: the text form's names ("Boolean",
// "Int32", "Single", "String", "Vector3", ...) or an engine object's own type
// name; "Object" is the engine-object type itself (and a reference to none).
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include "engine/core/object.h"
#include "engine/core/type_name.h"
#include "framework/values/serialize_value.h"

namespace Quillon {

using ObjectRef = engine::Ref<engine::Object>;

namespace detail {
template <class V, class X>
struct AppendAlternative;
template <class... Ts, class X>
struct AppendAlternative<std::variant<Ts...>, X> {
  using type = std::variant<Ts..., X>;
};
}  // namespace detail

// std::monostate (and an ObjectRef to nothing) is "none".
using AnyValue = detail::AppendAlternative<Serialization::Value, ObjectRef>::type;

inline constexpr std::string_view kObjectTypeName = "Object";

// The type name of what the box holds ("None" for std::monostate).
std::string TypeNameOf(const AnyValue& value);
// True for std::monostate and for a reference to no (or a destroyed) object.
bool IsNone(const AnyValue& value);
// The referenced engine object; nullptr for none and for plain values.
engine::Object* ObjectOf(const AnyValue& value);

// Between the box and the text form's values (an object reference has no
// text form: nullopt).
AnyValue FromSerialized(const Serialization::Value& value);
std::optional<Serialization::Value> ToSerialized(const AnyValue& value);

template <class T>
inline constexpr bool kIsObjectPointer =
    std::is_pointer_v<T>&& std::is_base_of_v<engine::Object, std::remove_cv_t<std::remove_pointer_t<T>>>;

// Boxes a C++ value: a pointer to an engine object becomes a reference.
template <class T>
AnyValue Box(const T& value) {
  if constexpr (kIsObjectPointer<T>) {
    return ObjectRef(static_cast<const engine::Object*>(value));
  } else if constexpr (std::is_same_v<T, AnyValue>) {
    return value;
  } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, std::string_view>) {
    return std::string(value);
  } else {
    return AnyValue(std::in_place_type<T>, value);
  }
}

// The name under which a C++ type is known (see the header comment).
template <class T>
std::string TypeNameFor() {
  if constexpr (kIsObjectPointer<T>) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (std::is_same_v<Pointee, engine::Object>) return std::string(kObjectTypeName);
    else return engine::detail::DemangledName(typeid(Pointee));
  } else {
    return std::string(Serialization::TypeName(Serialization::ValueTypeOf<T>()));
  }
}

// The value when the box holds exactly a T (for an object pointer type: an
// object of that type or derived from it, or none). nullopt otherwise.
template <class T>
std::optional<T> Unbox(const AnyValue& value) {
  if constexpr (kIsObjectPointer<T>) {
    if (std::holds_alternative<std::monostate>(value)) return T{nullptr};
    const auto* ref = std::get_if<ObjectRef>(&value);
    if (!ref) return std::nullopt;
    engine::Object* object = ref->get();
    if (!object) return T{nullptr};
    if (auto* typed = dynamic_cast<T>(object)) return typed;
    return std::nullopt;
  } else {
    if (const T* held = std::get_if<T>(&value)) return *held;
    return std::nullopt;
  }
}

}  // namespace Quillon
