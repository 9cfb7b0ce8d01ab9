#pragma once
// The values that go through the text form, as one variant, and the runtime
// type tag that names each of them (ValueType mirrors the variant's order).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/core/types.h"
#include "framework/values/key_field.h"
#include "framework/values/serialize_records.h"

namespace Quillon::Serialization {

// std::monostate is "none" (a stored null, or nothing loaded).
using Value = std::variant<std::monostate, bool, int32_t, float, double, std::string, std::vector<bool>,
                           std::vector<int32_t>, std::vector<float>, std::vector<std::string>, KeyField,
                           std::vector<KeyField>, engine::Vector2, engine::Vector3, engine::Vector4,
                           engine::Quaternion, engine::Vector2Int, engine::Vector3Int, engine::Color,
                           engine::AnimationCurve, engine::Keyframe, Float2, Float3, Float4, Int2, Int3,
                           Color4, KeyframeSerializable, AnimationCurveSerializable>;

enum class ValueType : uint8_t {
  None,
  Bool,
  Int,
  Float,
  Double,
  String,
  BoolList,
  IntList,
  FloatList,
  StringList,
  KeyField,
  KeyFieldList,
  Vector2,
  Vector3,
  Vector4,
  Quaternion,
  Vector2Int,
  Vector3Int,
  Color,
  AnimationCurve,
  Keyframe,
  Float2,
  Float3,
  Float4,
  Int2,
  Int3,
  Color4,
  KeyframeSerializable,
  AnimationCurveSerializable,
  Count
};
static_assert(static_cast<size_t>(ValueType::Count) == std::variant_size_v<Value>);

inline ValueType TypeOf(const Value& value) { return static_cast<ValueType>(value.index()); }

// The short, stable name of a type ("Int32", "List<Int32>", "Vector3", ...),
// used in messages and wherever a type must be recorded as text.
std::string_view TypeName(ValueType type);
// The inverse of TypeName; none for an unknown name.
std::optional<ValueType> ParseTypeName(std::string_view name);

namespace detail {
template <typename T, typename V>
struct VariantIndex;
template <typename T, typename... Ts>
struct VariantIndex<T, std::variant<Ts...>> {
  static constexpr size_t Find() {
    constexpr bool matches[] = {std::is_same_v<T, Ts>...};
    for (size_t i = 0; i < sizeof...(Ts); ++i)
      if (matches[i]) return i;
    return sizeof...(Ts);
  }
  static constexpr size_t value = Find();
};
}  // namespace detail

// The ValueType of a C++ type that the text form supports.
template <typename T>
constexpr ValueType ValueTypeOf() {
  constexpr size_t index = detail::VariantIndex<T, Value>::value;
  static_assert(index < std::variant_size_v<Value>, "type is not supported by the text form");
  return static_cast<ValueType>(index);
}

}  // namespace Quillon::Serialization
