/*
 * Turns the save-data map into its JSON object and back. Writing makes one member per map entry;
 * reading checks the members in turn and gives up at the first that does not fit, so the caller
 * gets either all the entries or none.
 */
#include "framework/persistence/save_data_json.h"

#include <nlohmann/json.hpp>

namespace Quillon {

nlohmann::json SaveDataToJson(const SaveDataMap& data) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [prefsKey, pair] : data) {
    nlohmann::json value;
    // An entry that holds no value leaves `value` null, which the reader turns back into
    // monostate.
    std::visit(
        [&](const auto& held) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(held)>, std::monostate>) value = held;
        },
        pair.value);
    out[prefsKey] = {{"key", pair.key}, {"value", value}};
  }
  return out;
}

std::optional<SaveDataMap> SaveDataFromJson(const nlohmann::json& json, std::string& error) {
  if (!json.is_object()) {
    error = "save data is not a JSON object";
    return std::nullopt;
  }
  SaveDataMap data;
  for (const auto& item : json.items()) {
    const std::string& prefsKey = item.key();
    const nlohmann::json& member = item.value();
    auto fail = [&](const std::string& why) {
      error = "save data entry \"" + prefsKey + "\" " + why;
      return std::nullopt;
    };
    if (!member.is_object()) return fail("is not an object");
    auto key = member.find("key");
    if (key == member.end() || !key->is_string()) return fail("has no text \"key\"");
    SaveDataKeyValuePair pair{key->get<std::string>(), std::monostate{}};
    auto value = member.find("value");
    if (value == member.end() || value->is_null()) {
      // none
    } else if (value->is_number_integer() && !value->is_number_unsigned()) {
      pair.value = value->get<int64_t>();
    } else if (value->is_number_unsigned()) {
      // The parser stores a non-negative integer as unsigned, so a parsed 5 comes through here and
      // a parsed -5 through the branch above.
      uint64_t number = value->get<uint64_t>();
      // 9223372036854775807 still fits int64; anything larger becomes a double and may lose its
      // low digits.
      if (number <= static_cast<uint64_t>(INT64_MAX)) pair.value = static_cast<int64_t>(number);
      else pair.value = static_cast<double>(number);
    } else if (value->is_number_float()) {
      pair.value = value->get<double>();
    } else if (value->is_string()) {
      pair.value = value->get<std::string>();
    } else {
      return fail("has a \"value\" that is no number or text");
    }
    data.emplace(prefsKey, std::move(pair));
  }
  return data;
}

}  // namespace Quillon
