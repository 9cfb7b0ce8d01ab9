/*
 * Keeps delayed actions in one vector, where id 0 marks a retired entry. Cancelling only marks;
 * RunDue erases the marked entries after its loop, so indexes hold while actions cancel or add.
 * Invoke raises the owner's invokeCount_ and Retire lowers it, once per entry.
 */
#include "engine/world/invocations.h"

#include <algorithm>

#include "engine/world/world.h"

namespace engine {

uint64_t Invocations::Invoke(Component& owner, std::function<void()> action, float delay, float repeatRate) {
  const uint64_t id = nextId_++;
  entries_.push_back({id, Ref<Component>(&owner), world_.time().time + std::max(delay, 0.0f), repeatRate,
                      std::move(action)});
  ++owner.invokeCount_;
  return id;
}

void Invocations::Retire(Entry& entry) {
  // CancelInvoke(0) matches retired entries not yet erased; this keeps the count from dropping
  // twice.
  if (entry.id == 0) return;
  entry.id = 0;
  if (Component* owner = entry.owner.get()) --owner->invokeCount_;
}

void Invocations::CancelInvoke(uint64_t id) {
  for (auto& e : entries_)
    if (e.id == id) Retire(e);
}

void Invocations::CancelInvokes(const Component& owner) {
  for (auto& e : entries_)
    if (e.id != 0 && e.owner == &owner) Retire(e);
}

void Invocations::RunDue() {
  if (entries_.empty()) return;
  const double now = world_.time().time;
  // Fixed before the loop: an invoke added by an action waits for the next call, even with no
  // delay.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    if (entries_[i].id == 0) continue;
    Component* owner = entries_[i].owner.get();
    if (!owner) {
      entries_[i].id = 0;
      continue;
    }
    if (entries_[i].due > now + kTimeEpsilon) continue;
    const uint64_t id = entries_[i].id;
    // The action is moved out for the call: it may schedule more invokes,
    // which can move the entries.
    std::function<void()> action = std::move(entries_[i].action);
    world_.lifecycle().Guarded(*owner, action);
    Entry& entry = entries_[i];
    if (entry.id != id) continue;  // cancelled during the call
    if (entry.repeat > 0 && entry.owner) {
      // Counted from the due time, not from now, so lateness does not add up. Due 1.0, repeat 0.5,
      // now 2.2: one run, then due 1.5, which runs on the next call.
      entry.due += entry.repeat;
      entry.action = std::move(action);
    } else {
      Retire(entry);
    }
  }
  std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
}

void Invocations::Clear() { entries_.clear(); }

}  // namespace engine
