#pragma once
// The JSON form of the save-data exchange, as the online profile holds it:
// an object whose member names are preference keys and whose members are
// objects with "key" (the owner's name) and "value" (a number or a string).
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "framework/persistence/save_data.h"

namespace Quillon {

nlohmann::json SaveDataToJson(const SaveDataMap& data);
// The map, or nullopt with `error` set when the document is not of that
// shape (a member that is no {"key": text, "value": number, text or null}).
// The whole document is refused then: a partial map would make every owner
// it misses reset its entries to their defaults.
std::optional<SaveDataMap> SaveDataFromJson(const nlohmann::json& json, std::string& error);

}  // namespace Quillon
