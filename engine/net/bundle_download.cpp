#include "engine/net/bundle_download.h"

#include <utility>

namespace engine {

HttpRequestId FetchBundle(HttpClient& client, BundleCache& cache, BundleRequest request,
                          BundleCallback onComplete) {
  auto answer = [&client, &onComplete](BundleResult result) {
    auto shared = std::make_shared<BundleResult>(std::move(result));
    client.Post([callback = std::move(onComplete), shared]() mutable {
      if (callback) callback(std::move(*shared));
    });
  };

  std::string why;
  if (!IsSafeBundleName(request.name, &why)) {
    BundleResult result;
    result.error = "Bundle \"" + request.name + "\" rejected: " + why;
    answer(std::move(result));
    return 0;
  }

  if (cache.Has(request.name, request.version)) {
    BundleResult result;
    result.archive = cache.Open(request.name, request.version, result.error);
    if (result.archive) {
      result.ok = true;
      result.fromCache = true;
      answer(std::move(result));
      return 0;
    }
    // Damaged on the device since it was stored: drop it and download again.
    cache.Remove(request.name, request.version);
  }

  std::filesystem::path temporary = cache.TemporaryPathFor(request.name);
  request.http.destinationFile = temporary;
  std::string url = request.url;
  HttpRequestOptions options = request.http;
  return client.Get(
      std::move(url),
      [&cache, request = std::move(request), temporary,
       callback = std::move(onComplete)](HttpResponse&& response) {
        BundleResult result;
        if (!response.ok) {
          result.httpError = response.error;
          result.error = response.errorText;
        } else if (cache.Commit(request.name, request.version, temporary, request.expect, result.error)) {
          result.archive = cache.Open(request.name, request.version, result.error);
          result.ok = result.archive != nullptr;
        }
        if (result.ok) result.error.clear();
        if (callback) callback(std::move(result));
      },
      std::move(options));
}

}  // namespace engine
