/*
 * Settles a bundle request either from the cache or by a download. The constructor leaves
 * transfer_ empty when the answer is already known, success or failure; otherwise await_resume
 * commits the finished file to the cache and opens it. The result is moved out, so await_resume is
 * for one call.
 */
#include "engine/net/bundle_download.h"

#include <system_error>
#include <utility>

namespace engine {

BundleFetch::BundleFetch(HttpService& http, BundleCache& cache, BundleRequest request)
    : cache_(cache), request_(std::move(request)) {
  std::string why;
  if (!IsSafeBundleName(request_.name, &why)) {
    answer_.error = "Bundle \"" + request_.name + "\" rejected: " + why;
    return;
  }
  if (cache_.Has(request_.name, request_.version)) {
    answer_.archive = cache_.Open(request_.name, request_.version, answer_.error);
    if (answer_.archive) {
      answer_.ok = true;
      answer_.fromCache = true;
      answer_.error.clear();
      return;
    }
    // Damaged on the device since it was stored: drop it and download again.
    cache_.Remove(request_.name, request_.version);
    answer_.error.clear();
  }
  if (request_.cacheOnly) {
    answer_.error = "not in the device cache";
    return;
  }
  temporary_ = cache_.TemporaryPathFor(request_.name);
  HttpRequestOptions options = request_.http;
  // A destination set by the caller is overridden, because Commit takes the file from temporary_.
  options.destinationFile = temporary_;
  transfer_.emplace(http, request_.url, std::move(options));
}

BundleFetch::~BundleFetch() {
  // An unfinished transfer is left to its own destructor, and the file of a taken one was already
  // dealt with in await_resume.
  if (transfer_ && transfer_->Finished() && !taken_) {
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
  }
}

BundleResult BundleFetch::await_resume() {
  if (!transfer_) return std::move(answer_);
  HttpResponse response = transfer_->await_resume();
  taken_ = true;
  BundleResult result;
  if (!response.ok) {
    result.httpError = response.error;
    result.error = response.errorText;
  } else if (cache_.Commit(request_.name, request_.version, temporary_, request_.expect, result.error)) {
    result.archive = cache_.Open(request_.name, request_.version, result.error);
    // A committed file that does not open is still a failure, with the error from Open.
    result.ok = result.archive != nullptr;
  }
  if (result.ok) result.error.clear();
  return result;
}

}  // namespace engine
