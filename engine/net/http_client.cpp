/*
 * Runs each client's HTTP downloads on a worker thread of its own and hands results back on the
 * thread that calls Poll. Get queues a Transfer and wakes the worker; Run starts it, drives
 * libcurl, concludes it and puts it in done; Poll then runs the callback. The live map decides
 * what still counts: Cancel erases the id there, and both Finish and Poll drop a transfer whose id
 * is gone. The mutex guards the queues, the map and the counters, and is released before callbacks
 * run, so these may call back into the client.
 */
#include "engine/net/http_client.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include <curl/curl.h>

namespace engine {

std::string_view HttpErrorName(HttpError error) {
  switch (error) {
    case HttpError::None:
      return "none";
    case HttpError::InvalidUrl:
      return "invalid address";
    case HttpError::ConnectionFailed:
      return "connection failed";
    case HttpError::Timeout:
      return "timed out";
    case HttpError::HttpStatus:
      return "HTTP error";
    case HttpError::BodyTooLarge:
      return "body too large";
    case HttpError::Truncated:
      return "truncated body";
    case HttpError::TooManyRedirects:
      return "too many redirects";
    case HttpError::FileError:
      return "file error";
    case HttpError::Other:
      return "transfer failed";
  }
  return "transfer failed";
}

float HttpProgress::Fraction() const {
  // Progress answers zero counts with finished set, so this test must come before the one for an
  // unknown total.
  if (finished) return 1.0f;
  if (total == 0) return 0.0f;
  // Received 50 of 200 gives 0.25; the minimum holds the result at 1 if more arrives than was
  // announced.
  return static_cast<float>(std::min(received, total)) / static_cast<float>(total);
}

namespace {

void GlobalInitOnce() {
  // Global setup has to precede the first handle, and several clients may be made, so call_once
  // runs it for the first alone.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HasHttpScheme(std::string_view url) {
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

// State of one transfer shared by the worker (which fills it) and the main
// thread (which reads progress). The callback is kept on the main side only,
// so that it is never run or destroyed on the worker.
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
  // The worker writes this and total during the transfer while Progress reads them, hence atomic.
  std::atomic<uint64_t> received{0};
  std::atomic<uint64_t> total{0};
  HttpResponse response;  // filled by the worker before the transfer is queued
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  if (t->written + bytes > t->options.maxBodyBytes) {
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
  t->received.store(t->written, std::memory_order_relaxed);
  return bytes;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (dltotal > 0) t->total.store(static_cast<uint64_t>(dltotal), std::memory_order_relaxed);
  return 0;
}

// Acts only on what this transfer still owns and clears both marks, so a repeated call does
// nothing. The file is closed first because some platforms refuse to remove an open one.
void DiscardFile(Transfer& t) {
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

void Fail(HttpResponse& r, HttpError error, std::string text) {
  r.ok = false;
  r.error = error;
  r.errorText = std::move(text);
}

std::string Detail(const Transfer& t, CURLcode code) {
  if (t.errorBuffer[0] != '\0') return t.errorBuffer;
  return curl_easy_strerror(code);
}

// Turns the outcome of a finished easy handle into the response.
void Conclude(Transfer& t, CURLcode code) {
  // The handle is queried below, so the worker calls this before it frees the handle.
  HttpResponse& r = t.response;
  r.url = t.url;
  r.bytesReceived = t.written;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = status;

  switch (code) {
    case CURLE_OK: {
      curl_off_t announced = -1;
      curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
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
    case CURLE_OPERATION_TIMEDOUT:
      Fail(r, HttpError::Timeout, "timed out: " + Detail(t, code));
      break;
    case CURLE_PARTIAL_FILE:
      Fail(r, HttpError::Truncated, "truncated body: " + Detail(t, code));
      break;
    case CURLE_FILESIZE_EXCEEDED:
      Fail(r, HttpError::BodyTooLarge,
           "body too large: more than " + std::to_string(t.options.maxBodyBytes) + " bytes");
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
        Fail(r, HttpError::BodyTooLarge,
             "body too large: more than " + std::to_string(t.options.maxBodyBytes) + " bytes");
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
    // Closing flushes buffered bytes, so a write can still fail here; it also leaves the file
    // complete before a callback may open it.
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

// Every live client, for DispatchHttpTransfers. Clients are made and
// destroyed on the main thread, but the lock keeps the list sound anyway.
std::mutex& ClientsMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<HttpClient*>& Clients() {
  static std::vector<HttpClient*> clients;
  return clients;
}
void RegisterClient(HttpClient* client) {
  std::lock_guard lock(ClientsMutex());
  Clients().push_back(client);
}
void UnregisterClient(HttpClient* client) {
  std::lock_guard lock(ClientsMutex());
  auto& clients = Clients();
  clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
}
bool IsRegistered(HttpClient* client) {
  std::lock_guard lock(ClientsMutex());
  auto& clients = Clients();
  // Compares addresses only and never reads the client, which may be gone already.
  return std::find(clients.begin(), clients.end(), client) != clients.end();
}

}  // namespace

// Escapes path but copies base unchanged. Slashes stay as separators, so "a b/c" becomes
// "a%20b/c", while a percent sign is escaped too: path must not be escaped already, or "%20" turns
// into "%2520".
std::string AppendUrlPath(std::string_view base, std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url(base);
  if (url.empty() || url.back() != '/') url += '/';
  for (char c : path) {
    // A plain char may be negative for bytes above 127 and would give a wrong table index.
    auto u = static_cast<unsigned char>(c);
    bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~' || c == '/';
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

size_t DispatchHttpTransfers() {
  // Called every frame: the snapshot's buffer is reused so that a steady
  // frame allocates nothing (a nested call gets a buffer of its own).
  static thread_local std::vector<HttpClient*> reused;
  // Counts the calls in progress on this thread: a callback that dispatches again must not
  // overwrite the list the outer loop is still walking.
  static thread_local int depth = 0;
  std::vector<HttpClient*> nested;
  std::vector<HttpClient*>& snapshot = depth == 0 ? reused : nested;
  ++depth;
  {
    std::lock_guard lock(ClientsMutex());
    // The lock is held for the copy alone, since callbacks may create or destroy clients and the
    // mutex is not recursive.
    snapshot.assign(Clients().begin(), Clients().end());
  }
  size_t ran = 0;
  // A callback may destroy another client: each one is looked up again first.
  for (size_t i = 0; i < snapshot.size(); ++i)
    if (IsRegistered(snapshot[i])) ran += snapshot[i]->Poll();
  --depth;
  return ran;
}

struct HttpClient::Impl {
  struct Live {
    std::shared_ptr<Transfer> transfer;
    HttpCallback callback;
  };
  struct Done {
    std::shared_ptr<Transfer> transfer;  // set for a finished transfer
    std::function<void()> action;        // set for a posted action
  };

  // Guards the members from here down to nextId; the destructor reads done without it once the
  // worker has ended.
  mutable std::mutex mutex;
  std::unordered_map<HttpRequestId, Live> live;  // started, not yet handed over
  std::vector<std::shared_ptr<Transfer>> incoming;
  std::vector<HttpRequestId> cancels;
  std::deque<Done> done;
  // Posted actions have no id and no entry in live, so PendingCount needs this separate count.
  size_t postedPending = 0;
  bool stopping = false;
  HttpRequestId nextId = 1;
  CURLM* multi = nullptr;
  std::thread worker;

  void Run();
  void Start(const std::shared_ptr<Transfer>& t,
             std::unordered_map<CURL*, std::shared_ptr<Transfer>>& active);
  // Queues a concluded transfer for Poll, unless it was cancelled meanwhile.
  void Finish(const std::shared_ptr<Transfer>& t) {
    bool cancelled;
    {
      std::lock_guard lock(mutex);
      // A missing id means Cancel came while the transfer was running or concluding. Check and
      // push share one lock, so a cancel is either seen here or finds the entry in done.
      cancelled = live.find(t->id) == live.end();
      if (!cancelled) done.push_back({t, nullptr});
    }
    // Nobody will receive the file, so it is removed, outside the lock because it touches the
    // disk.
    if (cancelled) DiscardFile(*t);
  }
};

void HttpClient::Impl::Start(const std::shared_ptr<Transfer>& t,
                             std::unordered_map<CURL*, std::shared_ptr<Transfer>>& active) {
  // Failures in this method go through Finish like a normal end, so Poll still reports them to the
  // callback.
  t->response.url = t->url;
  if (!t->options.destinationFile.empty()) {
    t->file = std::fopen(t->options.destinationFile.c_str(), "wb");
    if (!t->file) {
      Fail(t->response, HttpError::FileError, "could not create " + t->options.destinationFile.string());
      Finish(t);
      return;
    }
    t->createdFile = true;
  }
  CURL* easy = curl_easy_init();
  if (!easy) {
    DiscardFile(*t);
    Fail(t->response, HttpError::Other, "transfer failed: could not create a transfer handle");
    Finish(t);
    return;
  }
  t->easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are held to the same schemes that HasHttpScheme allows for the first address.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, t->options.maxRedirects);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // libcurl takes 0 as its default connect time and, for the total below, as no limit at all, so
  // both are at least 1 ms.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::max<int64_t>(1, t->options.connectTimeout.count())));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(std::max<int64_t>(1, t->options.totalTimeout.count())));
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(std::min<uint64_t>(t->options.maxBodyBytes, INT64_MAX)));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
  // libcurl keeps a raw pointer; the shared_ptr put into active below keeps the transfer alive for
  // it.
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t.get());
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Quillon/1");
  // Once added, the transfer is driven by Run. If adding fails, the handle never joined multi and
  // is simply freed.
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    t->easy = nullptr;
    DiscardFile(*t);
    Fail(t->response, HttpError::Other, "transfer failed: could not start the transfer");
    Finish(t);
    return;
  }
  active[easy] = t;
}

void HttpClient::Impl::Run() {
  std::unordered_map<CURL*, std::shared_ptr<Transfer>> active;
  // Takes the handle by value, since a caller may pass the map's own key, which erase destroys.
  // Removal from the multi handle has to come before cleanup.
  auto drop = [&](CURL* easy) {
    auto it = active.find(easy);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    if (it != active.end()) {
      it->second->easy = nullptr;
      active.erase(it);
    }
  };

  for (;;) {
    std::vector<std::shared_ptr<Transfer>> starting;
    std::vector<HttpRequestId> cancelling;
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      starting.swap(incoming);
      cancelling.swap(cancels);
    }
    for (auto& t : starting) Start(t, active);
    for (HttpRequestId id : cancelling) {
      for (auto& [easy, t] : active) {
        if (t->id != id) continue;
        DiscardFile(*t);
        drop(easy);
        // drop has erased the entry this loop stands on, so the loop must stop here.
        break;
      }
    }

    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      CURLcode code = msg->data.result;
      auto it = active.find(easy);
      if (it == active.end()) continue;
      // This reference is needed because drop erases the one in active, and Finish still uses the
      // transfer.
      std::shared_ptr<Transfer> t = it->second;
      // Order matters: Conclude queries the handle, drop frees it, and Finish publishes the
      // transfer, after which the worker no longer touches it.
      Conclude(*t, code);
      drop(easy);
      Finish(t);
    }
    // Sleeps until there is socket activity, a wakeup from Get, Cancel or the destructor, or 250
    // ms have passed.
    curl_multi_poll(multi, nullptr, 0, 250, nullptr);
  }

  for (auto& [easy, t] : active) {
    // Transfers cut off by shutdown get no callback, and their partial files are discarded.
    DiscardFile(*t);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    t->easy = nullptr;
  }
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  GlobalInitOnce();
  // The worker uses multi at once, so it must exist before the thread starts.
  impl_->multi = curl_multi_init();
  impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
  RegisterClient(this);
}

HttpClient::~HttpClient() {
  // Taken off the list first, so DispatchHttpTransfers no longer polls a client that is going
  // away.
  UnregisterClient(this);
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  curl_multi_wakeup(impl_->multi);
  // After the join the worker no longer uses multi or done, so both are handled without the lock.
  impl_->worker.join();
  curl_multi_cleanup(impl_->multi);
  // Finished transfers that were never handed over leave no file behind;
  // transfers never started created none.
  for (auto& item : impl_->done)
    if (item.transfer) DiscardFile(*item.transfer);
}

HttpRequestId HttpClient::Get(std::string url, HttpCallback onComplete, HttpRequestOptions options) {
  auto t = std::make_shared<Transfer>();
  t->url = std::move(url);
  t->options = std::move(options);
  // A refused address goes through done like a finished transfer, so its callback runs from Poll
  // and never inside Get.
  bool valid = HasHttpScheme(t->url);
  if (!valid) {
    t->response.url = t->url;
    Fail(t->response, HttpError::InvalidUrl, "invalid address: only http and https are allowed");
  }
  HttpRequestId id;
  {
    std::lock_guard lock(impl_->mutex);
    id = t->id = impl_->nextId++;
    // Entered under the same lock that queues the transfer, otherwise Finish could take it for
    // cancelled.
    impl_->live[id] = {t, std::move(onComplete)};
    if (valid) impl_->incoming.push_back(t);
    else impl_->done.push_back({t, nullptr});
  }
  if (valid) curl_multi_wakeup(impl_->multi);
  return id;
}

void HttpClient::Post(std::function<void()> action) {
  if (!action) return;
  std::lock_guard lock(impl_->mutex);
  impl_->done.push_back({nullptr, std::move(action)});
  ++impl_->postedPending;
}

size_t HttpClient::Poll() {
  {
    // Polled every frame: nothing finished costs no allocation (an empty
    // std::deque allocates).
    std::lock_guard lock(impl_->mutex);
    if (impl_->done.empty()) return 0;
  }
  std::deque<Impl::Done> batch;
  {
    std::lock_guard lock(impl_->mutex);
    // Taking the whole queue lets callbacks add work freely; what they queue now waits for a later
    // Poll.
    batch.swap(impl_->done);
  }
  size_t ran = 0;
  for (auto& item : batch) {
    if (item.action) {
      {
        std::lock_guard lock(impl_->mutex);
        // Lowered before the action runs, so PendingCount asked from inside does not include it.
        --impl_->postedPending;
      }
      item.action();
      ++ran;
      continue;
    }
    HttpCallback callback;
    {
      std::lock_guard lock(impl_->mutex);
      auto it = impl_->live.find(item.transfer->id);
      if (it == impl_->live.end()) continue;  // cancelled after it finished
      // The callback is moved out and the entry erased before the call: from then on the id counts
      // as finished, and the lock is free.
      callback = std::move(it->second.callback);
      impl_->live.erase(it);
    }
    if (callback) callback(std::move(item.transfer->response));
    ++ran;
  }
  return ran;
}

HttpProgress HttpClient::Progress(HttpRequestId id) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->live.find(id);
  if (it == impl_->live.end()) return {0, 0, true};
  const Transfer& t = *it->second.transfer;
  HttpProgress p;
  p.received = t.received.load(std::memory_order_relaxed);
  p.total = t.total.load(std::memory_order_relaxed);
  return p;
}

void HttpClient::Cancel(HttpRequestId id) {
  std::shared_ptr<Transfer> concluded;
  {
    std::lock_guard lock(impl_->mutex);
    // Erasing the entry is the cancel itself and keeps the callback from running. The rest only
    // cleans up, depending on how far the transfer got: queued, finished or with the worker.
    if (impl_->live.erase(id) == 0) return;
    auto pending = std::find_if(impl_->incoming.begin(), impl_->incoming.end(),
                                [id](const auto& t) { return t->id == id; });
    if (pending != impl_->incoming.end()) {
      impl_->incoming.erase(pending);  // never started: no file exists yet
      return;
    }
    auto finished = std::find_if(impl_->done.begin(), impl_->done.end(),
                                 [id](const auto& d) { return d.transfer && d.transfer->id == id; });
    if (finished != impl_->done.end()) {
      concluded = std::move(finished->transfer);  // the worker is done with it
      impl_->done.erase(finished);
    } else {
      // The worker owns the handle and the open file, so it has to do the removal in its next
      // round.
      impl_->cancels.push_back(id);
    }
  }
  if (concluded) {
    DiscardFile(*concluded);
    return;
  }
  curl_multi_wakeup(impl_->multi);
}

size_t HttpClient::PendingCount() const {
  std::lock_guard lock(impl_->mutex);
  // A finished transfer counts until Poll hands it over, because live keeps it until then.
  return impl_->live.size() + impl_->postedPending;
}

}  // namespace engine
