/*
 * Builds and examines http(s) addresses without shared state. Joining a path and testing the
 * scheme work character by character, while the origin is taken from libcurl's parser, whose
 * handle lives for one call.
 */
#include "engine/net/url.h"

#include <cctype>
#include <memory>

#include <curl/curl.h>

namespace engine {

std::string AppendUrlPath(std::string_view base, std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url(base);
  if (url.empty() || url.back() != '/') url += '/';
  for (char c : path) {
    auto u = static_cast<unsigned char>(c);
    bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~' || c == '/';
    // A "%" is not plain, so pass the path unencoded: "a b" becomes "a%20b", but "a%20b" becomes
    // "a%2520b".
    if (plain) {
      url += c;
    } else {
      url += '%';
      url += kHex[u >> 4];
      url += kHex[u & 15];
    }
  }
  return url;
}

bool HasHttpScheme(std::string_view url) {
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    // Only the address is lowered, so `prefix` must be lower case.
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

std::string UrlOrigin(std::string_view url) {
  struct Free {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
  };
  std::unique_ptr<CURLU, Free> parsed(curl_url());
  // The copy supplies the terminating zero that a string_view need not have.
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
    return {};
  auto part = [&](CURLUPart which, unsigned flags) {
    char* text = nullptr;
    std::string out;
    if (curl_url_get(parsed.get(), which, &text, flags) == CURLUE_OK && text) out = text;
    // libcurl allocates `text`, so it is freed here after copying; curl_free accepts null.
    curl_free(text);
    return out;
  };
  std::string scheme = part(CURLUPART_SCHEME, 0);
  std::string host = part(CURLUPART_HOST, 0);
  // The flag yields the scheme's port when none is written, such as 443 for https.
  std::string port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (scheme.empty() || host.empty()) return {};
  return scheme + "://" + host + (port.empty() ? "" : ":" + port);
}

}  // namespace engine
