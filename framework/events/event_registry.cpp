/*
 * Keeps the receiver lists that raises walk, and lets them change in mid-raise. While a list's
 * raising count is above zero, removals only leave nulls, so positions hold still until the last
 * raise ends and compacts them. Links and the recent table point straight at lists, so both are
 * cleared before a list is erased.
 */
#include "framework/events/event_registry.h"

#include <algorithm>

namespace Quillon::Events {

void EventRegistry::Lists::Add(IQuillonEvent& receiver, const Key& key) {
  // Makes the list on first use. Duplicates are kept: a receiver added twice is called twice per
  // raise.
  byKey[&key].receivers.push_back(&receiver);
}

bool EventRegistry::Lists::Remove(IQuillonEvent& receiver, const Key& key) {
  auto it = byKey.find(&key);
  if (it == byKey.end()) return false;
  List& list = it->second;
  auto at = std::find(list.receivers.begin(), list.receivers.end(), &receiver);
  if (at == list.receivers.end()) return false;
  if (list.raising > 0) {
    *at = nullptr;  // the raise in progress skips it; compacted when it ends
    list.holes = true;
  } else {
    list.receivers.erase(at);
  }
  return true;
}

void EventRegistry::Lists::RemoveEvery(IQuillonEvent& receiver, const Key& key) {
  // Ends because each successful Remove erases or nulls one occurrence.
  while (Remove(receiver, key)) {
  }
}

void EventRegistry::Lists::Compact(List& list) {
  std::erase(list.receivers, nullptr);
  list.holes = false;
}

EventRegistry::~EventRegistry() {
  for (Link* link : links_) link->Reset();
}

void EventRegistry::Attach(Link& link, List& list, const void* world) {
  link.world = world;
  link.registry = this;
  link.list = &list;
  links_.push_back(&link);
}

void EventRegistry::Detach(Link& link) {
  std::erase(links_, &link);
  link.Reset();
}

void EventRegistry::Clear(const Key& key) {
  List* list = Find(key);
  if (!list) return;
  if (list->raising > 0) {
    std::fill(list->receivers.begin(), list->receivers.end(), nullptr);
    list->holes = true;
  } else {
    list->receivers.clear();
  }
}

void EventRegistry::Forget(const Key& key) {
  auto it = lists_->byKey.find(&key);
  if (it == lists_->byKey.end()) return;
  if (it->second.raising > 0) {
    Clear(key);  // the raise in progress still holds it
    return;
  }
  // Keys can share a slot, so the entry is cleared only if it still belongs to this key.
  Recent& recent = recent_[Slot(&key)];
  if (recent.key == &key) recent = {};
  std::erase_if(links_, [&](Link* link) {
    if (link->list != &it->second) return false;
    link->Reset();
    return true;
  });
  lists_->byKey.erase(it);
}

}  // namespace Quillon::Events
