#pragma once
// One-shot real-time timers. One timer thread serves the whole process; it
// measures real time and, when a timer expires, hands the timer's action to
// its world's main thread through the dispatcher (framework/timing/
// dispatcher.h). The action itself therefore always runs on the main thread,
// at the start of the frame after the expiry; no timer code ever touches
// main-thread state from the timer thread.
//
//   auto& timers = world.Service<Quillon::RealtimeTimers>();
//   Quillon::RealtimeTimerId id = timers.Start(2.0, [] { /* main thread, 2 s later */ });
//   timers.Dispose(id);  // cancelled: the action will not run
//
// Real time is the world's clock: the wall clock in play, and the clock a
// test advances in a headless world (a world on a ManualClock), where each
// frame's start lets the timer thread fire what is due before the
// dispatcher drains, so tests stay exact.
//
// When the world goes, its pending timers are cancelled and nothing of them
// runs; the timer thread never waits for a main loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "engine/core/callback_list.h"

namespace engine {
class World;
class ManualClock;
}  // namespace engine

namespace Quillon {

class DispatchQueue;

using RealtimeTimerId = uint64_t;

class RealtimeTimers {
 public:
  explicit RealtimeTimers(engine::World& world);
  ~RealtimeTimers();
  RealtimeTimers(const RealtimeTimers&) = delete;
  RealtimeTimers& operator=(const RealtimeTimers&) = delete;

  // Starts a timer of `seconds` of real time (at least one frame) whose
  // action runs on the main thread. Main thread only.
  RealtimeTimerId Start(double seconds, std::function<void()> action);
  // Cancels a pending timer, also one whose expiry is already on its way to
  // the main thread. Answers whether it was pending.
  bool Dispose(RealtimeTimerId id);
  bool IsPending(RealtimeTimerId id) const;
  size_t PendingCount() const;

  // Internal: the pending actions (main thread), and the time of a manual
  // clock as the timer thread sees it.
  struct Shared;
  struct ManualTime;

 private:
  engine::World& world_;
  std::shared_ptr<DispatchQueue> queue_;
  std::shared_ptr<Shared> shared_;
  const engine::ManualClock* manualClock_ = nullptr;  // null: the wall clock
  std::unique_ptr<ManualTime> manualTime_;
  engine::CallbackToken advanceToken_ = 0;
};

}  // namespace Quillon
