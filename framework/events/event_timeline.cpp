/*
 * Spreads one raise over time: players without delay are played inside the raise, and each of the
 * others gets a routine that plays it and a timer that ends its pending state. The lock count, the
 * timers and the routines are filled together by the raise and drained by each timer's expiry.
 * Stop and the destructor cancel what is left.
 */
#include "framework/events/event_timeline.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "framework/core/app_routines.h"

namespace Quillon::Events {

EventTimeline::~EventTimeline() {
  for (engine::RoutineRef& routine : routines) StopOnApplication(routine);
  if (engine::World* world = engine::World::TryCurrent())
    if (RealtimeTimers* service = world->FindService<RealtimeTimers>())
      for (RealtimeTimerId id : timers) service->Dispose(id);
}

void EventTimeline::OnCreated() {
  GlobalEvent::OnCreated();
  lockCount = 0;
}

void EventTimeline::Play(EventPlayer& player, const engine::Value& value) {
  if (GlobalEvent* event = player.globalEvent.get()) event->InvokeGlobal(value);
  player.OnInvoke.Invoke();
}

void EventTimeline::TriggerGlobal(const engine::Value& value) {
  // With delays 0, 1 and 2 the count is 2 after the raise, 1 after the first expiry and 0 after
  // the second; only then does a locked timeline accept another raise.
  if (lockWhenCalled && lockCount != 0) return;
  auto& service = engine::World::Current().Service<RealtimeTimers>();
  for (size_t i = 0; i < events.size(); ++i) {
    EventPlayer& player = events[i];
    if (player.time == 0) {
      Play(player, value);
      continue;
    }
    engine::RoutineRef routine =
        StartOnApplication(PlayLater(engine::Ref<EventTimeline>(this), i, value, player.time));
    ++lockCount;
    routines.push_back(routine);
    // Runs on the main thread (handed over by the dispatcher).
    auto id = std::make_shared<RealtimeTimerId>(0);
    *id = service.Start(player.time, [self = engine::Ref<EventTimeline>(this), routine, id] {
      EventTimeline* timeline = self.get();
      if (!timeline) return;
      --timeline->lockCount;
      std::erase(timeline->timers, *id);
      std::erase(timeline->routines, routine);
    });
    timers.push_back(*id);
  }
}

// The arguments are taken by value because the coroutine outlives the caller's. The player is
// passed by index and checked after the wait, since the events vector may have changed or moved
// meanwhile.
engine::Routine EventTimeline::PlayLater(engine::Ref<EventTimeline> self, size_t player, engine::Value value,
                                         float time) {
  co_await engine::WaitForSeconds{time};
  if (EventTimeline* timeline = self.get())
    if (player < timeline->events.size()) Play(timeline->events[player], value);
}

void EventTimeline::Stop() {
  auto& service = engine::World::Current().Service<RealtimeTimers>();
  for (RealtimeTimerId id : timers) service.Dispose(id);
  timers.clear();
  while (!routines.empty()) {
    StopOnApplication(routines.back());
    routines.pop_back();
  }
  // Delayed raises of the timeline itself, queued by InvokeGlobalAfter.
  while (!invokes.empty()) {
    StopOnApplication(invokes.back());
    invokes.pop_back();
  }
  // The timers that would have counted this down were disposed above.
  lockCount = 0;
}

}  // namespace Quillon::Events

using Quillon::Events::EventTimeline;
using EventPlayer = Quillon::Events::EventTimeline::EventPlayer;
REFLECT_RECORD(EventPlayer) {
  type.Field("globalEvent", &EventPlayer::globalEvent);
  type.Field("time", &EventPlayer::time);
}
REFLECT_TYPE(EventTimeline, Quillon::Events::GlobalEvent) {
  type.Field("lockWhenCalled", &EventTimeline::lockWhenCalled);
  type.Field("events", &EventTimeline::events);
  type.Operation<&EventTimeline::Stop>("Stop");
  type.Operation<&EventTimeline::Unlock>("Unlock");
}
