/*
 * Maps value type tags to text names and back through one table, so a name given out for a real
 * type parses to the same tag.
 */
#include "framework/values/serialize_value.h"

#include <array>

namespace Quillon::Serialization {
namespace {

// Indexed by ValueType; the order must follow the enumeration.
constexpr std::array<std::string_view, static_cast<size_t>(ValueType::Count)> kTypeNames = {
    "None",
    "Boolean",
    "Int32",
    "Single",
    "Double",
    "String",
    "List<Boolean>",
    "List<Int32>",
    "List<Single>",
    "List<String>",
    "KeyField",
    "List<KeyField>",
    "Vector2",
    "Vector3",
    "Vector4",
    "Quaternion",
    "Vector2Int",
    "Vector3Int",
    "Color",
    "AnimationCurve",
    "Keyframe",
    "Float2",
    "Float3",
    "Float4",
    "Int2",
    "Int3",
    "Color4",
    "KeyframeSerializable",
    "AnimationCurveSerializable",
};

}  // namespace

std::string_view TypeName(ValueType type) {
  auto index = static_cast<size_t>(type);
  // Count and anything above it lie outside the table; the "Unknown" they give does not parse
  // back.
  return index < kTypeNames.size() ? kTypeNames[index] : std::string_view("Unknown");
}

std::optional<ValueType> ParseTypeName(std::string_view name) {
  // The position found is the tag: "Int32" matches at index 2, which is ValueType::Int. Matching
  // is exact, including case and spaces.
  for (size_t i = 0; i < kTypeNames.size(); ++i)
    if (kTypeNames[i] == name) return static_cast<ValueType>(i);
  return std::nullopt;
}

}  // namespace Quillon::Serialization
