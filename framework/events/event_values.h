#pragma once
// Event arguments are engine values (the values reaction lists pass). These
// helpers name their types as the rest of the system does and move them to
// and from the framework's any-value box.
#include <string>

#include "engine/reflect/value.h"
#include "framework/core/variable_type.h"
#include "framework/values/any_value.h"

namespace Quillon::Events {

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

engine::Value ToValue(const AnyValue& value);
AnyValue ToAnyValue(const engine::Value& value);

}  // namespace Quillon::Events
