#pragma once
// Multicast callback lists.
//
// CallbackList<Args...>: subscribe (answers a token), unsubscribe, invoke.
// Handlers may subscribe or unsubscribe any handler (themselves included)
// while the list is being invoked: a handler removed during a call is not
// called afterwards, a handler added during a call is first called by the
// next invoke. A copy starts with no handlers. Main thread only.
//
// AtomicCallbackList<Args...>: the same operations, but subscription and
// removal may come from any thread: they swap an immutable handler list with
// a compare-and-swap loop, never taking a lock. Invoke runs on the main
// thread; lists replaced while no invoke is running are freed at the next
// outermost invoke (or at destruction).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using CallbackToken = uint64_t;

template <class... Args>
class CallbackList {
 public:
  using Handler = std::function<void(Args...)>;

  CallbackList() = default;
  // Subscriptions belong to the instance that took them: a copy (a component
  // copied from a template) starts with none, and assigning keeps one's own.
  CallbackList(const CallbackList&) : CallbackList() {}
  CallbackList& operator=(const CallbackList&) { return *this; }
  CallbackList(CallbackList&&) noexcept = default;
  CallbackList& operator=(CallbackList&&) noexcept = default;

  CallbackToken Subscribe(Handler handler) {
    CallbackToken token = nextToken_++;
    entries_.push_back({token, std::make_unique<Handler>(std::move(handler))});
    return token;
  }

  // Answers whether the token was subscribed.
  bool Unsubscribe(CallbackToken token) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].token != token) continue;
      if (depth_ > 0) {
        entries_[i].token = 0;  // removed; compacted after the outermost invoke
        dirty_ = true;
      } else {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return true;
    }
    return false;
  }

  void Invoke(Args... args) {
    const size_t count = entries_.size();
    ++depth_;
    struct Exit {
      CallbackList* list;
      ~Exit() {
        if (--list->depth_ == 0 && list->dirty_) list->Compact();
      }
    } exit{this};
    for (size_t i = 0; i < count; ++i) {
      if (entries_[i].token == 0) continue;
      // The handler lives on the heap: it stays put if a subscription during
      // the call grows the vector, and a removal only marks the entry.
      Handler* handler = entries_[i].handler.get();
      if (*handler) (*handler)(args...);
    }
  }

  void Clear() {
    if (depth_ > 0) {
      for (auto& e : entries_) e.token = 0;
      dirty_ = true;
    } else {
      entries_.clear();
    }
  }

  size_t Count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return e.token != 0; }));
  }
  bool Empty() const { return Count() == 0; }

 private:
  struct Entry {
    CallbackToken token;
    std::unique_ptr<Handler> handler;
  };

  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.token == 0; });
    dirty_ = false;
  }

  std::vector<Entry> entries_;
  CallbackToken nextToken_ = 1;
  int depth_ = 0;
  bool dirty_ = false;
};

template <class... Args>
class AtomicCallbackList {
 public:
  using Handler = std::function<void(Args...)>;

  AtomicCallbackList() = default;
  AtomicCallbackList(const AtomicCallbackList&) = delete;
  AtomicCallbackList& operator=(const AtomicCallbackList&) = delete;
  ~AtomicCallbackList() {
    delete head_.load();
    FreeRetired(retired_.exchange(nullptr));
  }

  CallbackToken Subscribe(Handler handler) {
    CallbackToken token = nextToken_.fetch_add(1);
    auto shared = std::make_shared<Handler>(std::move(handler));
    Swap([&](const List* old) {
      // Only the entries are copied: `nextRetired` of a list that another
      // thread's swap has just replaced is being written by its Retire.
      auto* list = new List();
      if (old) list->entries = old->entries;
      list->entries.push_back({token, shared});
      return list;
    });
    return token;
  }

  bool Unsubscribe(CallbackToken token) {
    bool found = false;
    Swap([&](const List* old) -> List* {
      found = false;
      auto* list = new List();
      if (old)
        for (auto& e : old->entries) {
          if (e.token == token) found = true;
          else list->entries.push_back(e);
        }
      return list;
    });
    return found;
  }

  // Main thread only.
  void Invoke(Args... args) {
    if (depth_++ == 0) ReclaimRetired();
    struct Exit {
      int& depth;
      ~Exit() { --depth; }
    } exit{depth_};
    const List* list = head_.load(std::memory_order_acquire);
    if (!list) return;
    for (auto& e : list->entries) (*e.handler)(args...);
  }

  size_t Count() const {
    const List* list = head_.load(std::memory_order_acquire);
    return list ? list->entries.size() : 0;
  }
  bool Empty() const { return Count() == 0; }

 private:
  struct Entry {
    CallbackToken token;
    std::shared_ptr<Handler> handler;
  };
  struct List {
    std::vector<Entry> entries;
    List* nextRetired = nullptr;  // written by Retire: never copy a whole List
    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
  };

  // A list replaced by a swap may still be read by a swap running on another
  // thread (it copies the list it loaded). Retired lists are freed only when
  // no swap is in flight; otherwise they wait for the next invoke.
  void ReclaimRetired() {
    List* retired = retired_.exchange(nullptr);
    if (!retired) return;
    if (swapsInFlight_.load() == 0) {
      FreeRetired(retired);
      return;
    }
    while (retired) {
      List* next = retired->nextRetired;
      Retire(retired);
      retired = next;
    }
  }

  template <class Make>
  void Swap(Make make) {
    swapsInFlight_.fetch_add(1);
    struct Done {
      std::atomic<int>& count;
      ~Done() { count.fetch_sub(1); }
    } done{swapsInFlight_};
    List* old = head_.load();
    for (;;) {
      List* next = make(old);
      if (head_.compare_exchange_weak(old, next)) break;
      delete next;  // another thread won: rebuild from the list it installed
    }
    if (old) Retire(old);
  }

  void Retire(List* list) {
    List* head = retired_.load(std::memory_order_relaxed);
    do {
      list->nextRetired = head;
    } while (
        !retired_.compare_exchange_weak(head, list, std::memory_order_release, std::memory_order_relaxed));
  }

  static void FreeRetired(List* list) {
    while (list) {
      List* next = list->nextRetired;
      delete list;
      list = next;
    }
  }

  std::atomic<List*> head_{nullptr};
  std::atomic<List*> retired_{nullptr};
  std::atomic<CallbackToken> nextToken_{1};
  std::atomic<int> swapsInFlight_{0};
  int depth_ = 0;
};

}  // namespace engine
