/*
 * Carries one libcurl transfer from setup to response. Prepare opens the destination and
 * configures the handle, libcurl calls WriteBody and OnProgress while it runs, Conclude turns the
 * result code into the response, and ReleaseHandle comes last because Conclude still queries the
 * handle. libcurl holds the address of the Transfer and of its error buffer, so the object must
 * not move or die before the handle is freed. Conclude passes failures to DiscardFile, so that no
 * partial file is kept.
 */
#include "engine/net/curl_transfer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/net/url.h"

namespace engine::net_detail {
namespace {

// libcurl takes a return other than the offered byte count as a failed write and stops. The limit
// is tested before storing: with a cap of 100 and 90 written, 10 more bytes pass and 11 abort.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  if (t->written + bytes > t->options.maxBodyBytes) {
    // Conclude needs this flag and fileWriteFailed because both aborts reach it as the same
    // CURLE_WRITE_ERROR.
    t->bodyTooLarge = true;
    return 0;  // aborts the transfer with CURLE_WRITE_ERROR
  }
  if (t->file) {
    if (std::fwrite(data, 1, bytes, t->file) != bytes) {
      t->fileWriteFailed = true;
      return 0;
    }
  } else {
    t->body.append(data, bytes);
  }
  t->written += bytes;
  // Relaxed order is enough: the progress reader uses the number alone and infers nothing about
  // other data.
  t->received.store(t->written, std::memory_order_relaxed);
  return bytes;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // libcurl reports 0 while the size is unknown. Returning non-zero from here would abort the
  // transfer.
  if (dltotal > 0) t->total.store(static_cast<uint64_t>(dltotal), std::memory_order_relaxed);
  return 0;
}

long Milliseconds(std::chrono::milliseconds ms) {
  // libcurl reads 0 as its default or as no limit, so the shortest wait is 1 ms.
  return static_cast<long>(std::max<int64_t>(1, ms.count()));
}

std::string Detail(const Transfer& t, CURLcode code) {
  if (t.errorBuffer[0] != '\0') return t.errorBuffer;
  return curl_easy_strerror(code);
}

std::string TooLarge(const Transfer& t) {
  return "body too large: more than " + std::to_string(t.options.maxBodyBytes) + " bytes";
}

// Records where a redirect led when it left the requested host and port.
void NoteRedirect(Transfer& t) {
  long redirects = 0;
  char* effective = nullptr;
  curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_COUNT, &redirects);
  curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
  // The effective address belongs to the handle and must be used before that is freed.
  if (redirects <= 0 || !effective) return;
  std::string from = UrlOrigin(t.url);
  std::string to = UrlOrigin(effective);
  if (from != to) t.response.redirectedTo = to.empty() ? std::string("an unreadable address") : to;
}

}  // namespace

void Fail(HttpResponse& r, HttpError error, std::string text) {
  r.ok = false;
  r.error = error;
  r.errorText = std::move(text);
}

bool Prepare(Transfer& t) {
  t.response.url = t.url;
  if (!t.options.destinationFile.empty()) {
    t.file = std::fopen(t.options.destinationFile.c_str(), "wb");
    if (!t.file) {
      Fail(t.response, HttpError::FileError, "could not create " + t.options.destinationFile.string());
      return false;
    }
    // Set only after a successful open, so DiscardFile never removes a file that could not be
    // opened.
    t.createdFile = true;
  }
  CURL* easy = curl_easy_init();
  if (!easy) {
    // The destination may already be open here, so it is closed and removed before the failure is
    // reported.
    DiscardFile(t);
    Fail(t.response, HttpError::Other, "transfer failed: could not create a transfer handle");
    return false;
  }
  t.easy = easy;
  const HttpRequestOptions& o = t.options;
  curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, o.maxRedirects);
  // Signals are process-wide, so timeouts based on them do not suit a transfer thread.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(o.connectTimeout));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(o.totalTimeout));
  if (o.lowSpeedLimit > 0) {
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(o.lowSpeedLimit));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(std::max<int64_t>(1, o.lowSpeedTime.count())));
  }
  // curl_off_t is signed, so a larger cap is held to INT64_MAX. WriteBody enforces the cap too,
  // since a server may not announce a size.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(std::min<uint64_t>(o.maxBodyBytes, INT64_MAX)));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  // OnProgress is not called unless this is 0.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Quillon/1");
  return true;
}

void Conclude(Transfer& t, CURLcode code) {
  HttpResponse& r = t.response;
  r.url = t.url;
  r.bytesReceived = t.written;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = status;
  NoteRedirect(t);

  switch (code) {
    case CURLE_OK: {
      // Stays -1 when no length was announced, as with chunked replies; the count then has nothing
      // to be checked against.
      curl_off_t announced = -1;
      curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      // libcurl reports CURLE_OK for a 404 as well, so the status decides.
      if (status < 200 || status >= 300) {
        Fail(r, HttpError::HttpStatus, "HTTP error " + std::to_string(status));
      } else if (announced >= 0 && static_cast<uint64_t>(announced) != t.written) {
        Fail(r, HttpError::Truncated,
             "truncated body: received " + std::to_string(t.written) + " of " + std::to_string(announced) +
                 " bytes");
      } else {
        r.ok = true;
      }
      break;
    }
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      Fail(r, HttpError::ConnectionFailed, "connection failed: " + Detail(t, code));
      break;
    case CURLE_OPERATION_TIMEDOUT:  // also the low-speed limit
      Fail(r, HttpError::Timeout, "timed out: " + Detail(t, code));
      break;
    case CURLE_PARTIAL_FILE:
      Fail(r, HttpError::Truncated, "truncated body: " + Detail(t, code));
      break;
    case CURLE_FILESIZE_EXCEEDED:
      Fail(r, HttpError::BodyTooLarge, TooLarge(t));
      break;
    case CURLE_TOO_MANY_REDIRECTS:
      Fail(r, HttpError::TooManyRedirects, "too many redirects: " + Detail(t, code));
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      Fail(r, HttpError::InvalidUrl, "invalid address: " + Detail(t, code));
      break;
    case CURLE_WRITE_ERROR:
      if (t.bodyTooLarge) {
        Fail(r, HttpError::BodyTooLarge, TooLarge(t));
        break;
      }
      if (t.fileWriteFailed) {
        Fail(r, HttpError::FileError, "could not write " + t.options.destinationFile.string());
        break;
      }
      [[fallthrough]];
    default:
      Fail(r, HttpError::Other, "transfer failed: " + Detail(t, code));
      break;
  }

  if (r.ok && t.file) {
    // fclose flushes the last buffered bytes, so a full disk may show only here and turns success
    // into failure.
    bool closed = std::fclose(t.file) == 0;
    t.file = nullptr;
    if (!closed) Fail(r, HttpError::FileError, "could not write " + t.options.destinationFile.string());
  }
  if (r.ok) {
    r.body = std::move(t.body);
  } else {
    t.body.clear();
    DiscardFile(t);
  }
}

void ReleaseHandle(Transfer& t) {
  if (t.easy) curl_easy_cleanup(t.easy);
  t.easy = nullptr;
}

void DiscardFile(Transfer& t) {
  // The file is closed before removal, as some platforms refuse to delete an open one. Clearing
  // file and createdFile makes a second call do nothing.
  if (t.file) {
    std::fclose(t.file);
    t.file = nullptr;
  }
  if (t.createdFile) {
    std::error_code ec;
    std::filesystem::remove(t.options.destinationFile, ec);
    t.createdFile = false;
  }
}

}  // namespace engine::net_detail
