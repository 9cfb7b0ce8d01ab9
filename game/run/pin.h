#pragma once
// A pin on the finish tile. The shot knocks it over (the explosion force of
// the shot moves its rigid body); 0.4 seconds after it is shot it counts as
// smashed. A pin that is no win condition always counts as down.
#include "engine/animation/animator.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "framework/pooling/poolable.h"

class Pin : public engine::ComponentOf<Pin> {
 public:
  static constexpr float kSmashDelay = 0.4f;

  bool winCondition = true;
  engine::Ref<Quillon::Pooling::Poolable> explodeEffect;
  engine::Ref<engine::Animator> animator;
  bool knockedDown = false;

  bool KnockedDown() const { return !winCondition || knockedDown; }
  // Smashes the pin after kSmashDelay seconds (each shot smashes once more).
  void OnShoot();
  // Down for good: "Break" on the animator, the explode effect at the pin.
  void Smash();

 private:
  engine::Routine SmashLater();
};
