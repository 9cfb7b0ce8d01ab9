#pragma once
// Small helpers for the http(s) addresses that transfers use.
#include <string>
#include <string_view>

namespace engine {

// `base` + "/" + `path`, where each "/"-separated part of `path` is
// percent-encoded (letters, digits and "-._~" stay as they are) and a trailing
// "/" of `base` is not doubled.
std::string AppendUrlPath(std::string_view base, std::string_view path);

// True when the address starts with "http://" or "https://" (any case).
bool HasHttpScheme(std::string_view url);

}  // namespace engine
