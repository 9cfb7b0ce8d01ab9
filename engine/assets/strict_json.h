#pragma once
// Strict reading of small JSON records that come from outside (a server, a
// file on the device): members must exist and have exactly the expected type,
// and a failure names the document and the member, for example
//   AssetList.json: "list[2].version" must be an unsigned 32-bit integer
// Used by the readers of the asset list and of the bundle manifest.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine::strict_json {

// Thrown by the helpers below; readers catch it and turn it into their error.
struct FieldError {
  std::string text;
};

[[noreturn]] void Fail(std::string_view document, const std::string& field, const std::string& problem);

// Parses `text` (at most `maxBytes` long) into an object; throws FieldError.
nlohmann::json ParseObject(std::string_view document, std::string_view text, size_t maxBytes);

const nlohmann::json& Member(std::string_view document, const nlohmann::json& object, const char* key,
                             const std::string& field);
uint32_t Uint32(std::string_view document, const nlohmann::json& value, const std::string& field);
uint64_t Uint64(std::string_view document, const nlohmann::json& value, const std::string& field);
std::string String(std::string_view document, const nlohmann::json& value, const std::string& field);
// An array of at most `maxItems` items.
const nlohmann::json& Array(std::string_view document, const nlohmann::json& value, const std::string& field,
                            size_t maxItems);
// A bundle name that passes IsSafeBundleName.
std::string BundleName(std::string_view document, const nlohmann::json& value, const std::string& field);

}  // namespace engine::strict_json
