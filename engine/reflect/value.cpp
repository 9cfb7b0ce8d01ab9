/*
 * Names, compares and prints Values. All three depend on ValueKind and the variant's alternatives
 * having the same order, because a Value's kind is simply the index of the alternative it holds.
 * Comparison and printing both recurse through arrays, and both treat an empty object reference
 * like none.
 */
#include "engine/reflect/value.h"

#include <ostream>

#include <fmt/format.h>

#include "engine/reflect/type_info.h"

namespace engine {

// Array is alternative 16 of 17, counted from 0, so Any must be 17. Only the count is checked
// here: two swapped kinds would still compile, so a new kind has to go at the same position in
// both lists, before Any.
static_assert(std::variant_size_v<Value::Storage> == static_cast<size_t>(ValueKind::Any),
              "ValueKind must list Value's alternatives in order, then Any");

// The switch has no default, so compilers that warn about unhandled enumerators can point out a
// new kind. The "?" is reached only by a number outside the enumeration.
std::string_view KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::None:
      return "none";
    case ValueKind::Bool:
      return "bool";
    case ValueKind::Int:
      return "int";
    case ValueKind::Float:
      return "float";
    case ValueKind::Double:
      return "double";
    case ValueKind::String:
      return "string";
    case ValueKind::Vector2:
      return "vector2";
    case ValueKind::Vector3:
      return "vector3";
    case ValueKind::Vector4:
      return "vector4";
    case ValueKind::Vector2Int:
      return "vector2int";
    case ValueKind::Vector3Int:
      return "vector3int";
    case ValueKind::Quaternion:
      return "quaternion";
    case ValueKind::Color:
      return "color";
    case ValueKind::Curve:
      return "curve";
    case ValueKind::ObjectRef:
      return "object";
    case ValueKind::KeyRef:
      return "key";
    case ValueKind::Array:
      return "array";
    case ValueKind::Any:
      return "any";
  }
  return "?";
}

// Different kinds are equal only when both mean "no object", so Value(1) differs from Value(1.0f),
// while none equals an empty reference. Arrays fall through to the variant's comparison, which
// calls this operator again for each item.
bool operator==(const Value& a, const Value& b) {
  auto isNoObject = [](const Value& v) {
    const auto* ref = v.TryGet<Ref<Object>>();
    return v.IsNone() || (ref && !*ref);
  };
  if (a.kind() != b.kind()) return isNoObject(a) && isNoObject(b);
  // The kinds match at this point, so b holds a reference too and its TryGet cannot be null.
  if (auto* ra = a.TryGet<Ref<Object>>()) return ra->get() == b.TryGet<Ref<Object>>()->get();
  return a.storage_ == b.storage_;
}

namespace {
// std::visit needs a call that fits every alternative, so a new kind needs an overload here.
// Strings are quoted but not escaped; the text is for reading, not for parsing back.
struct Printer {
  std::string operator()(std::monostate) const { return "none"; }
  std::string operator()(bool v) const { return v ? "true" : "false"; }
  std::string operator()(int32_t v) const { return std::to_string(v); }
  std::string operator()(float v) const { return fmt::format("{}", v); }
  std::string operator()(double v) const { return fmt::format("{}", v); }
  std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
  std::string operator()(const Vector2& v) const { return fmt::format("({}, {})", v.x, v.y); }
  std::string operator()(const Vector3& v) const { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }
  std::string operator()(const Vector4& v) const {
    return fmt::format("({}, {}, {}, {})", v.x, v.y, v.z, v.w);
  }
  std::string operator()(const Vector2Int& v) const { return fmt::format("({}, {})", v.x, v.y); }
  std::string operator()(const Vector3Int& v) const { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }
  std::string operator()(const Quaternion& q) const {
    return fmt::format("({}, {}, {}, {})", q.x, q.y, q.z, q.w);
  }
  std::string operator()(const Color& c) const {
    return fmt::format("RGBA({}, {}, {}, {})", c.r, c.g, c.b, c.a);
  }
  std::string operator()(const AnimationCurve& c) const {
    return fmt::format("curve of {} keys", c.length());
  }
  std::string operator()(const Ref<Object>& r) const { return r ? DisplayName(*r) : "none"; }
  std::string operator()(const KeyRef& k) const { return fmt::format("key {}", k.id); }
  std::string operator()(const ValueArray& a) const {
    std::string out = "[";
    // Each item goes back through ToString, so nested arrays work: 1 and "a" print as [1, "a"],
    // and an empty array as [].
    for (size_t i = 0; i < a.size(); ++i) out += (i ? ", " : "") + ToString(a[i]);
    return out + "]";
  }
};
}  // namespace

std::string ToString(const Value& value) { return std::visit(Printer{}, value.storage()); }

void PrintTo(const Value& value, std::ostream* out) { *out << ToString(value); }

}  // namespace engine
