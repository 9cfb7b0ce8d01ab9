#pragma once
// Routines: stepwise work that waits across frames, as C++20 coroutines.
//
//   engine::Routine Blink(Light& light) {
//     for (;;) {
//       light.on = !light.on;
//       co_await engine::WaitForSeconds{0.5f};
//     }
//   }
//   component.StartRoutine(Blink(light));
//
// A routine runs on a host component until its first wait when started, then
// is resumed by the main loop: after the updates (next frame, seconds of game
// or real time, a condition, another routine), after each fixed step, or at
// the end of the frame. It stops when it returns, when stopped, or when its
// host is deactivated or destroyed. Waits are plain values kept inside the
// coroutine frame, and frames come from a reused pool, so waiting allocates
// nothing.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/core/object.h"

namespace engine {

class Component;
class RoutineScheduler;

enum class WaitKind : uint8_t {
  None,
  NextFrame,
  GameSeconds,
  RealSeconds,
  EndOfFrame,
  FixedStep,
  Condition,
  OtherRoutine,
};

// A handle to a started routine; empty once it has finished or stopped.
class RoutineRef {
 public:
  RoutineRef() = default;
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  friend bool operator==(const RoutineRef&, const RoutineRef&) = default;

  struct Awaiter;
  Awaiter operator co_await() const;

 private:
  friend class RoutineScheduler;
  RoutineRef(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();

    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size);

    // Scheduler state.
    WaitKind wait = WaitKind::None;
    bool done = false;
    bool expected = true;  // condition value that ends a Condition wait
    uint64_t frame = 0;    // frame in which the wait began
    double until = 0;
    bool (*condition)(const void*) = nullptr;
    const void* conditionContext = nullptr;
    RoutineRef waitingOn;
    RoutineRef self;
    Ref<Component> host;
    RoutineScheduler* scheduler = nullptr;  // the one that started it
  };

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  // Awaiting a routine from another routine starts it on the same host and
  // waits until it finishes.
  struct Awaiter;
  Awaiter operator co_await() &&;

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
// Base of the waits: records what the routine waits for in its promise.
template <class Derived>
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { static_cast<const Derived*>(this)->Record(h.promise()); }
  void await_resume() const noexcept {}
};
void RecordWait(Routine::promise_type& p, WaitKind kind, double seconds);
// Records a wait that ends in the first frame (after the updates) in which
// `condition(context) == expected`; `context` must outlive the wait.
inline void RecordCondition(Routine::promise_type& p, bool (*condition)(const void*), const void* context,
                            bool expected) {
  RecordWait(p, WaitKind::Condition, 0);
  p.condition = condition;
  p.conditionContext = context;
  p.expected = expected;
}
}  // namespace detail

// Resumes in the next frame, after the updates.
struct NextFrame : detail::WaitBase<NextFrame> {
  void Record(Routine::promise_type& p) const { detail::RecordWait(p, WaitKind::NextFrame, 0); }
};
// Resumes after `seconds` of game time (scaled; never while the scale is 0).
struct WaitForSeconds : detail::WaitBase<WaitForSeconds> {
  float seconds = 0;
  explicit WaitForSeconds(float s) : seconds(s) {}
  void Record(Routine::promise_type& p) const { detail::RecordWait(p, WaitKind::GameSeconds, seconds); }
};
// Resumes after `seconds` of real time, whatever the time scale.
struct WaitForSecondsRealtime : detail::WaitBase<WaitForSecondsRealtime> {
  float seconds = 0;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  void Record(Routine::promise_type& p) const { detail::RecordWait(p, WaitKind::RealSeconds, seconds); }
};
// Resumes at the end of the current frame, after the late updates.
struct WaitForEndOfFrame : detail::WaitBase<WaitForEndOfFrame> {
  void Record(Routine::promise_type& p) const { detail::RecordWait(p, WaitKind::EndOfFrame, 0); }
};
// Resumes after the next fixed (physics) step.
struct WaitForFixedUpdate : detail::WaitBase<WaitForFixedUpdate> {
  void Record(Routine::promise_type& p) const { detail::RecordWait(p, WaitKind::FixedStep, 0); }
};

// Resumes in the first frame (after the updates) in which `condition()` is
// true (WaitUntil) or false (WaitWhile). The condition lives in the frame.
template <class F>
struct WaitUntil : detail::WaitBase<WaitUntil<F>> {
  F condition;
  bool expected = true;
  explicit WaitUntil(F f, bool expect = true) : condition(std::move(f)), expected(expect) {}
  static bool Call(const void* self) { return static_cast<const WaitUntil*>(self)->condition(); }
  void Record(Routine::promise_type& p) const { detail::RecordCondition(p, &Call, this, expected); }
};
template <class F>
WaitUntil<F> WaitWhile(F f) {
  return WaitUntil<F>(std::move(f), false);
}

struct RoutineRef::Awaiter {
  RoutineRef target;
  bool await_ready() const noexcept { return !target.IsRunning(); }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
inline RoutineRef::Awaiter RoutineRef::operator co_await() const { return {*this}; }

struct Routine::Awaiter {
  Routine child;
  RoutineRef started;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
inline Routine::Awaiter Routine::operator co_await() && { return {std::move(*this), {}}; }

}  // namespace engine
