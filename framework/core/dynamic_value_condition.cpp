#include "framework/core/dynamic_value_condition.h"

namespace Quillon {

bool Criteria::Check(const std::vector<Criteria>& criteria,
                     const std::unordered_map<std::string, AnyValue>& values) {
  if (criteria.empty()) return false;
  bool result = true;
  for (const Criteria& entry : criteria) {
    auto evaluate = [&] {
      auto it = values.find(entry.condition.key);
      return entry.condition.Compare(
          it != values.end() ? it->second : DynamicValue::GetDefault(entry.condition.ValueType()));
    };
    if (entry.conditionalType == ConditionalType::And) {
      if (result) result = evaluate();
    } else {
      if (result) return true;
      result = evaluate();
    }
  }
  return result;
}

}  // namespace Quillon
