#pragma once
// Counts heap allocations in a benchmark program by replacing the global
// allocator. Include it in exactly one source file of the program (each
// bench/*.cpp is a program of its own) and read AllocationCount() around the
// frames being measured.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

namespace bench {
inline std::atomic<uint64_t> g_allocations{0};
inline uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

// The timed loop of a benchmark of frames: calls `frame(n)` for n = 0, 1,
// ... and reports the heap allocations per frame ("allocs_per_frame") and
// the frames as items.
template <class Frame>
void MeasureFrames(benchmark::State& state, Frame&& frame) {
  uint64_t frames = 0;
  const uint64_t before = AllocationCount();
  for (auto _ : state) frame(frames++);
  state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(frames);
  state.SetItemsProcessed(int64_t(frames));
}
}  // namespace bench

// The replaced new and delete are a matched pair over malloc and free; GCC
// flags free() on memory from `new` once it inlines them, so it is told.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
