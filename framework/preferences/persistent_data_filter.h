#pragma once
// PreferenceFilter: each time it is enabled, compares one preference (named
// by a PreferenceControl) with a check value and, by its action, keeps its
// scene object active only when the check passes, destroys the object when
// it fails, or runs its custom reactions when it passes.
#include <functional>
#include <vector>

#include "engine/reflect/reaction_list.h"
#include "engine/scene/component.h"
#include "framework/core/dynamic_value.h"
#include "framework/core/state_method.h"
#include "framework/preferences/persistent_data_control.h"

namespace Quillon::Utility {

using Quillon::StateMethod;

class PreferenceFilter : public engine::ComponentOf<PreferenceFilter> {
 public:
  StateMethod filterPassAction = StateMethod::Disable;
  engine::Ref<PreferenceControl> filter;
  DynamicValue checkValue;    // its type selects how the preference is read
  DynamicValue defaultValue;  // used when the preference is absent
  ComparisonMode compareMode = ComparisonMode::Equal;
  engine::ReactionList onFilterCustomPass;  // run on a pass when filterPassAction is None

  // By the type of checkValue: boolean passes when the stored integer (the
  // default as 1 or 0) is not 0; integer and float compare the stored number
  // with checkValue (GreaterThan: stored > checkValue); string passes on an
  // exact match; any other type fails. Without a filter asset it fails.
  bool Passes() const;

  void OnEnable() override;
};

}  // namespace Quillon::Utility
