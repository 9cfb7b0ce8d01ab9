/*
 * Restores a Float4 to the engine value its stored type name asks for, and gives the integer
 * records wrap-around scaling and hashing. The accepted names come from TypeName, so renaming a
 * type there also changes which stored data converts here.
 */
#include "framework/values/serialize_records.h"

#include <string_view>

#include "framework/values/serialize_errors.h"
#include "framework/values/serialize_value.h"

namespace Quillon::Serialization {
namespace {

// "Vector4" matches "Vector4", "Some.Namespace.Vector4" and the same followed
// by an assembly part (", Assembly, Version=..."), as older data spells it.
bool NamesType(std::string_view storedType, std::string_view typeName) {
  std::string_view name = storedType.substr(0, storedType.find(','));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name == typeName) return true;
  // The suffix must follow a dot: in "A.Vector4" (9 characters, suffix 7) the dot is at index 1,
  // while "MyVector4" is refused. The size test keeps that index from wrapping below zero.
  return name.size() > typeName.size() && name.ends_with(typeName) &&
         name[name.size() - typeName.size() - 1] == '.';
}

// 32-bit wrap-around multiplication without signed overflow.
int32_t WrappingMultiply(int32_t a, int32_t b) {
  // Unsigned products wrap modulo 2^32, so 2147483647 times 2 gives -2.
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Folds one component into the running seed, so component order affects the result.
size_t Mix(size_t seed, int32_t v) {
  return seed ^ (std::hash<int32_t>{}(v) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

std::variant<engine::Vector4, engine::Quaternion> Float4::ToSavedType() const {
  if (NamesType(storedType, TypeName(ValueType::Vector4))) return engine::Vector4(x, y, z, w);
  if (NamesType(storedType, TypeName(ValueType::Quaternion)))
    return engine::Quaternion(w, x, y, z);  // GLM takes w first
  // An empty storedType, the default, also ends here.
  throw NotSupportedException("Type " + storedType + " is not convertible as a special type");
}

Int2 operator*(Int2 a, int32_t k) { return {WrappingMultiply(a.x, k), WrappingMultiply(a.y, k)}; }
Int3 operator*(Int3 a, int32_t k) {
  return {WrappingMultiply(a.x, k), WrappingMultiply(a.y, k), WrappingMultiply(a.z, k)};
}

size_t HashOf(const Int2& v) { return Mix(Mix(0, v.x), v.y); }
size_t HashOf(const Int3& v) { return Mix(Mix(Mix(0, v.x), v.y), v.z); }

}  // namespace Quillon::Serialization
