#pragma once
// Conditions compare a named value against a DynamicValue; criteria chain
// conditions with And / Or.
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/dynamic_value.h"

namespace Quillon {

enum class ConditionalType : int { And = 0, Or = 1 };

struct Condition {
  std::string key;
  ComparisonMode mode = ComparisonMode::Equal;
  DynamicValue value;

  std::string ValueType() const { return value.ValueSetType(); }
  bool Compare(const AnyValue& check) const { return value.Compare(check, mode); }
};

struct Criteria {
  ConditionalType conditionalType = ConditionalType::And;
  Condition condition;

  // False for an empty list. Otherwise, from true, in order: And takes the
  // condition's result while the running result is true; Or answers true at
  // once when the running result is true, else takes the condition's result.
  // A value missing from `values` is checked as the default of the
  // condition's value type.
  static bool Check(const std::vector<Criteria>& criteria,
                    const std::unordered_map<std::string, AnyValue>& values);
};

}  // namespace Quillon
