#pragma once
// Fetches one asset bundle through the device cache: a bundle already cached
// with the same name and version is opened from the cache without contacting
// the server; otherwise it is downloaded straight into a temporary file of the
// cache, checked, moved into place and opened.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/bundle_archive.h"
#include "engine/assets/bundle_cache.h"
#include "engine/net/http_client.h"

namespace engine {

struct BundleRequest {
  std::string url;       // where the bundle is served
  std::string name;      // its name in the cache (checked with IsSafeBundleName)
  uint32_t version = 0;  // the cache version
  BundleExpectation expect;
  HttpRequestOptions http;  // timeouts and size cap; the destination file is set here
};

struct BundleResult {
  bool ok = false;
  std::unique_ptr<BundleArchive> archive;
  bool fromCache = false;  // true when no download happened
  HttpError httpError = HttpError::None;
  std::string error;  // empty when ok
};

using BundleCallback = std::function<void(BundleResult&&)>;

// Starts a fetch; the callback runs from a later HttpClient::Poll() in every
// case, also for a cache hit. Answers the transfer id for HttpClient::Progress
// and Cancel, or 0 when no transfer was needed. `client` and `cache` must
// outlive the fetch.
HttpRequestId FetchBundle(HttpClient& client, BundleCache& cache, BundleRequest request,
                          BundleCallback onComplete);

}  // namespace engine
