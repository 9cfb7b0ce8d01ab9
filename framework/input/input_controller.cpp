/*
 * Switches user input on and off for the current world, either for a time or while blocking
 * components are enabled. The state lives in the world's InputSwitch service, so the static calls
 * and every InputBlock work on the same flags and counters. Whoever changes the event system's
 * block count or the timed disable must call ApplyEventSystem afterwards, which derives the
 * system's enabled state from both.
 */
#include "framework/input/input_controller.h"

#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace Quillon::Inputs {
namespace {

InputSwitch& State() { return engine::World::Current().Service<InputSwitch>(); }

}  // namespace

void ApplyEventSystem(InputSwitch& state) {
  if (engine::EventSystem* system = state.system.get())
    system->SetEnabled(state.eventSystemBlockCount == 0 && !state.timedDisable);
}

bool InputController::InputEnabled() { return SystemEnabled() && State().inputEnabled; }

void InputController::SetInputEnabled(bool enabled) { State().inputEnabled = enabled; }

bool InputController::SystemEnabled() {
  // With no event system registered, the input flag alone decides.
  engine::EventSystem* system = TheSystem();
  return !system || system->enabled();
}

engine::EventSystem* InputController::TheSystem() { return State().system.get(); }

void InputController::Disable(float time) {
  engine::World& world = engine::World::Current();
  InputSwitch& state = world.Service<InputSwitch>();
  const float now = world.time().time;
  // Only a later end replaces the current one: after 5 seconds requested at time 10, a request for
  // 2 at time 12 ends at 14 and is ignored.
  if (state.enableTime >= now + time) return;  // a running disable lasts at least as long
  state.enableTime = now + time;
  state.timedDisable = true;
  ApplyEventSystem(state);
  // The expiry reaches the switch on the main thread, through the
  // dispatcher (RealtimeTimers hands every action over there), so the
  // timer thread never touches it.
  auto& timers = world.Service<RealtimeTimers>();
  if (state.disableTimer) timers.Dispose(state.disableTimer);
  state.disableTimer = timers.Start(time, [&state] {
    // Cleared first, so a later Disable does not dispose a timer that has already fired.
    state.disableTimer = 0;
    state.timedDisable = false;
    ApplyEventSystem(state);
  });
}

void InputController::Awake() {
  Singleton<InputController>::Awake();
  InputSwitch& state = State();
  // The first system registered stays; later controllers do not replace it.
  if (!state.system) state.system = GetComponent<engine::EventSystem>();
}

void InputController::Start() { State().inputEnabled = true; }

void InputBlock::OnEnable() {
  InputSwitch& state = State();
  counted_ = true;
  ++state.blockCount;
  state.inputEnabled = false;
  if (controlEventSystem) {
    ++state.eventSystemBlockCount;
    ApplyEventSystem(state);
  }
}

void InputBlock::OnDisable() {
  // Keeps the counters balanced when no counted OnEnable came before.
  if (!counted_) return;
  counted_ = false;
  InputSwitch& state = State();
  if (--state.blockCount <= 0) {
    state.blockCount = 0;
    state.inputEnabled = true;
  }
  if (controlEventSystem) {
    if (--state.eventSystemBlockCount < 0) state.eventSystemBlockCount = 0;
    ApplyEventSystem(state);
  }
}

}  // namespace Quillon::Inputs

using Quillon::Inputs::InputBlock;
using Quillon::Inputs::InputController;
REFLECT_TYPE(InputController, engine::Component) {
  type.Operation("Disable", [](InputController&, float time) { InputController::Disable(time); });
  type.Operation("SetInputEnabled", [](InputController&, bool on) { InputController::SetInputEnabled(on); });
}
REFLECT_TYPE(InputBlock, engine::Component) {
  type.Field("controlEventSystem", &InputBlock::controlEventSystem);
}
