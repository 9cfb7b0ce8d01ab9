#pragma once
// The global input switch. Input is on unless an input block is enabled, the
// scene's interface event system is disabled, or a timed disable runs:
//
//   InputController::InputEnabled()   // SystemEnabled() && the blocks' switch
//   InputController::Disable(2);      // event system off for 2 s (not shorter
//                                     // than a disable already running)
//
// The switch, the block counters and the event system live in the current
// world's InputSwitch service; the static names are facades over it.
// InputController (a singleton on the object that carries the event system)
// names that event system and turns the switch on at its first frame.
#include "engine/scene/component.h"
#include "engine/ui/event_system.h"
#include "framework/core/singleton.h"
#include "framework/timing/realtime_timers.h"

namespace Quillon::Inputs {

// The world's switch state (main thread only).
struct InputSwitch {
  bool inputEnabled = true;
  float enableTime = 0;  // game time at which the latest timed disable ends
  engine::Ref<engine::EventSystem> system;
  int blockCount = 0;
  int eventSystemBlockCount = 0;
  // The timer of the latest timed disable: only it turns the event system
  // back on, so a longer disable that replaced a shorter one is kept.
  RealtimeTimerId disableTimer = 0;
  bool timedDisable = false;
};

class InputController : public engine::ComponentOf<InputController, Singleton<InputController>> {
 public:
  static bool InputEnabled();
  static void SetInputEnabled(bool enabled);
  // The event system's enabled flag; true without one.
  static bool SystemEnabled();
  static engine::EventSystem* TheSystem();
  // Turns the event system off for `time` seconds, unless a disable already
  // runs at least that long; a real-time timer turns it on again.
  static void Disable(float time);

  void Awake() override;
  void Start() override;
};

// While enabled, input is off (and, with controlEventSystem, the event
// system too). Blocks are counted, so overlapping blocks keep input off
// until the last one goes.
class InputBlock : public engine::ComponentOf<InputBlock> {
 public:
  bool controlEventSystem = false;

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool counted_ = false;
};

// Turns the event system on or off as the switch state asks (on only when
// no block holds it off and no timed disable runs).
void ApplyEventSystem(InputSwitch& state);

}  // namespace Quillon::Inputs
