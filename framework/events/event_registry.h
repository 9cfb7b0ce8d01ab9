#pragma once
// The registry of global-event receivers of one world (a world service; the
// static GlobalEvent::RegisterHandler and DeregisterHandler forward to it):
// for each event asset, by identity, its receivers in registration order.
//
// A list may change while its event is being raised: a receiver added then
// is reached in the same raise (after the others), a receiver removed then
// is not called any more, and every other receiver is still called once.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/events/quillon_event.h"

namespace Quillon {
class Key;
}

namespace Quillon::Events {

class EventRegistry {
 public:
  struct List {
    std::vector<IQuillonEvent*> receivers;  // null: removed during a raise
    int raising = 0;
    bool holes = false;
  };
  // What receivers keep to deregister themselves, whichever world is current
  // then and even after this world is gone.
  struct Lists {
    std::unordered_map<const Key*, List> byKey;
    void Add(IQuillonEvent& receiver, const Key& key);
    // The first occurrence; answers whether there was one.
    bool Remove(IQuillonEvent& receiver, const Key& key);
    void RemoveEvery(IQuillonEvent& receiver, const Key& key);
    [[gnu::cold]] static void Compact(List& list);
  };

  // What an event asset keeps to reach its list again without a look-up:
  // its list in one world's registry. The registry empties every link into
  // it when it goes, and the event unlinks itself when it goes or moves to
  // another world's list, so a link never points at a registry or a list
  // that is gone. A copy of an event starts unlinked.
  struct Link {
    const void* world = nullptr;  // compared only, never followed
    EventRegistry* registry = nullptr;
    List* list = nullptr;
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) { return *this; }
    void Reset() {
      world = nullptr;
      registry = nullptr;
      list = nullptr;
    }
  };

  EventRegistry() : lists_(std::make_shared<Lists>()) {}
  ~EventRegistry();
  EventRegistry(const EventRegistry&) = delete;
  EventRegistry& operator=(const EventRegistry&) = delete;

  // Points `link` at `list` (one of this registry's) for raises in `world`;
  // the link must be empty.
  void Attach(Link& link, List& list, const void* world);
  // Empties `link`, which points into this registry.
  void Detach(Link& link);

  // Every raise starts here. The lists are nodes of the map, which stay put
  // while other keys come and go, so a small table of recent answers (direct
  // mapped by the key's address) skips the map's hashing on a repeated raise;
  // only Forget, which erases a node, clears its entry.
  List* Find(const Key& key) {
    Recent& recent = recent_[Slot(&key)];
    if (recent.key == &key) return recent.list;
    auto it = lists_->byKey.find(&key);
    if (it == lists_->byKey.end()) return nullptr;
    recent = {&key, &it->second};
    return recent.list;
  }
  void Add(IQuillonEvent& receiver, const Key& key) { lists_->Add(receiver, key); }
  bool Remove(IQuillonEvent& receiver, const Key& key) { return lists_->Remove(receiver, key); }
  // Empties the list of `key` (a list stays: a raise then reports nothing).
  void Clear(const Key& key);
  // Forgets `key` altogether (the event asset is going).
  void Forget(const Key& key);
  const std::shared_ptr<Lists>& lists() const { return lists_; }

 private:
  struct Recent {
    const Key* key = nullptr;
    List* list = nullptr;
  };
  static constexpr int kRecentBits = 6;
  static size_t Slot(const Key* key) {
    // Fibonacci hashing of the address: its top bits pick the slot.
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >>
                               (64 - kRecentBits));
  }

  std::shared_ptr<Lists> lists_;
  std::array<Recent, size_t{1} << kRecentBits> recent_{};
  std::vector<Link*> links_;
};

}  // namespace Quillon::Events
