#pragma once
// The registry of global-event receivers of one world (a world service; the
// static GlobalEvent::RegisterHandler and DeregisterHandler forward to it):
// for each event asset, by identity, its receivers in registration order.
//
// A list may change while its event is being raised: a receiver added then
// is reached in the same raise (after the others), a receiver removed then
// is not called any more, and every other receiver is still called once.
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
    static void Compact(List& list);
  };

  EventRegistry() : lists_(std::make_shared<Lists>()) {}

  List* Find(const Key& key) {
    auto it = lists_->byKey.find(&key);
    return it == lists_->byKey.end() ? nullptr : &it->second;
  }
  void Add(IQuillonEvent& receiver, const Key& key) { lists_->Add(receiver, key); }
  bool Remove(IQuillonEvent& receiver, const Key& key) { return lists_->Remove(receiver, key); }
  // Empties the list of `key` (a list stays: a raise then reports nothing).
  void Clear(const Key& key);
  // Forgets `key` altogether (the event asset is going).
  void Forget(const Key& key);
  const std::shared_ptr<Lists>& lists() const { return lists_; }

 private:
  std::shared_ptr<Lists> lists_;
};

}  // namespace Quillon::Events
