#pragma once
// The character's shot: a sphere swept from above the character straight
// down the row (+z); the first shootable object it meets is told it was shot
// (a finish tile's pin falls).
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

class PlayerExplosion : public engine::ComponentOf<PlayerExplosion> {
 public:
  float shootDistance = 50;
  float radius = 0.5f;
  // The shootable objects.
  engine::LayerMask layerMask = engine::LayerMask::Everything();

  engine::Rigidbody* rbody() const { return rbody_.get(); }

  // Enables itself and fires the shot. Answers whether it hit anything.
  bool Shoot();

  void Start() override;

 private:
  engine::Ref<engine::Rigidbody> rbody_;
};
