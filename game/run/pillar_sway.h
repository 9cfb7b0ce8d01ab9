#pragma once
// The moving tile's motion, a state behaviour ("PillarSway") for the state
// its animator loops in: while the state runs, the tile's pillar swings from
// side to side, kSwayDistance either way, at the animator float "Speed"
// (whole swings per second; the tile kind's "Speed" data sets it, and it is
// 0 once the row stops). The phase advances with game time.
#include "engine/animation/state_behaviour.h"

class PillarSway : public engine::StateBehaviourOf<PillarSway> {
 public:
  static constexpr float kSwayDistance = 1.5f;

  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;

 private:
  float phase_ = 0;  // swings done, 0 to 1
};
