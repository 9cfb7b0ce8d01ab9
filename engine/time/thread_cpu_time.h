#pragma once
// Processor time of the calling thread. Frame-time figures use it for the
// work a thread did, apart from the time it waited (for a driver's threads,
// for the GPU) or was preempted.
#include <time.h>

namespace engine {

inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace engine
