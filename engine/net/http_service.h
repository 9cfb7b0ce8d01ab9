#pragma once
// The HTTP service of a world: HTTP GETs, run by one transfer thread per
// world that drives libcurl's multi interface for all of them. Finished
// transfers are handed to the main thread at the start of each frame (the
// world calls Dispatch), where routines waiting for them resume and
// callbacks run.
//
//   engine::Routine FetchNotice(engine::HttpService& http, std::string url) {
//     engine::HttpResponse r = co_await http.Get(url);
//     if (r.ok) Show(r.body);
//   }
//   ...
//   host.StartRoutine(FetchNotice(engine::World::Current().Service<engine::HttpService>(), url));
//
// Only http and https are used, for the first request and for redirects; a
// redirect that ends on another host or port is logged as a warning. When
// the service goes (with its world), transfers in flight are cancelled, their
// files removed, and no callback runs. Main thread only, except the
// transfer thread inside.
#include <memory>
#include <string>

#include "engine/net/http_types.h"
#include "engine/routine/routine.h"

namespace engine {

class HttpService;

// One GET that a routine awaits: `co_await` answers its HttpResponse once the
// transfer has been handed to the main thread. The transfer starts when the
// object is made (so several can run side by side before they are awaited)
// and is cancelled when the object goes unfinished, which is what happens
// when the awaiting routine is stopped. It lives in the routine's frame and
// allocates no wait of its own.
class [[nodiscard]] HttpTransfer {
 public:
  HttpTransfer(HttpService& http, std::string url, HttpRequestOptions options = {});
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  HttpRequestId id() const { return id_; }
  bool Finished() const { return finished_; }

  bool await_ready() const noexcept { return finished_; }
  void await_suspend(Routine::Handle h) noexcept {
    detail::RecordCondition(h.promise(), &IsFinished, this, true);
  }
  HttpResponse await_resume() { return std::move(response_); }

 private:
  friend class HttpService;
  static bool IsFinished(const void* self) { return static_cast<const HttpTransfer*>(self)->finished_; }

  HttpService* http_;  // null once the service is gone
  HttpRequestId id_ = 0;
  bool finished_ = false;
  HttpResponse response_;
};

class HttpService {
 public:
  HttpService();
  // Cancels every transfer in flight: no callback runs, no awaiting routine
  // resumes, no partial file stays.
  ~HttpService();
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  // Starts a GET for a routine to await (see HttpTransfer).
  HttpTransfer Get(std::string url, HttpRequestOptions options = {}) {
    return HttpTransfer(*this, std::move(url), std::move(options));
  }
  // Starts a GET whose callback runs from a later Dispatch. Answers an id > 0.
  HttpRequestId Get(std::string url, HttpRequestOptions options, HttpCallback onComplete);

  // Hands finished transfers to the calling (main) thread: their awaiting
  // routines may resume and their callbacks run. The world calls it at the
  // start of every frame; answers how many were handed over. Allocates
  // nothing when nothing finished.
  size_t Dispatch();

  // Progress of a transfer that has not been handed over yet; an unknown id
  // (or one already handed over) reads as finished.
  HttpProgress Progress(HttpRequestId id) const;
  // Abandons a transfer: it stops, its file is removed, nothing is handed over.
  void Cancel(HttpRequestId id);
  // Transfers started and not yet handed over.
  size_t PendingCount() const;

 private:
  friend class HttpTransfer;
  HttpRequestId Start(std::string url, HttpRequestOptions options, HttpCallback onComplete,
                      HttpTransfer* waiter);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

inline HttpTransfer::HttpTransfer(HttpService& http, std::string url, HttpRequestOptions options)
    : http_(&http), id_(http.Start(std::move(url), std::move(options), nullptr, this)) {}

inline HttpTransfer::~HttpTransfer() {
  if (http_ && !finished_) http_->Cancel(id_);
}

}  // namespace engine
