#pragma once
// Exact comparison of text-form values for tests: same type and same
// contents, floats compared bit for bit (so NaN and -0 count), KeyFields
// field by field (KeyField itself compares by referenced key).
#include <bit>
#include <cstdint>
#include <vector>

#include "framework/values/serialize_value.h"

namespace Quillon::Serialization::testing {

template <class T>
bool Same(const T& a, const T& b) {
  return a == b;
}
inline bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
inline bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
inline bool Same(const KeyField& a, const KeyField& b) {
  return a.name == b.name && a.guid == b.guid && a.keyID == b.keyID;
}
template <class T>
bool Same(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!Same(static_cast<T>(a[i]), static_cast<T>(b[i]))) return false;
  return true;
}

inline bool SameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        return Same(x, std::get<T>(b));
      },
      a);
}

}  // namespace Quillon::Serialization::testing
