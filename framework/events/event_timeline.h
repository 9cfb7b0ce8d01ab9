#pragma once
// EventTimeline: raising it raises its players' events, each after its own
// delay (game time), with the raise's argument; its own receivers are not
// called. With `lockWhenCalled` a raise is ignored while delayed players of
// an earlier raise are pending; a player stays pending for its delay in
// real time (a one-shot real-time timer each, whose expiry reaches
// `lockCount`, `timers` and `routines` on the main thread through the
// dispatcher). Stop cancels every pending player and delayed raise.
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/routine/routine.h"
#include "framework/events/global_event.h"
#include "framework/timing/realtime_timers.h"

namespace Quillon::Events {

class EventTimeline : public engine::AssetOf<EventTimeline, GlobalEvent> {
 public:
  struct EventPlayer {
    engine::Ref<GlobalEvent> globalEvent;
    float time = 0;
    engine::CallbackList<> OnInvoke;
    void SetTime(float seconds) { time = seconds; }
  };

  bool lockWhenCalled = false;
  std::vector<EventPlayer> events;
  int32_t lockCount = 0;
  std::vector<RealtimeTimerId> timers;
  std::vector<engine::RoutineRef> routines;

  using engine::AssetOf<EventTimeline, GlobalEvent>::AssetOf;
  ~EventTimeline() override;

  void OnCreated() override;
  void TriggerGlobal(const engine::Value& value) override;
  void Stop();
  void Unlock() { --lockCount; }

 private:
  static engine::Routine PlayLater(engine::Ref<EventTimeline> self, size_t player, engine::Value value,
                                   float time);
  static void Play(EventPlayer& player, const engine::Value& value);
};

}  // namespace Quillon::Events
