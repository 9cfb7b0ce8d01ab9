#pragma once
// Event arguments are engine values (the values reaction lists pass). These
// helpers move them to and from the framework's any-value box.
#include <string>

#include "engine/reflect/value.h"
#include "framework/core/variable_type.h"
#include "framework/values/any_value.h"

namespace Quillon::Events {

// The type test of typed reactions (ValueFits, ValueTypeName, ...) is in
// framework/core/variable_type.h.

engine::Value ToValue(const AnyValue& value);
AnyValue ToAnyValue(const engine::Value& value);

}  // namespace Quillon::Events
