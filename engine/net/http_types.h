#pragma once
// What an HTTP GET is asked to do and what it answers. Every failure (bad
// address, refused connection, timeout, a stalled server, HTTP status >= 400,
// truncated or oversized body) is a failed HttpResponse with a readable
// message, never a success.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class HttpError {
  None,
  InvalidUrl,        // not an http(s) address, or malformed
  ConnectionFailed,  // refused, unreachable, name not resolved
  Timeout,           // connect or total timeout hit, or slower than the low-speed limit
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
  // A transfer that moves fewer than `lowSpeedLimit` bytes per second for
  // `lowSpeedTime` fails as a timeout, so that a server that trickles its
  // answer cannot hold a transfer for the whole total timeout. A limit of 0
  // turns the check off.
  uint32_t lowSpeedLimit = 1024;
  std::chrono::seconds lowSpeedTime{10};
  uint64_t maxBodyBytes = 64ull << 20;
  long maxRedirects = 5;
  // When set, the body is streamed into this file instead of memory. The file
  // is created (or truncated) when the transfer starts and removed again when
  // the transfer fails or is cancelled, so a failed download never leaves a
  // partial file.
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
  // Where the last redirect led, as "scheme://host:port", when it was
  // another host or port than the requested address; empty otherwise.
  std::string redirectedTo;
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

}  // namespace engine
