#pragma once
// Keeps the started routines of a world and resumes them in the loop's
// phases. Routine slots are reused; finished routines leave empty slots that
// are compacted at the end of the frame.
#include <vector>

#include "engine/routine/routine.h"

namespace engine {

struct TimeState;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const TimeState& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Starts `routine` on `host` and runs it to its first wait.
  RoutineRef Start(Component& host, Routine routine);
  void Stop(RoutineRef routine);
  void StopAll(Component& host);
  bool IsRunning(RoutineRef routine) const;

  void ResumeAfterFixedStep();
  void ResumeAfterUpdate();
  void ResumeAtEndOfFrame();
  void Compact();

  size_t RunningCount() const { return running_; }
  const TimeState& time() const { return time_; }

  // The current world's scheduler (null without a world).
  static RoutineScheduler* Current();

 private:
  struct Slot {
    Routine::promise_type* promise = nullptr;
    uint32_t generation = 1;
  };
  Routine::promise_type* Find(RoutineRef ref) const;
  void Resume(Routine::promise_type& p);
  void Finish(Routine::promise_type& p);
  void WakeWaiters(RoutineRef finished);
  template <class Ready>
  void ResumeWhere(Ready ready);

  const TimeState& time_;
  std::vector<Slot> slots_ = std::vector<Slot>(1);
  std::vector<uint32_t> freeSlots_;
  std::vector<uint32_t> order_;  // slots in start order; 0 = finished
  size_t running_ = 0;
  bool needsCompact_ = false;
};

}  // namespace engine
