#pragma once
// Everything that moves with the tile row (tiles, scenery, pick-ups,
// background layers): while enabled it is registered with the row, which
// moves it every frame. Tiles extend it; their creation step runs this one
// first.
#include "engine/animation/animator.h"
#include "engine/scene/component.h"
#include "framework/pooling/poolable.h"

class ScrollObject : public engine::ComponentOf<ScrollObject> {
 public:
  // Falling behind the row's bounds wraps it forward instead of leaving it behind.
  bool looping = false;
  // Moves with the background step (row step + the theme's background step).
  bool isBackground = false;
  // Survives the row's clean-ups (stays registered) instead of being killed.
  bool reuseable = false;
  // Fires the animator trigger "Show" when enabled.
  bool animateOnEnable = true;

  // Replays the show animation (after a wrap forward).
  void Loop();
  // Back to the pool when pooled, else the object is destroyed.
  void Kill();

  engine::Animator* animator() const { return animator_.get(); }
  Quillon::Pooling::Poolable* poolable() const { return poolable_.get(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  engine::Ref<engine::Animator> animator_;
  engine::Ref<Quillon::Pooling::Poolable> poolable_;
};
