#pragma once
// Fetches one asset bundle through the device cache, for a routine to await:
//
//   engine::BundleResult r = co_await engine::FetchBundle(http, cache, request);
//
// A bundle already cached with the same name and version is opened from the
// cache without contacting the server (the await does not wait); otherwise
// it is downloaded straight into a temporary file of the cache, checked,
// moved into place and opened.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/bundle_archive.h"
#include "engine/assets/bundle_cache.h"
#include "engine/net/http_service.h"

namespace engine {

struct BundleRequest {
  std::string url;       // where the bundle is served
  std::string name;      // its name in the cache (checked with IsSafeBundleName)
  uint32_t version = 0;  // the cache version
  BundleExpectation expect;
  HttpRequestOptions http;  // timeouts and size cap; the destination file is set here
  // Answer from the device cache only: a bundle that is not there fails
  // ("not in the device cache") without a request.
  bool cacheOnly = false;
};

struct BundleResult {
  bool ok = false;
  std::unique_ptr<BundleArchive> archive;
  bool fromCache = false;  // true when no download happened
  HttpError httpError = HttpError::None;
  std::string error;  // empty when ok
};

// The awaitable of FetchBundle. A download not finished when it goes is
// cancelled; a finished one that was never taken is removed, so a stopped
// routine leaves nothing in the cache. `http` and `cache` must outlive it.
class [[nodiscard]] BundleFetch {
 public:
  BundleFetch(HttpService& http, BundleCache& cache, BundleRequest request);
  ~BundleFetch();
  BundleFetch(const BundleFetch&) = delete;
  BundleFetch& operator=(const BundleFetch&) = delete;

  bool await_ready() const noexcept { return !transfer_ || transfer_->Finished(); }
  void await_suspend(Routine::Handle h) noexcept { transfer_->await_suspend(h); }
  BundleResult await_resume();

 private:
  BundleCache& cache_;
  BundleRequest request_;
  std::filesystem::path temporary_;
  BundleResult answer_;  // when no download is needed
  bool taken_ = false;
  std::optional<HttpTransfer> transfer_;  // last: cancelled before the rest goes
};

inline BundleFetch FetchBundle(HttpService& http, BundleCache& cache, BundleRequest request) {
  return BundleFetch(http, cache, std::move(request));
}

}  // namespace engine
