/*
 * Evaluates a criteria list from left to right with one running result and no precedence of And
 * over Or, and registers both records for authored data.
 */
#include "framework/core/dynamic_value_condition.h"

#include "engine/reflect/type_builder.h"

namespace Quillon {

bool Criteria::Check(const std::vector<Criteria>& criteria,
                     const std::unordered_map<std::string, AnyValue>& values) {
  if (criteria.empty()) return false;
  bool result = true;
  for (const Criteria& entry : criteria) {
    // Kept as a lambda so that Compare, which can throw, runs only when its result is needed.
    auto evaluate = [&] {
      auto it = values.find(entry.condition.key);
      return entry.condition.Compare(
          it != values.end() ? it->second : DynamicValue::GetDefault(entry.condition.ValueType()));
    };
    if (entry.conditionalType == ConditionalType::And) {
      if (result) result = evaluate();
    } else {
      // For A, Or B, And C: a true A answers true here without looking at C.
      if (result) return true;
      result = evaluate();
    }
  }
  return result;
}

}  // namespace Quillon

REFLECT_RECORD(Quillon::Condition) {
  type.Field("key", &Quillon::Condition::key);
  type.Field("mode", &Quillon::Condition::mode);
  type.Field("value", &Quillon::Condition::value);
}
REFLECT_RECORD(Quillon::Criteria) {
  type.Field("conditionalType", &Quillon::Criteria::conditionalType);
  type.Field("condition", &Quillon::Criteria::condition);
}
