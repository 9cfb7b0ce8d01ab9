#include "engine/net/http_service.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <curl/curl.h>

#include "engine/core/log.h"
#include "engine/net/curl_transfer.h"
#include "engine/net/url.h"

namespace engine {

using net_detail::Transfer;

namespace {
void GlobalInitOnce() {
  // libcurl's own process-wide set-up, not application state.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

// The transfer thread fills a Transfer and queues it in `done`; the main
// thread reads progress and takes `done` in Dispatch. What waits for the
// answer (a callback or an awaiting HttpTransfer) stays on the main side, in
// `live`, so it is never run or destroyed on the transfer thread.
struct HttpService::Impl {
  struct Live {
    std::shared_ptr<Transfer> transfer;
    HttpCallback callback;
    HttpTransfer* waiter = nullptr;
  };

  mutable std::mutex mutex;
  std::unordered_map<HttpRequestId, Live> live;  // started, not yet handed over
  std::vector<std::shared_ptr<Transfer>> incoming;
  std::vector<HttpRequestId> cancels;
  std::vector<std::shared_ptr<Transfer>> done;
  bool stopping = false;
  HttpRequestId nextId = 1;
  CURLM* multi = nullptr;
  std::thread worker;  // started with the first transfer

  // Main thread only.
  std::vector<std::shared_ptr<Transfer>> batch;  // swapped with `done`, so both keep their capacity
  bool dispatching = false;

  void Run();
  void Begin(const std::shared_ptr<Transfer>& t,
             std::unordered_map<CURL*, std::shared_ptr<Transfer>>& active);
  // Queues a concluded transfer for Dispatch, unless it was cancelled meanwhile.
  void Finish(const std::shared_ptr<Transfer>& t) {
    bool cancelled;
    {
      std::lock_guard lock(mutex);
      cancelled = live.find(t->id) == live.end();
      if (!cancelled) done.push_back(t);
    }
    if (cancelled) net_detail::DiscardFile(*t);
  }
};

void HttpService::Impl::Begin(const std::shared_ptr<Transfer>& t,
                              std::unordered_map<CURL*, std::shared_ptr<Transfer>>& active) {
  if (!net_detail::Prepare(*t)) {
    Finish(t);
    return;
  }
  if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
    net_detail::ReleaseHandle(*t);
    net_detail::DiscardFile(*t);
    net_detail::Fail(t->response, HttpError::Other, "transfer failed: could not start the transfer");
    Finish(t);
    return;
  }
  active[t->easy] = t;
}

void HttpService::Impl::Run() {
  std::unordered_map<CURL*, std::shared_ptr<Transfer>> active;
  auto drop = [&](CURL* easy) {
    curl_multi_remove_handle(multi, easy);
    auto it = active.find(easy);
    if (it == active.end()) return;
    net_detail::ReleaseHandle(*it->second);
    active.erase(it);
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
    for (auto& t : starting) Begin(t, active);
    for (HttpRequestId id : cancelling) {
      auto it =
          std::find_if(active.begin(), active.end(), [id](auto& entry) { return entry.second->id == id; });
      if (it == active.end()) continue;  // finished meanwhile; Finish drops it
      net_detail::DiscardFile(*it->second);
      drop(it->first);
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
      std::shared_ptr<Transfer> t = it->second;
      net_detail::Conclude(*t, code);
      drop(easy);
      Finish(t);
    }
    curl_multi_poll(multi, nullptr, 0, 250, nullptr);
  }

  for (auto& [easy, t] : active) {
    net_detail::DiscardFile(*t);
    curl_multi_remove_handle(multi, easy);
    net_detail::ReleaseHandle(*t);
  }
}

HttpService::HttpService() : impl_(std::make_unique<Impl>()) {
  GlobalInitOnce();
  impl_->multi = curl_multi_init();
}

HttpService::~HttpService() {
  Impl& m = *impl_;
  {
    std::lock_guard lock(m.mutex);
    m.stopping = true;
    // Routines still waiting never resume; their HttpTransfer no longer
    // reaches back into this service.
    for (auto& [id, entry] : m.live)
      if (entry.waiter) entry.waiter->http_ = nullptr;
  }
  if (m.worker.joinable()) {
    curl_multi_wakeup(m.multi);
    m.worker.join();
  }
  curl_multi_cleanup(m.multi);
  // Concluded but never handed over: their files go too. Transfers never
  // started created none.
  for (auto& t : m.done) net_detail::DiscardFile(*t);
}

HttpRequestId HttpService::Get(std::string url, HttpRequestOptions options, HttpCallback onComplete) {
  return Start(std::move(url), std::move(options), std::move(onComplete), nullptr);
}

HttpRequestId HttpService::Start(std::string url, HttpRequestOptions options, HttpCallback onComplete,
                                 HttpTransfer* waiter) {
  Impl& m = *impl_;
  auto t = std::make_shared<Transfer>();
  t->url = std::move(url);
  t->options = std::move(options);
  const bool valid = HasHttpScheme(t->url);
  if (!valid) {
    t->response.url = t->url;
    net_detail::Fail(t->response, HttpError::InvalidUrl, "invalid address: only http and https are allowed");
  }
  HttpRequestId id;
  {
    std::lock_guard lock(m.mutex);
    id = t->id = m.nextId++;
    m.live[id] = {t, std::move(onComplete), waiter};
    if (valid) m.incoming.push_back(t);
    else m.done.push_back(t);  // answered at the next Dispatch, like any other failure
  }
  if (valid) {
    if (!m.worker.joinable()) m.worker = std::thread([&m] { m.Run(); });
    curl_multi_wakeup(m.multi);
  }
  return id;
}

size_t HttpService::Dispatch() {
  Impl& m = *impl_;
  if (m.dispatching) return 0;  // from inside a callback: the running call hands the rest over
  {
    std::lock_guard lock(m.mutex);
    if (m.done.empty()) return 0;
    m.batch.swap(m.done);
  }
  m.dispatching = true;
  size_t handed = 0;
  for (std::shared_ptr<Transfer>& t : m.batch) {
    Impl::Live entry;
    bool cancelled = false;
    {
      std::lock_guard lock(m.mutex);
      auto it = m.live.find(t->id);
      if (it == m.live.end()) {
        cancelled = true;  // after it was taken from `done`; the transfer thread is done with it
      } else {
        entry = std::move(it->second);
        m.live.erase(it);
      }
    }
    if (cancelled) {
      net_detail::DiscardFile(*t);
      continue;
    }
    HttpResponse& response = t->response;
    if (!response.redirectedTo.empty())
      Log::Warning("HTTP redirect to another host or port: " + UrlOrigin(response.url) + " -> " +
                   response.redirectedTo);
    ++handed;
    if (entry.waiter) {
      entry.waiter->response_ = std::move(response);
      entry.waiter->finished_ = true;
    } else if (entry.callback) {
      try {
        entry.callback(std::move(response));
      } catch (const std::exception& e) {
        Log::Error(std::string("Exception in an HTTP callback: ") + e.what());
      } catch (...) {
        Log::Error("Exception in an HTTP callback: unknown");
      }
    }
  }
  m.batch.clear();
  m.dispatching = false;
  return handed;
}

HttpProgress HttpService::Progress(HttpRequestId id) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->live.find(id);
  if (it == impl_->live.end()) return {0, 0, true};
  const Transfer& t = *it->second.transfer;
  HttpProgress p;
  p.received = t.received.load(std::memory_order_relaxed);
  p.total = t.total.load(std::memory_order_relaxed);
  return p;
}

void HttpService::Cancel(HttpRequestId id) {
  Impl& m = *impl_;
  std::shared_ptr<Transfer> concluded;
  {
    std::lock_guard lock(m.mutex);
    if (m.live.erase(id) == 0) return;
    auto pending = std::find_if(m.incoming.begin(), m.incoming.end(), [id](auto& t) { return t->id == id; });
    if (pending != m.incoming.end()) {
      m.incoming.erase(pending);  // never started: no file exists yet
      return;
    }
    auto finished = std::find_if(m.done.begin(), m.done.end(), [id](auto& t) { return t->id == id; });
    if (finished != m.done.end()) {
      concluded = std::move(*finished);  // the transfer thread is done with it
      m.done.erase(finished);
    } else {
      m.cancels.push_back(id);
    }
  }
  if (concluded) {
    net_detail::DiscardFile(*concluded);
    return;
  }
  curl_multi_wakeup(m.multi);
}

size_t HttpService::PendingCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->live.size();
}

}  // namespace engine
