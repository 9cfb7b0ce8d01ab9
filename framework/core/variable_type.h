#pragma once
// The value types an editor field can pick from, the runtime type each
// non-negative member stands for, and the one type test that event handlers
// and bound reactions apply to the values (engine values, as reaction lists
// pass them) they are given.
#include <array>
#include <string>
#include <string_view>

#include "engine/reflect/value.h"

namespace Quillon {

enum class VariableType : int { None = -1, Bool = 0, Int = 1, Float = 2, String = 3, Object = 4 };

namespace Types {
// Type names (as AnyValue names them) indexed by the non-negative members of
// VariableType: boolean, 32-bit integer, 32-bit float, string, engine object.
inline constexpr std::array<std::string_view, 5> VariableTypes = {"Boolean", "Int32", "Single", "String",
                                                                  "Object"};
}  // namespace Types

// "Boolean", "Int32", "Single", "String", "Vector3", an object's type name, "None".
std::string ValueTypeName(const engine::Value& value);
// The name of a selectable parameter type ("Int32", ...; "None" for None).
std::string VariableTypeName(VariableType type);
// Whether `value` can be given to a reaction that takes `type`: exactly that
// kind for Bool, Int, Float and String; any value for Object.
bool ValueFits(VariableType type, const engine::Value& value);
// The value kind a reaction of `type` takes (None for VariableType::None,
// Any for Object).
engine::ValueKind KindOf(VariableType type);

}  // namespace Quillon
