#pragma once
// Hands whole records from one thread to another without locks: the writer
// fills its own buffer and publishes it; the reader takes the newest
// published buffer and keeps reading it, unchanged, until it takes again.
// The mixer publishes its playback state after every block this way, and the
// main thread takes it once per frame, so every position it reads in a frame
// comes from the same instant.
#include <atomic>
#include <cstdint>

namespace engine {

template <class T>
class TripleBuffer {
 public:
  // Writer side: the buffer being filled, and its publication.
  T& WriteBuffer() { return buffers_[back_]; }
  void Publish() { back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndex; }

  // Reader side: takes the newest published buffer; answers false (keeping
  // the current one) when nothing was published since the last take.
  bool Acquire() {
    if (!(middle_.load(std::memory_order_relaxed) & kFresh)) return false;
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
    return true;
  }
  const T& ReadBuffer() const { return buffers_[front_]; }

 private:
  static constexpr uint8_t kIndex = 3;
  static constexpr uint8_t kFresh = 4;
  T buffers_[3]{};
  uint8_t back_ = 0;   // writer's
  uint8_t front_ = 1;  // reader's
  std::atomic<uint8_t> middle_{2};
};

}  // namespace engine
