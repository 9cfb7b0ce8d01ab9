#pragma once
// TimerEvent: a component that runs its reactions after a delay of game
// time, and is itself a timer (ITimer) that other components can show.
#include "engine/reflect/reaction_list.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "framework/timing/timer_interfaces.h"

namespace Quillon::Timing {

class TimerEvent : public engine::ComponentOf<TimerEvent>, public ITimer {
 public:
  float delay = 1;
  bool startOnEnable = false;
  engine::ReactionList onComplete;
  float startTime = 0;
  bool running = false;

  void OnEnable() override;

  // Runs onComplete after `seconds` of game time counted while running
  // (the count pauses with PauseTimer). Replaces a wait in progress.
  void InvokeAfter(float seconds);
  void StartTimer() override { InvokeAfter(delay); }
  // The wait goes on without counting (TimeValue keeps falling).
  void PauseTimer() override { running = false; }
  void StopTimer() override;
  // delay − (game time − startTime), within [0, delay].
  float TimeValue() const override;

 private:
  engine::Routine Wait();
};

}  // namespace Quillon::Timing
