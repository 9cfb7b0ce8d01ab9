#pragma once
// AnimationStateEvents: an animator state behaviour that raises events as
// its state is entered, runs and is left: the enter and exit events locally
// on the EventAgent of the animator's object, and each trigger once per
// entry, when the state's normalised time passes its position (globally or
// locally).
#include <vector>

#include "engine/animation/state_behaviour.h"
#include "framework/events/event_agent.h"
#include "framework/events/global_event.h"

namespace Quillon::Events {

class AnimationStateEvents : public engine::StateBehaviourOf<AnimationStateEvents> {
 public:
  struct Trigger {
    bool Triggered = false;
    bool invokeGlobal = false;
    float position = 1;
    engine::Ref<GlobalEvent> eventTrigger;
  };

  engine::Ref<GlobalEvent> enterEvent;
  engine::Ref<GlobalEvent> exitEvent;
  std::vector<Trigger> triggers;
  engine::Ref<EventAgent> agent;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;

 private:
  EventAgent* Agent(engine::Animator& animator);
};

}  // namespace Quillon::Events
