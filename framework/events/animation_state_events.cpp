/*
 * Raises events from the life cycle of an animator state. Enter events, exit events and local
 * triggers go through the EventAgent that Agent finds and keeps. The Triggered flags are shared
 * between the callbacks: entering clears them and the update sets them, which limits each trigger
 * to one raise per entry.
 */
#include "framework/events/animation_state_events.h"

#include "engine/animation/animator.h"
#include "engine/reflect/type_builder.h"

namespace Quillon::Events {

EventAgent* AnimationStateEvents::Agent(engine::Animator& animator) {
  // An agent that is already set wins over the lookup, and a failed lookup is tried again on the
  // next call.
  if (!agent) agent = animator.GetComponent<EventAgent>();
  return agent.get();
}

void AnimationStateEvents::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (enterEvent)
    if (EventAgent* a = Agent(animator)) a->InvokeEvent(enterEvent.get());
  // Rearms the triggers; left set, they would stay silent when the state is entered again.
  for (Trigger& trigger : triggers) trigger.Triggered = false;
}

void AnimationStateEvents::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) {
  for (size_t i = 0; i < triggers.size(); ++i) {
    Trigger& trigger = triggers[i];
    // The comparison is strict: with position 0.5, a time of 0.5 still waits and 0.52 fires.
    if (trigger.Triggered || !(trigger.position < state.normalizedTime)) continue;
    // Set before the raise, so a reaction that leads back here cannot fire the same trigger again.
    // A trigger without an event is used up as well.
    trigger.Triggered = true;
    GlobalEvent* event = trigger.eventTrigger.get();
    if (!event) continue;
    if (trigger.invokeGlobal) event->InvokeGlobal();
    else if (EventAgent* a = Agent(animator)) a->InvokeEvent(event);
  }
}

void AnimationStateEvents::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (exitEvent)
    if (EventAgent* a = Agent(animator)) a->InvokeEvent(exitEvent.get());
}

}  // namespace Quillon::Events

REFLECT_RECORD(Quillon::Events::AnimationStateEvents::Trigger) {
  using Trigger = Quillon::Events::AnimationStateEvents::Trigger;
  type.Field("Triggered", &Trigger::Triggered);
  type.Field("invokeGlobal", &Trigger::invokeGlobal);
  type.Field("position", &Trigger::position);
  type.Field("eventTrigger", &Trigger::eventTrigger);
}

// Controllers list it in their states' "behaviours", with these fields.
REFLECT_TYPE(Quillon::Events::AnimationStateEvents, engine::StateBehaviour) {
  using Quillon::Events::AnimationStateEvents;
  type.Field("enterEvent", &AnimationStateEvents::enterEvent);
  type.Field("exitEvent", &AnimationStateEvents::exitEvent);
  type.Field("triggers", &AnimationStateEvents::triggers);
  type.Field("agent", &AnimationStateEvents::agent);
}
