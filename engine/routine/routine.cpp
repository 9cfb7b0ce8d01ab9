/*
 * Supplies the parts of a routine that need the scheduler or the heap: coroutine frame memory,
 * exception handling and the recording of waits. An awaiter writes what it waits for into the
 * promise and suspends. Awaiting a routine starts it as a child first, and the parent suspends
 * only if the child is still running.
 */
#include "engine/routine/routine.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <new>

#include "engine/core/log.h"
#include "engine/routine/routine_scheduler.h"
#include "engine/scene/component.h"
#include "engine/time/time.h"

namespace engine {
namespace {

// Coroutine frames are recycled through free lists by size class, so that
// starting routines in steady state allocates nothing.
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled

// Each free block stores the pointer to the next one in its own first bytes, so the lists need no
// extra memory.
struct FramePool {
  std::array<void*, kClasses> free{};
  ~FramePool() {
    for (void* head : free)
      while (head) {
        void* next = *static_cast<void**>(head);
        std::free(head);
        head = next;
      }
  }
};

// One pool per thread needs no lock; a frame joins the list of the thread that destroys it.
FramePool& Pool() {
  static thread_local FramePool pool;
  return pool;
}

// Rounds up to whole 64-byte steps, counted from 0: 64 bytes give class 0, 65 give 1, and 2049
// give 32, which is not pooled.
std::size_t ClassOf(std::size_t size) { return (size + kClassSize - 1) / kClassSize - 1; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  std::size_t c = ClassOf(size);
  if (c < kClasses) {
    void*& head = Pool().free[c];
    if (head) {
      void* frame = head;
      head = *static_cast<void**>(frame);
      return frame;
    }
    // Allocates the full class size, not just size, because the block may later serve any frame of
    // that class: 200 bytes take 256.
    void* frame = std::malloc((c + 1) * kClassSize);
    if (!frame) throw std::bad_alloc();
    return frame;
  }
  void* frame = std::malloc(size);
  if (!frame) throw std::bad_alloc();
  return frame;
}

// The size must give the same class as in operator new, since it alone decides between the list
// and free.
void Routine::promise_type::operator delete(void* frame, std::size_t size) {
  std::size_t c = ClassOf(size);
  if (c < kClasses) {
    *static_cast<void**>(frame) = Pool().free[c];
    Pool().free[c] = frame;
    return;
  }
  std::free(frame);
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrows the exception being handled so that its type can be told apart; both handlers end
    // it here, and it never reaches the code that resumed the routine.
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception in routine: ") + e.what());
  } catch (...) {
    Log::Error("Exception in routine: unknown");
  }
  done = true;
}

namespace detail {
void RecordWait(Routine::promise_type& p, WaitKind kind, double seconds) {
  const TimeState& t = p.scheduler->time();
  p.wait = kind;
  p.frame = t.frameCount;
  switch (kind) {
    case WaitKind::GameSeconds:
      // A wait begun inside a fixed step counts on the fixed clock: 0.5 seconds from fixedTime 10
      // ends at 10.5.
      p.until = (t.inFixedTimeStep ? t.fixedTime : t.time) + seconds;  // game time, as Time::GameTime()
      break;
    case WaitKind::RealSeconds:
      p.until = t.realtimeSinceStartup + seconds;
      break;
    default:
      p.until = 0;
  }
}
}  // namespace detail

bool RoutineRef::IsRunning() const {
  RoutineScheduler* s = RoutineScheduler::Current();
  return s && s->IsRunning(*this);
}

// Only records the target, which await_ready has just found running; the target is neither started
// nor owned here.
void RoutineRef::Awaiter::await_suspend(Routine::Handle h) noexcept {
  detail::RecordWait(h.promise(), WaitKind::OtherRoutine, 0);
  h.promise().waitingOn = target;
}

bool Routine::Awaiter::await_suspend(Routine::Handle h) {
  Component* host = h.promise().host.get();
  // Returning false resumes the parent at once; without a host the child is never started.
  if (!host) return false;
  started = h.promise().scheduler->Start(*host, std::move(child));
  if (!started.IsRunning()) return false;  // finished at once: carry on
  // Recorded after Start, once the child is known to have reached a wait of its own.
  detail::RecordWait(h.promise(), WaitKind::OtherRoutine, 0);
  h.promise().waitingOn = started;
  return true;
}

}  // namespace engine
