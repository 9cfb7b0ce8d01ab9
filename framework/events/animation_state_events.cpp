#include "framework/events/animation_state_events.h"

#include "engine/animation/animator.h"

namespace Quillon::Events {

EventAgent* AnimationStateEvents::Agent(engine::Animator& animator) {
  if (!agent) agent = animator.GetComponent<EventAgent>();
  return agent.get();
}

void AnimationStateEvents::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (enterEvent)
    if (EventAgent* a = Agent(animator)) a->InvokeEvent(enterEvent.get());
  for (Trigger& trigger : triggers) trigger.Triggered = false;
}

void AnimationStateEvents::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) {
  for (size_t i = 0; i < triggers.size(); ++i) {
    Trigger& trigger = triggers[i];
    if (trigger.Triggered || !(trigger.position < state.normalizedTime)) continue;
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

namespace {
// Controllers name it in their states' "behaviours".
const bool kRegistered = [] {
  engine::RegisterStateBehaviour<AnimationStateEvents>("AnimationStateEvents");
  return true;
}();
}  // namespace

}  // namespace Quillon::Events
