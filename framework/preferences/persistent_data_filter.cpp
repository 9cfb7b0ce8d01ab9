/*
 * Decides on each enabling whether one stored preference meets a check, then applies the result to
 * the component's own scene object. The type held by `checkValue` picks the reader of the store,
 * and the default is unboxed to that same type.
 */
#include "framework/preferences/persistent_data_filter.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/persistence/persistent_data.h"

namespace Quillon::Utility {

bool PreferenceFilter::Passes() const {
  const PreferenceControl* control = filter.get();
  if (!control) {
    engine::Log::Error("PreferenceFilter on " + gameObject().GetName() + " has no preference to check");
    return false;
  }
  const std::string& key = control->PreferenceKey();
  const AnyValue check = checkValue.Value();
  // Where Unbox finds no value of the wanted type in the default, the read falls back to false, 0,
  // 0.0 or an empty string.
  const AnyValue fallback = defaultValue.Value();
  if (std::holds_alternative<bool>(check)) {
    int32_t stored = PersistentData::GetInt(key, Unbox<bool>(fallback).value_or(false) ? 1 : 0);
    return stored != 0;
  }
  if (std::holds_alternative<int32_t>(check))
    return checkValue.Compare(PersistentData::GetInt(key, Unbox<int32_t>(fallback).value_or(0)), compareMode);
  if (std::holds_alternative<float>(check))
    return checkValue.Compare(PersistentData::GetFloat(key, Unbox<float>(fallback).value_or(0.0f)),
                              compareMode);
  // Strings are tested for equality alone; `compareMode` plays no part here.
  if (const auto* text = std::get_if<std::string>(&check))
    return PersistentData::GetString(key, Unbox<std::string>(fallback).value_or(std::string())) == *text;
  return false;
}

void PreferenceFilter::OnEnable() {
  // Evaluated before the action, which may disable or destroy the object that carries this filter.
  const bool pass = Passes();
  ApplyStateMethod(filterPassAction, gameObject(), pass);
  if (filterPassAction == StateMethod::None && pass) onFilterCustomPass.Invoke();
}

}  // namespace Quillon::Utility

using Quillon::Utility::PreferenceFilter;
REFLECT_TYPE(PreferenceFilter, engine::Component) {
  type.Field("filterPassAction", &PreferenceFilter::filterPassAction);
  type.Field("filter", &PreferenceFilter::filter);
  type.Field("checkValue", &PreferenceFilter::checkValue);
  type.Field("defaultValue", &PreferenceFilter::defaultValue);
  type.Field("compareMode", &PreferenceFilter::compareMode);
  type.Field("onFilterCustomPass", &PreferenceFilter::onFilterCustomPass);
}
