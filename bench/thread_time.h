#pragma once
// Processor time of the calling thread, for benchmarks that compare two
// paths: on a shared machine the wall clock also counts the time other
// programs held the processor.
#include <time.h>

namespace bench {
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
}  // namespace bench
