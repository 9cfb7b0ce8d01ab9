/*
 * Runs coroutines in slots and resumes each once its wait is over. Start stores the frame's
 * promise in a slot and runs it at once; later the phase methods walk order_ in start order and
 * resume the routines whose wait is met. A routine that is done goes through Finish, which frees
 * the slot, destroys the frame and wakes its waiters. Finished entries turn to 0 in order_ until
 * Compact removes them, which shifts positions and so must not happen inside a pass.
 */
#include "engine/routine/routine_scheduler.h"

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/time/time.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() {
  for (uint32_t slot : order_)
    if (slot && slots_[slot].promise) Routine::Handle::from_promise(*slots_[slot].promise).destroy();
}

Routine::promise_type* RoutineScheduler::Find(RoutineRef ref) const {
  // Slot 0 is never handed out, since 0 marks a finished entry in order_. A ref to a reused slot
  // fails on the generation: once (3, 1) finishes, slot 3 holds generation 2.
  if (ref.slot_ == 0 || ref.slot_ >= slots_.size()) return nullptr;
  const Slot& s = slots_[ref.slot_];
  return s.generation == ref.generation_ ? s.promise : nullptr;
}

bool RoutineScheduler::IsRunning(RoutineRef ref) const {
  Routine::promise_type* p = Find(ref);
  return p && !p->done;
}

RoutineRef RoutineScheduler::Start(Component& host, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Routine::promise_type& p = h.promise();
  slots_[slot].promise = &p;
  p.self = RoutineRef(slot, slots_[slot].generation);
  p.host = Ref<Component>(&host);
  p.scheduler = this;
  order_.push_back(slot);
  ++running_;
  ++host.routineCount_;
  // Copied because Resume may finish the routine and destroy the frame that holds p.
  RoutineRef self = p.self;
  Resume(p);
  return self;
}

void RoutineScheduler::Resume(Routine::promise_type& p) {
  RoutineRef self = p.self;
  // None also marks the routine as running, which Stop and ResumeWhere rely on.
  p.wait = WaitKind::None;
  Routine::Handle::from_promise(p).resume();
  // The routine may have been stopped while it ran; Stop marks it done and
  // leaves the frame for us to destroy here.
  if (Find(self) && p.done) Finish(p);
}

void RoutineScheduler::Finish(Routine::promise_type& p) {
  RoutineRef self = p.self;
  if (Component* host = p.host.get()) --host->routineCount_;
  slots_[self.slot_].promise = nullptr;
  if (++slots_[self.slot_].generation == 0) slots_[self.slot_].generation = 1;
  freeSlots_.push_back(self.slot_);
  for (uint32_t& s : order_)
    if (s == self.slot_) {
      s = 0;
      break;
    }
  needsCompact_ = true;
  --running_;
  Routine::Handle::from_promise(p).destroy();
  // Comes last because a woken routine may start or stop others; by now the slot, the counts and
  // order_ are settled.
  WakeWaiters(self);
}

void RoutineScheduler::WakeWaiters(RoutineRef finished) {
  // Goes by index because a resumed routine may call Start, which appends to order_.
  for (size_t i = 0; i < order_.size(); ++i) {
    uint32_t slot = order_[i];
    if (!slot) continue;
    Routine::promise_type* p = slots_[slot].promise;
    if (p && !p->done && p->wait == WaitKind::OtherRoutine && p->waitingOn == finished) Resume(*p);
  }
}

void RoutineScheduler::Stop(RoutineRef ref) {
  Routine::promise_type* p = Find(ref);
  if (!p) return;
  bool running = p->wait == WaitKind::None;  // inside its own resume
  p->done = true;
  // A frame can't be destroyed inside its own resume, so there Resume calls Finish after control
  // returns.
  if (!running) Finish(*p);
}

void RoutineScheduler::StopAll(Component& host) {
  for (size_t i = 0; i < order_.size() && host.routineCount_ > 0; ++i) {
    uint32_t slot = order_[i];
    if (!slot) continue;
    Routine::promise_type* p = slots_[slot].promise;
    if (p && p->host == &host) Stop(p->self);
  }
}

template <class Ready>
void RoutineScheduler::ResumeWhere(Ready ready) {
  // Fixed up front, so routines started during the pass wait for a later one.
  const size_t count = order_.size();
  for (size_t i = 0; i < count; ++i) {
    uint32_t slot = order_[i];
    if (!slot) continue;
    Routine::promise_type* p = slots_[slot].promise;
    if (!p || p->done || p->wait == WaitKind::None) continue;
    if (ready(*p)) Resume(*p);
  }
}

void RoutineScheduler::ResumeAfterFixedStep() {
  ResumeWhere([](Routine::promise_type& p) { return p.wait == WaitKind::FixedStep; });
}

void RoutineScheduler::ResumeAfterUpdate() {
  const TimeState& t = time_;
  ResumeWhere([&](Routine::promise_type& p) {
    switch (p.wait) {
      case WaitKind::NextFrame:
        return p.frame < t.frameCount;
      case WaitKind::GameSeconds:
        return t.time >= p.until;
      case WaitKind::RealSeconds:
        return t.realtimeSinceStartup >= p.until;
      case WaitKind::Condition:
        return p.condition(p.conditionContext) == p.expected;
      case WaitKind::OtherRoutine:
        return !IsRunning(p.waitingOn);
      default:
        return false;
    }
  });
}

void RoutineScheduler::ResumeAtEndOfFrame() {
  ResumeWhere([](Routine::promise_type& p) { return p.wait == WaitKind::EndOfFrame; });
}

void RoutineScheduler::Compact() {
  if (!needsCompact_) return;
  std::erase(order_, 0u);
  needsCompact_ = false;
}

}  // namespace engine
