#pragma once
// HTTP GET downloads on a worker thread (libcurl). Finished transfers are
// queued and handed to the main thread: the main loop calls
// DispatchHttpTransfers() (or a client's Poll()) every frame, which runs the
// completion callbacks on the calling thread.
//
// Only http and https are used, for the first request and for redirects. Every
// failure (bad address, refused connection, timeout, HTTP status >= 400,
// truncated or oversized body) is reported as a failed HttpResponse with a
// readable message, never as success.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace engine {

enum class HttpError {
  None,
  InvalidUrl,        // not an http(s) address, or malformed
  ConnectionFailed,  // refused, unreachable, name not resolved
  Timeout,           // connect or total timeout hit
  HttpStatus,        // the server answered with a status >= 400
  BodyTooLarge,      // the body exceeded HttpRequestOptions::maxBodyBytes
  Truncated,         // the connection closed before the announced length arrived
  TooManyRedirects,
  FileError,  // the destination file could not be written
  Other,
};

std::string_view HttpErrorName(HttpError error);

struct HttpRequestOptions {
  std::chrono::milliseconds connectTimeout{10'000};
  std::chrono::milliseconds totalTimeout{60'000};
  uint64_t maxBodyBytes = 64ull << 20;
  long maxRedirects = 5;
  // When set, the body is streamed into this file instead of memory. The file
  // is created (or truncated) when the transfer starts and removed again when
  // the transfer fails, so a failed download never leaves a partial file.
  std::filesystem::path destinationFile;
};

struct HttpResponse {
  bool ok = false;  // complete body and a 2xx status
  HttpError error = HttpError::None;
  std::string errorText;  // empty when ok
  long status = 0;        // HTTP status, 0 when no answer arrived
  std::string url;        // the requested address
  std::string body;       // empty when streamed to a file
  uint64_t bytesReceived = 0;
};

struct HttpProgress {
  uint64_t received = 0;
  uint64_t total = 0;  // 0 while unknown
  bool finished = false;
  // 0..1: received/total while the length is known, 0 while unknown, 1 once finished.
  float Fraction() const;
};

using HttpRequestId = uint64_t;
using HttpCallback = std::function<void(HttpResponse&&)>;

class HttpClient {
 public:
  HttpClient();
  // Stops the worker and abandons outstanding transfers (their callbacks never run).
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a GET; the callback runs from a later Poll(). Answers an id > 0.
  HttpRequestId Get(std::string url, HttpCallback onComplete, HttpRequestOptions options = {});

  // Queues an action that runs from the next Poll(), after transfers finished
  // before it. Lets callers answer some requests at once (a cache hit) without
  // running callbacks from inside the call that made the request.
  void Post(std::function<void()> action);

  // Runs the callbacks of finished transfers and posted actions on the calling
  // thread. Answers how many ran. A callback must not destroy the client
  // that runs it.
  size_t Poll();

  // Progress of a transfer that has not been handed over yet; an unknown id
  // (or one already handed over by Poll) reads as finished.
  HttpProgress Progress(HttpRequestId id) const;

  // Abandons a transfer: it stops, its file is removed and its callback never runs.
  void Cancel(HttpRequestId id);

  // Transfers started and not yet handed over by Poll, plus posted actions.
  size_t PendingCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// `base` + "/" + `path`, where each "/"-separated part of `path` is
// percent-encoded (letters, digits and "-._~" stay as they are) and a trailing
// "/" of `base` is not doubled.
std::string AppendUrlPath(std::string_view base, std::string_view path);

// Polls every live client: the main loop calls this once per frame, so that
// finished transfers are handed over on the main thread.
size_t DispatchHttpTransfers();

}  // namespace engine
