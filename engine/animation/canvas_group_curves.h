#pragma once
// CanvasGroupCurves: a state behaviour, registered as "CanvasGroupCurves",
// that lets the state's property curves drive the CanvasGroup on the
// animator's object: "alpha" sets its alpha, "interactable" and
// "blocksRaycasts" turn those on while the curve is at 0.5 or above. A panel
// authored with a controller shows and hides this way. The properties are
// bound when a state carrying the behaviour is entered (and stay bound);
// an object without a CanvasGroup is left alone.
#include "engine/animation/state_behaviour.h"

namespace engine {

class CanvasGroupCurves : public StateBehaviourOf<CanvasGroupCurves> {
 public:
  void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
};

}  // namespace engine
