#include "engine/core/service_table.h"

#include <atomic>

namespace engine {

uint32_t detail::NextServiceIndex() {
  static std::atomic<uint32_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void ServiceTable::Clear() {
  while (!order_.empty()) {
    Entry entry = order_.back();
    order_.pop_back();
    // Unlisted before its destructor runs: a destructor that asks for its
    // own type again gets a fresh service, destroyed by this loop in turn.
    byIndex_[entry.index] = nullptr;
    entry.destroy(entry.object);
  }
}

}  // namespace engine
