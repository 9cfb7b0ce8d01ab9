#pragma once
// One libcurl transfer of the HTTP service: the easy handle with its options,
// the body or destination file it fills, and the response made from its
// outcome. Used by the service's transfer thread only (http_service.cpp);
// `received` and `total` are read by the main thread for progress.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include <curl/curl.h>

#include "engine/net/http_types.h"

namespace engine::net_detail {

struct Transfer {
  HttpRequestId id = 0;
  std::string url;
  HttpRequestOptions options;
  CURL* easy = nullptr;
  FILE* file = nullptr;
  bool createdFile = false;  // only a file this transfer created is ever removed
  std::string body;
  uint64_t written = 0;
  bool bodyTooLarge = false;
  bool fileWriteFailed = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::atomic<uint64_t> received{0};
  std::atomic<uint64_t> total{0};
  HttpResponse response;  // complete once the transfer is handed to the main thread
};

void Fail(HttpResponse& r, HttpError error, std::string text);

// Opens the destination file (if any) and makes the easy handle with every
// option set. False, with the response filled, when either fails.
bool Prepare(Transfer& t);
// Fills the response from the outcome of the finished easy handle; a failed
// transfer's file is removed.
void Conclude(Transfer& t, CURLcode code);
// Frees the easy handle (after it was taken off the multi handle).
void ReleaseHandle(Transfer& t);
// Closes and removes the file this transfer created, if any.
void DiscardFile(Transfer& t);

}  // namespace engine::net_detail
