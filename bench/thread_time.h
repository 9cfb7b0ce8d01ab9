#pragma once
// Processor time of the calling thread, for benchmarks that compare two
// paths: on a shared machine the wall clock also counts the time other
// programs held the processor.
#include "engine/time/thread_cpu_time.h"

namespace bench {
inline double ThreadSeconds() { return engine::ThreadCpuSeconds(); }
}  // namespace bench
