#pragma once
// A single-producer, single-consumer queue of plain records in a fixed ring,
// whose items reach the consumer in whole batches: the producer pushes any
// number of items and then commits them, and the consumer sees either none
// or all of a commit. The audio engine sends the mixer one batch per frame,
// so that changes made together on the main thread (the pitch of every music
// track, a start and the alignment that goes with it) take effect on the same
// sample.
//
// Neither side locks or allocates after construction; Push fails (and
// changes nothing) when the ring is full.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

template <class T>
class BatchQueue {
 public:
  // `capacity` is rounded up to a power of two.
  explicit BatchQueue(size_t capacity) {
    size_t size = 1;
    while (size < capacity) size <<= 1;
    mask_ = size - 1;
    items_ = std::make_unique<T[]>(size);
  }
  BatchQueue(const BatchQueue&) = delete;
  BatchQueue& operator=(const BatchQueue&) = delete;

  size_t capacity() const { return mask_ + 1; }

  // --- Producer --------------------------------------------------------------
  bool Push(const T& item) {
    if (written_ - consumed_.load(std::memory_order_acquire) > mask_) return false;
    items_[written_ & mask_] = item;
    ++written_;
    return true;
  }
  // Slots a push can still fill.
  size_t freeSlots() const {
    return capacity() - static_cast<size_t>(written_ - consumed_.load(std::memory_order_acquire));
  }
  // Items pushed since the last commit.
  size_t uncommitted() const {
    return static_cast<size_t>(written_ - committed_.load(std::memory_order_relaxed));
  }
  // Publishes everything pushed so far as one batch.
  void Commit() { committed_.store(written_, std::memory_order_release); }

  // --- Consumer --------------------------------------------------------------
  // Calls `take(item)` for every committed item, oldest first; answers how many.
  template <class F>
  size_t Drain(F&& take) {
    const uint64_t end = committed_.load(std::memory_order_acquire);
    uint64_t read = consumed_.load(std::memory_order_relaxed);
    const size_t count = static_cast<size_t>(end - read);
    for (; read != end; ++read) take(items_[read & mask_]);
    consumed_.store(read, std::memory_order_release);
    return count;
  }

 private:
  std::unique_ptr<T[]> items_;
  size_t mask_ = 0;
  uint64_t written_ = 0;  // producer only
  alignas(64) std::atomic<uint64_t> committed_{0};
  alignas(64) std::atomic<uint64_t> consumed_{0};
};

}  // namespace engine
