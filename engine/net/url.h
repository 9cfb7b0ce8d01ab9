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

// "scheme://host:port" of an address, the port filled in from the scheme
// when it is not given; empty when the address does not parse. Carries no
// user name, password, path or query, so it is safe to log.
std::string UrlOrigin(std::string_view url);

}  // namespace engine
