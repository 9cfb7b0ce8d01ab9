/*
 * Checks JSON values one at a time and throws FieldError at the first that does not fit. A reader
 * calls ParseObject, picks values with Member and passes each to a typed helper, handing along the
 * field's full path for the message.
 */
#include "engine/assets/strict_json.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/assets/bundle_cache.h"

namespace engine::strict_json {

using nlohmann::json;

void Fail(std::string_view document, const std::string& field, const std::string& problem) {
  throw FieldError{std::string(document) + ": \"" + field + "\" " + problem};
}

json ParseObject(std::string_view document, std::string_view text, size_t maxBytes) {
  if (text.size() > maxBytes)
    throw FieldError{std::string(document) + ": larger than " + std::to_string(maxBytes) + " bytes"};
  // Without exceptions from the parser: a discarded value marks a syntax error.
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) throw FieldError{std::string(document) + ": not valid JSON"};
  if (!parsed.is_object()) throw FieldError{std::string(document) + ": the document must be a JSON object"};
  return parsed;
}

const json& Member(std::string_view document, const json& object, const char* key, const std::string& field) {
  // A member set to null counts as present and fails later in the typed helper. The result refers
  // into object, which must outlive it.
  auto it = object.find(key);
  if (it == object.end()) Fail(document, field, "is missing");
  return *it;
}

uint64_t Uint64(std::string_view document, const json& value, const std::string& field) {
  // The values -1, 1.0 and "5" are all refused, and so is an integer too large for 64 bits, which
  // the parser keeps as a floating-point number.
  if (!value.is_number_unsigned()) Fail(document, field, "must be an unsigned integer");
  return value.get<uint64_t>();
}

uint32_t Uint32(std::string_view document, const json& value, const std::string& field) {
  // The type test comes first so that get reads a real unsigned value; 4294967295 passes and
  // 4294967296 fails.
  if (!value.is_number_unsigned() || value.get<uint64_t>() > std::numeric_limits<uint32_t>::max())
    Fail(document, field, "must be an unsigned 32-bit integer");
  return static_cast<uint32_t>(value.get<uint64_t>());
}

std::string String(std::string_view document, const json& value, const std::string& field) {
  if (!value.is_string()) Fail(document, field, "must be a string");
  return value.get<std::string>();
}

const json& Array(std::string_view document, const json& value, const std::string& field, size_t maxItems) {
  if (!value.is_array()) Fail(document, field, "must be an array");
  if (value.size() > maxItems)
    Fail(document, field,
         "has " + std::to_string(value.size()) + " items, more than " + std::to_string(maxItems));
  return value;
}

std::string BundleName(std::string_view document, const json& value, const std::string& field) {
  std::string name = String(document, value, field);
  std::string why;
  // BundleManifest::Make checks names too; testing here lets the error name the exact member, such
  // as "bundles[2].name".
  if (!IsSafeBundleName(name, &why)) Fail(document, field, "is not a safe bundle name: " + why);
  return name;
}

}  // namespace engine::strict_json
