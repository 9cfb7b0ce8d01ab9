#pragma once
// Plain serialisable records that stand in for engine value types in the
// text form: engine values are never written directly, they are first
// replaced by one of these (see Serialize::ConvertToSerializable).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/types.h"

namespace Quillon::Serialization {

struct Float2 {
  float x = 0, y = 0;
  friend bool operator==(const Float2&, const Float2&) = default;
};

struct Float3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Float3&, const Float3&) = default;
};

// A four-component vector or a quaternion; storedType names which one.
struct Float4 {
  float x = 0, y = 0, z = 0, w = 0;
  std::string storedType;
  friend bool operator==(const Float4&, const Float4&) = default;

  // The engine value named by storedType ("Vector4" or "Quaternion"; an
  // assembly-qualified name ending in either is accepted too). Any other
  // name raises NotSupportedException.
  std::variant<engine::Vector4, engine::Quaternion> ToSavedType() const;
};

struct Int2 {
  int32_t x = 0, y = 0;
  friend bool operator==(const Int2&, const Int2&) = default;
  // Wraps on overflow, like the 32-bit integer arithmetic it mirrors.
  friend Int2 operator*(Int2 a, int32_t k);
  friend Int2 operator*(int32_t k, Int2 a) { return a * k; }
};

struct Int3 {
  int32_t x = 0, y = 0, z = 0;
  friend bool operator==(const Int3&, const Int3&) = default;
  friend Int3 operator*(Int3 a, int32_t k);
  friend Int3 operator*(int32_t k, Int3 a) { return a * k; }
};

struct Color4 {
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color4&, const Color4&) = default;
};

struct KeyframeSerializable {
  float inTangent = 0, outTangent = 0, time = 0, value = 0;
  friend bool operator==(const KeyframeSerializable&, const KeyframeSerializable&) = default;
};

struct AnimationCurveSerializable {
  std::vector<KeyframeSerializable> frames;
  int32_t postWrapMode = 0;
  int32_t preWrapMode = 0;
  friend bool operator==(const AnimationCurveSerializable&, const AnimationCurveSerializable&) = default;
};

size_t HashOf(const Int2& v);
size_t HashOf(const Int3& v);

}  // namespace Quillon::Serialization

template <>
struct std::hash<Quillon::Serialization::Int2> {
  size_t operator()(const Quillon::Serialization::Int2& v) const { return Quillon::Serialization::HashOf(v); }
};
template <>
struct std::hash<Quillon::Serialization::Int3> {
  size_t operator()(const Quillon::Serialization::Int3& v) const { return Quillon::Serialization::HashOf(v); }
};
