#pragma once
// Internal to the content loader: reading the plain value kinds (everything
// but references) from JSON, with errors that say what was expected.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/reflect/value.h"

namespace engine::content_detail {

// Thrown while a document is read; the loader turns it into its ContentError.
struct Failure {
  std::string path;
  std::string message;
};
[[noreturn]] void Fail(std::string path, std::string message);

std::string JoinPath(const std::string& path, std::string_view key);
std::string JoinIndex(const std::string& path, size_t index);
// "got \"fast\"", "got 3.5", "got an object", "got null".
std::string Got(const nlohmann::json& json);

// Parses a value of a plain kind (not a reference, key or array). `what`
// starts the message: "field 'speed' of Gadget".
Value ParsePlainValue(const nlohmann::json& json, ValueKind kind, const std::string& path,
                      const std::string& what);

int32_t ParseInt(const nlohmann::json& json, const std::string& path, const std::string& what);
float ParseFloat(const nlohmann::json& json, const std::string& path, const std::string& what);
const std::string& ParseString(const nlohmann::json& json, const std::string& path, const std::string& what);

// Checks that `object` is a JSON object whose members are all in `allowed`.
void ExpectMembers(const nlohmann::json& object, std::initializer_list<std::string_view> allowed,
                   const std::string& path, const std::string& what);

}  // namespace engine::content_detail
