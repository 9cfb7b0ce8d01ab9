#pragma once
// The value types an editor field can pick from, and the runtime type each
// non-negative member stands for.
#include <array>
#include <string_view>

namespace Quillon {

enum class VariableType : int { None = -1, Bool = 0, Int = 1, Float = 2, String = 3, Object = 4 };

namespace Types {
// Type names (as AnyValue names them) indexed by the non-negative members of
// VariableType: boolean, 32-bit integer, 32-bit float, string, engine object.
inline constexpr std::array<std::string_view, 5> VariableTypes = {"Boolean", "Int32", "Single", "String",
                                                                  "Object"};
}  // namespace Types

}  // namespace Quillon
