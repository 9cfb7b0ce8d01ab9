#pragma once
// What timer components read of a timer or a time keeper, whichever asset or
// component provides it.
#include <cstdint>
#include <functional>

namespace Quillon::Timing {

class ITimer {
 public:
  virtual ~ITimer() = default;
  // Seconds: left to run for a count-down, elapsed for a count-up.
  virtual float TimeValue() const = 0;
  virtual void StartTimer() = 0;
  virtual void PauseTimer() = 0;
  virtual void StopTimer() = 0;
};

// An action handed to a time keeper, identified by the id its owner gives
// it (a second Invoke with the same id replaces the first).
using TimedActionId = uint64_t;

class ITimeKeeper {
 public:
  virtual ~ITimeKeeper() = default;
  // Current game time in seconds.
  virtual float Time() const = 0;
  virtual float TimeScale() const = 0;
  virtual void SetTimeScale(float scale) = 0;
  // Runs `action` on the main thread after `seconds` of real time.
  virtual void Invoke(TimedActionId id, std::function<void()> action, float seconds) = 0;
  virtual void CancelInvoke(TimedActionId id) = 0;
};

}  // namespace Quillon::Timing
